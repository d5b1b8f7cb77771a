// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>

// Sets the TZ variable (a POSIX rule such as "CET-1CEST,M3.5.0,M10.5.0/3", which needs no
// zone files) for the lifetime of the object, and puts back what was there.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char *zone);
    ~TimeZoneScope();
    TimeZoneScope(const TimeZoneScope &) = delete;
    TimeZoneScope &operator=(const TimeZoneScope &) = delete;

private:
    std::optional<std::string> Saved;
};
