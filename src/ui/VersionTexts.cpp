// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/VersionTexts.h"

#include "base/Version.h"

#include <QCoreApplication>

// Looks the label up under the context "VersionTexts" and puts VersionNumber() into %1.
QString VersionLabel()
{
    return QCoreApplication::translate("VersionTexts", "版本 %1").arg(QString::fromStdString(VersionNumber()));
}
