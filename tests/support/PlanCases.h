// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/TRunPlan.h"

#include <string>
#include <vector>

// The cases of a run's plan that both front ends must show alike: the same photos and options
// give the same steps in the window and on the command line. Photos are written into a folder
// "card/" and listed in the order given (the folder scan's order); a copy goes into "save/".
struct TPlanPhoto {
    const char *Name;
    const char *Shot; // DateTimeOriginal as stored; nullptr: no EXIF data
};

struct TPlanExpectedStep {
    std::string Source; // under card/
    std::string Target; // under card/, or save/ when copying
    TPlanOperation Operation;
};

struct TPlanCase {
    const char *Name;
    std::vector<TPlanPhoto> Photos;
    const char *Pattern; // one of DatePatterns(), or "" for none
    const char *Prefix;
    bool Copy;
    std::vector<TPlanExpectedStep> Steps;
};

const std::vector<TPlanCase> &PlanCases();
