// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/DateSourceTexts.h"

#include "model/TTimeShiftTable.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

// Puts dates and their sources into translated words. DateSourceText picks the wording by source,
// asks DateOriginText to name a shooting date's origin, and has LocalDateText write the date
// itself. Nothing is kept between calls: language and translation apply when a text is built, so a
// text built earlier does not follow a later change.
QString LocalDateText(TDateTime value, bool withTime)
{
    const TDateTimeParts p = DecodeDateTime(value);
    const QLocale locale;
    const QString date = locale.toString(QDate(p.Year, p.Month, p.Day), QLocale::ShortFormat);
    if (!withTime)
        return date;
    // The short time form stops at the minute; a photo's name is made to the second.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Seconds are added only where the locale's short form lacks them: "HH:mm" becomes "HH:mm:ss",
    // and "h:mm AP" becomes "h:mm:ss AP".
    if (!format.contains(u's'))
        format.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
    return date + u' ' + locale.toString(QTime(p.Hour, p.Minute, p.Second), format);
}

QString DateOriginText(TShotDateOrigin origin)
{
    switch (origin) {
    case TShotDateOrigin::soMovieKeys:
        return QCoreApplication::translate("DateSourceTexts", "带时区的拍摄时间（QuickTime 创建日期）");
    case TShotDateOrigin::soMovieUserData:
        return QCoreApplication::translate("DateSourceTexts", "带时区的拍摄时间（用户数据日期）");
    case TShotDateOrigin::soMovieHeader:
        return QCoreApplication::translate("DateSourceTexts", "文件头的 UTC 时间，换算为本机时区");
    case TShotDateOrigin::soExif:
        break;
    }
    return QCoreApplication::translate("DateSourceTexts", "EXIF 拍摄时间");
}

QString DateSourceText(const TNameDate &date, TShotDateOrigin origin)
{
    switch (date.Source) {
    case TDateSource::dsExif: {
        QString text = DateOriginText(origin);
        // The shift is only named here, not added: date.Date is printed as it stands. A zero shift
        // is left unmentioned.
        if (date.Shift != 0)
            text += QCoreApplication::translate("DateSourceTexts", "，校正 %1 后")
                        .arg(QString::fromStdString(TTimeShiftTable::Format(date.Shift)));
        text += u' ' + LocalDateText(date.Date, true);
        return date.Suspicious ? QCoreApplication::translate("DateSourceTexts", "日期可疑：") + text : text;
    }
    case TDateSource::dsFileName:
        // Without a time in the name, withTime is false, so the date stands alone and the wording
        // itself states the assumed 00:00:00.
        return date.DateOnly
                   ? QCoreApplication::translate("DateSourceTexts", "文件名 %1（只有日期，时间按 00:00:00）")
                         .arg(LocalDateText(date.Date, false))
                   : QCoreApplication::translate("DateSourceTexts", "文件名 %1").arg(LocalDateText(date.Date, true));
    case TDateSource::dsFileDate:
        return QCoreApplication::translate("DateSourceTexts", "文件日期 %1").arg(LocalDateText(date.Date, true));
    case TDateSource::dsNone:
        break;
    }
    return QCoreApplication::translate("DateSourceTexts", "无（保留原文件名）");
}
