// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/DateSourceTexts.h"

#include "model/TTimeShiftTable.h"

#include <QCoreApplication>

namespace {

QString DateText(TDateTime value, bool withTime)
{
    return QString::fromStdString(FormatDateTime(withTime ? "YYYY-MM-DD HH:MM:SS" : "YYYY-MM-DD", value));
}

} // namespace

QString DateSourceText(const TNameDate &date)
{
    switch (date.Source) {
    case TDateSource::dsExif: {
        QString text = QCoreApplication::translate("DateSourceTexts", "EXIF 拍摄时间");
        if (date.Shift != 0)
            text += QCoreApplication::translate("DateSourceTexts", "，校正 %1 后")
                        .arg(QString::fromStdString(TTimeShiftTable::Format(date.Shift)));
        text += u' ' + DateText(date.Date, true);
        return date.Suspicious ? QCoreApplication::translate("DateSourceTexts", "日期可疑：") + text : text;
    }
    case TDateSource::dsFileName:
        return date.DateOnly
                   ? QCoreApplication::translate("DateSourceTexts", "文件名 %1（只有日期，时间按 00:00:00）")
                         .arg(DateText(date.Date, false))
                   : QCoreApplication::translate("DateSourceTexts", "文件名 %1").arg(DateText(date.Date, true));
    case TDateSource::dsFileDate:
        return QCoreApplication::translate("DateSourceTexts", "文件日期 %1").arg(DateText(date.Date, true));
    case TDateSource::dsNone:
        break;
    }
    return QCoreApplication::translate("DateSourceTexts", "无（保留原文件名）");
}
