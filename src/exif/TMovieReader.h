// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exif/TImageFile.h"
#include "exif/TIsoBoxes.h"

#include <cstdint>
#include <string>

// Reads when a QuickTime or MP4 video was shot, and by which camera, from its "moov" box.
// Only the box headers on the way to "moov" and the few small boxes inside it are read: a
// "moov" stored after the media data is reached by seeking over the "mdat" box, never by
// reading it. A QuickTime file need not start with "ftyp" (older cameras begin with "wide" or
// "mdat"), so the walk takes any file whose top level holds a "moov" box.
//
// Texts are bytes as stored, trailing spaces and control characters cut. Usage: one instance,
// then for each file ReadFromFile and read the fields. Not shared between threads.
class TMovieReader {
public:
    // Apple's "com.apple.quicktime.creationdate" from the keys and item list of "moov/meta",
    // "2019-07-01T21:05:09+0200" as the camera wrote it.
    std::string CreationDate;
    // The user-data date "©day" of "moov/udta", in the same form.
    std::string UserDataDate;
    // The user-data "date" of "moov/udta", the plain text some phones write in the same form.
    std::string UserDataDateAtom;
    // The movie header's creation time: seconds since 1904-01-01 00:00:00 UTC; 0 when absent.
    std::uint64_t HeaderTime = 0;
    // The movie's length from the movie header, in seconds; 0 when absent.
    double Duration = 0;
    std::string Make;        // "com.apple.quicktime.make", else "©mak"
    std::string Model;       // "com.apple.quicktime.model", else "©mod"
    bool MovieFound = false; // the file holds a "moov" box

    void Clear();
    // Walks the file. False when it cannot be opened or read; true otherwise, also for a file
    // without a "moov" box (MovieFound tells) or with damaged boxes (what was read is kept).
    bool ReadFromFile(const std::string &path);
    // The same for a file the caller has opened for reading; the descriptor is closed.
    bool ReadFromDescriptor(int handle);

    TImageFile File; // open only inside ReadFromFile

private:
    // ReadFromFile's walk once the file is open, or not.
    bool ReadOpened(TImageFile::TOpenResult opened);
    void ReadMovieHeader(const TByteRange &payload);
    void ReadKeyedItems(const TByteRange &meta);
    void ReadUserData(const TByteRange &udta);
    // The payload's bytes, when it is small enough to be a value of its own.
    bool Bytes(const TByteRange &range, std::string &bytes);

    TIsoBoxes Boxes{File};
};
