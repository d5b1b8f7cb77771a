// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TFileInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How far each camera's clock was off: whole seconds added to the shooting dates of its
// photos before their names are made, the files themselves untouched. One shift for every
// camera, and shifts of single cameras that replace it for theirs. A camera is named by
// TFileInfo::CameraName() ("Make Model"), compared without regard to ASCII case.
class TTimeShiftTable {
public:
    void SetForAll(std::int64_t seconds) { AllCameras = seconds; }
    std::int64_t ForAll() const { return AllCameras; }
    // Gives the camera a shift of its own, replacing the one it had.
    void SetForCamera(std::string_view camera, std::int64_t seconds);
    // The camera's own shift, if it has one.
    std::optional<std::int64_t> OwnShift(std::string_view camera) const;
    // The shift for the record's photo: its camera's own, else the one for every camera.
    std::int64_t For(const TFileInfo &record) const;

    // Reads a shift written "±[D ]HH:MM[:SS]": an optional sign ("+" when missing), optional
    // days (up to five digits) followed by spaces, hours 0 to 23, minutes and seconds 0 to 59,
    // with blanks around the whole allowed. False, and seconds left alone, for anything else.
    static bool TryParse(std::string_view text, std::int64_t &seconds);
    // Writes a shift so that TryParse reads it back: "+01:30:00", "-2 00:00:05".
    static std::string Format(std::int64_t seconds);

private:
    std::int64_t AllCameras = 0;
    // Few entries (the cameras of one batch): a look-up walks them and builds no text.
    std::vector<std::pair<std::string, std::int64_t>> Cameras;
};
