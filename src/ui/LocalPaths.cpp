// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/LocalPaths.h"

#include <QByteArray>
#include <QFile>

// Uses QFile's file name encoding, as DisplayPath does in reverse, so both directions stay
// matched.
std::string LocalPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString DisplayPath(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}
