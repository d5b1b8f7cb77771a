// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TFileInfo.h"

#include <memory>
#include <string>

class TExif;
class TFileOps;
class TMovieReader;

// Turns one file path into the record the work list keeps: the folder, name and extension,
// the file date and, for a photo or a video (base/PhotoExtensions), the shooting date and the
// EXIF summary (a video's: its camera). It is the analysis
// itself, without the duplicate check and the hand-over to the list, so that the background
// worker and the command-line program build records the same way. One builder serves one
// thread: it reuses its EXIF reader for every file.
class TRecordBuilder {
public:
    TRecordBuilder();
    ~TRecordBuilder();
    TRecordBuilder(const TRecordBuilder &) = delete;
    TRecordBuilder &operator=(const TRecordBuilder &) = delete;

    // -1: a photo or video (or a file of a known extension) that cannot be read; nothing is
    //     listed.
    //  0: an unsupported extension (record stays empty), or another kind of picture, which
    //     is listed by its file date alone (record is filled).
    //  1: a photo or video that was read; record is filled, with or without a shooting date.
    int Build(const std::string &path, std::unique_ptr<TFileInfo> &record);
    // Off: what only the window shows is left out: a photo's stored date texts, software,
    // exposure time, shutter speed and aperture, and the file date of a record with a shooting
    // date (HasFileDate false). The date, the camera, the lens, the ISO and the flash, which
    // names, time shifts and groups use, are read all the same, and so is the file date of a
    // record without a shooting date. For the command line, which shows none of them. On by
    // default.
    void SetShownTexts(bool on) { ShownTexts = on; }
    // Off: no head hash is computed (HeadHash stays 0, unknown), for a run whose operations
    // go into no journal, the hash's only reader. On by default.
    void SetHeadHashes(bool on) { HeadHashes = on; }

private:
    // Copies the shooting date and the EXIF summary when the reader holds a usable date.
    void TakeExifData(TFileInfo &info) const;
    // Copies a video's shooting date, in the order of preference, and its camera.
    void TakeMovieData(TFileInfo &info) const;

    std::unique_ptr<TExif> ExifReader;
    std::unique_ptr<TMovieReader> MovieReader;
    std::unique_ptr<TFileOps> FileOps;
    bool ShownTexts = true;
    bool HeadHashes = true;
};
