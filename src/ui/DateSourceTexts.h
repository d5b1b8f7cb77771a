// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/DateTime.h"
#include "model/TFileInfo.h"
#include "model/TNameDate.h"

#include <QString>

// A date, or a date with its time to the second, in the short form of the interface's
// language (QLocale's default): the one form of every date the panel and the tooltips show.
QString LocalDateText(TDateTime value, bool withTime);

// Where a video's shooting date was read, in the window's words.
QString DateOriginText(TShotDateOrigin origin);

// Where a proposed name's date came from, in the window's words, with the date itself: the
// value of the EXIF panel's "日期来源" row and the second line of a row's tooltip. A
// suspicious shooting date begins with "日期可疑". A shooting date is named by where it was
// read: EXIF for a photo, the movie's own box for a video.
QString DateSourceText(const TNameDate &date, TShotDateOrigin origin = TShotDateOrigin::soExif);
