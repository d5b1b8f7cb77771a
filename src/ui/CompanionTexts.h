// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TFileInfo.h"

#include <QString>

// The names of a record's companions, as the row's tooltip and the EXIF panel show them:
// "IMG_0001.CR2、IMG_0001.xmp"; empty when the file travels alone.
QString CompanionNames(const TFileInfo &record);
