// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/DateTime.h"
#include "base/PhotoExtensions.h"
#include "base/TFileIdentity.h"
#include "model/TFailure.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the run did with a record's file.
enum class TFileStatus : std::int32_t {
    fsDone = 0,    // renamed or copied to its new name, or already bore it
    fsPending = 1, // waiting for the run; every record starts so
    fsFailed = 2,  // the last rename or copy of the file failed
};

// What happened to a record, as told to the list's observers.
enum class TListChange : std::uint8_t {
    lcAdded = 0,   // appended, its new name composed
    lcRenamed = 1, // its new name regenerated
    lcRemoved = 2, // taken out of the list; still readable during the notification
};

// Where a record's shooting date (ExifDate) was read.
enum class TShotDateOrigin : std::uint8_t {
    soExif = 0,          // a photo's EXIF DateTimeOriginal
    soMovieKeys = 1,     // a video's Apple creation date with its zone: its own wall-clock time
    soMovieUserData = 2, // a video's user-data "©day" or "date" date with its zone: the same
    soMovieHeader = 3,   // a video's movie header time, UTC, as this computer's local time
};

struct TFileInfo;

// A file that travels with a record's file: in the same folder, with the same stem (letters
// a-z compared case-blind), renamed to the record's new stem with its own ending. A photo of
// another kind (the RAW of a JPEG) keeps the record the analysis made of it, so that the
// group's date can come from it and it can be listed on its own again; a sidecar (".xmp",
// ".thm", ".aae") or a live photo's video found in the folder has none.
struct TCompanion {
    std::string Name;   // its file name now, in the record's folder
    std::string Suffix; // what follows the stem: ".CR2", ".xmp", ".CR2.xmp"
    TFileIdentity Identity;
    std::shared_ptr<TFileInfo> Record;
};

// One listed file: a plain record filled by the analysis worker. Texts are UTF-8 bytes as
// they come from the file system and the EXIF data.
struct TFileInfo {
    bool IsValid = false;
    TDateTime FileDate = 0;   // last-write time, local, two-second resolution
    bool HasFileDate = false; // FileDate holds it: false when its year lies outside 1980-2107
    bool HasExifDate = false; // ExifDate holds the shooting date
    TFileStatus Status = TFileStatus::fsDone;
    TDateTime ExifDate = 0; // DateTimeOriginal (a video: its shooting date) as a local date-time
    // The milliseconds of ExifDate, from the sub-second tag of that date: a burst within one
    // second is told apart, and its photos are counted in the order they were shot.
    std::uint16_t SubSecond = 0;
    TMediaKind Kind = TMediaKind::mkPhoto;
    TShotDateOrigin DateOrigin = TShotDateOrigin::soExif; // meaningful with HasExifDate
    std::string ISO;
    std::string Aperture; // the f-number, "F7.1"
    std::string Make;     // the camera's maker, as EXIF stores it
    std::string CameraModel;
    std::string Lens; // the lens model, as EXIF stores it
    std::string Software;
    std::string ExposureTime;  // ExposureTime as stored, "1/166 seconds"
    std::string ShutterSpeed;  // how long the shutter was open, "1/166 seconds", "2 seconds"
    std::uint8_t Flash = 0;    // low byte of the flash code; bit 0 set means it fired
    std::string DigitizedDate; // DateTimeDigitized as stored
    std::string OriginalDate;  // DateTimeOriginal as stored
    std::string Dir;           // the folder, ending in "/"
    std::string BaseName;      // current name without extension
    std::string NewBaseName;   // proposed name without extension, composed by the list
    std::string Ext;           // extension with its leading ".", letters as found
    // The date folder the run puts the file in, "2019/07/", under the folder it is in or the
    // save folder; empty without date folders, or for a record without a date.
    std::string NewFolder;
    // The record's place in the batch ordered by shooting time, then name, from 1: the
    // {counter} of name templates. Set by the list's rebuild; its list position before.
    int BatchPlace = 0;
    TFailure Failure;           // why the last rename or copy failed (fsFailed only)
    TFileIdentity Identity;     // the file the analysis read; a run moves only that file
    std::uint64_t HeadHash = 0; // of the file's first 64 KiB (TFileOps::HeadHash); 0 unknown
    // A symbolic link to a photo: listed with its photo's date, never renamed through (the
    // run would rename the link, not the photo, and leave it dangling); the run leaves it alone.
    bool IsLink = false;
    // The group's other members, photos first in the order JPEG, HEIF, RAW (the record itself
    // is the first of them), then sidecars in name order; empty when the file travels alone.
    std::vector<TCompanion> Companions;

    std::string FullPath() const { return Dir + BaseName + Ext; }
    std::string NewFileName() const { return NewBaseName + Ext; }
    // The new name with its date folder, as the list shows it: "2019/07/20190701.120000.jpg".
    std::string NewNameInFolder() const { return NewFolder + NewFileName(); }
    // "Make Model", or the one of them that is not empty: the camera a time shift is set for.
    std::string CameraName() const
    {
        return Make.empty() || CameraModel.empty() ? Make + CameraModel : Make + ' ' + CameraModel;
    }
};
