// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TNameDate.h"

#include <QString>

// Where a proposed name's date came from, in the window's words, with the date itself: the
// value of the EXIF panel's "日期来源" row and the second line of a row's tooltip. A
// suspicious shooting date begins with "日期可疑".
QString DateSourceText(const TNameDate &date);
