// SPDX-License-Identifier: GPL-3.0-or-later

#include "TimeZoneScope.h"

#include <cstdlib>
#include <ctime>

// Saves the old TZ, or the fact that it was unset, and restores either; tzset makes the C library
// reread the variable.
TimeZoneScope::TimeZoneScope(const char *zone)
{
    if (const char *old = std::getenv("TZ"))
        Saved = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
}

TimeZoneScope::~TimeZoneScope()
{
    if (Saved)
        ::setenv("TZ", Saved->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}
