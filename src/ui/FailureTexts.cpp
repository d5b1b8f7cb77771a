// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/FailureTexts.h"

#include <cstring>

QString FailureText(const TFailure &failure)
{
    switch (failure.Reason) {
    case TFailReason::frNone:
        return QString();
    case TFailReason::frTargetExists:
        return QStringLiteral("目标文件已存在");
    case TFailReason::frChangedSinceAnalysis:
        return QStringLiteral("文件在分析后已被改动");
    case TFailReason::frCopyChanged:
        return QStringLiteral("文件在改名后已被修改");
    case TFailReason::frSourceMissing:
        return QStringLiteral("原文件已不在或已被改动，保留副本");
    case TFailReason::frUnreadable:
        return QStringLiteral("无法读取文件");
    default:
        break;
    }
    char buffer[256];
    return QString::fromLocal8Bit(strerror_r(failure.Error, buffer, sizeof buffer));
}
