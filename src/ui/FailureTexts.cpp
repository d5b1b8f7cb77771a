// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/FailureTexts.h"

#include <QCoreApplication>

#include <cstring>

// Turns a failure's reason into a translated sentence. frNone gives a null QString, which tests as
// empty. failure.Error plays a part only when the switch is left without a return, as for
// frSystemError; the C library then words the error number, so that text follows the process's
// locale and not Qt's translators. The switch has no default label, so a compiler's switch warning
// can point out a reason added without a text.
QString FailureText(const TFailure &failure)
{
    switch (failure.Reason) {
    case TFailReason::frNone:
        return QString();
    case TFailReason::frTargetExists:
        return QCoreApplication::translate("FailureTexts", "目标文件已存在");
    case TFailReason::frChangedSinceAnalysis:
        return QCoreApplication::translate("FailureTexts", "文件在分析后已被改动");
    case TFailReason::frCopyChanged:
        return QCoreApplication::translate("FailureTexts", "文件在改名后已被修改");
    case TFailReason::frSourceMissing:
        return QCoreApplication::translate("FailureTexts", "原文件已不在或已被改动，保留副本");
    case TFailReason::frNoFileDate:
        return QCoreApplication::translate("FailureTexts", "没有拍摄日期，文件日期也不在1980年至2107年之间");
    case TFailReason::frFolderBlocked:
        return QCoreApplication::translate("FailureTexts", "日期文件夹的位置上已有同名的文件或链接");
    case TFailReason::frUnreadable:
        return QCoreApplication::translate("FailureTexts", "无法读取文件");
    case TFailReason::frPermissionDenied:
        return QCoreApplication::translate("FailureTexts", "没有权限");
    case TFailReason::frReadOnlyFileSystem:
        return QCoreApplication::translate("FailureTexts", "文件系统是只读的");
    case TFailReason::frNoSpace:
        return QCoreApplication::translate("FailureTexts", "磁盘空间不足");
    case TFailReason::frNotFound:
        return QCoreApplication::translate("FailureTexts", "文件不存在");
    case TFailReason::frNameTooLong:
        return QCoreApplication::translate("FailureTexts", "文件名太长");
    case TFailReason::frOtherDevice:
        return QCoreApplication::translate("FailureTexts", "不能移动到另一个设备上");
    case TFailReason::frCompanionTaken:
        return QCoreApplication::translate("FailureTexts", "附属文件的新名称已被占用，整组未改名");
    case TFailReason::frCompanionFailed:
        return QCoreApplication::translate("FailureTexts", "附属文件无法改名，整组已还原");
    case TFailReason::frSystemError:
        break;
    }
    // Any other error the system reported, in the system's own words.
    char buffer[256];
    // The returned pointer is used and not buffer, because the GNU strerror_r may return a fixed
    // string and leave buffer untouched. fromLocal8Bit copies the text before buffer goes out of
    // scope.
    return QString::fromLocal8Bit(strerror_r(failure.Error, buffer, sizeof buffer));
}
