// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/CompanionTexts.h"

#include <QCoreApplication>
#include <QStringList>

// Collects the companions' names in the record's own order and joins them with a separator that a
// translation can replace.
QString CompanionNames(const TFileInfo &record)
{
    QStringList names;
    for (const TCompanion &member : record.Companions)
        names << QString::fromStdString(member.Name);
    return names.join(QCoreApplication::translate("CompanionTexts", "、"));
}
