// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TFileInfo.h"

#include <optional>
#include <string>

// A new pending record for a file `name` (with its extension) in folder `dir` (ending in "/"),
// dated when `date` is given, as the worker would build it, with the identity of the file if it
// exists. The caller owns it until it is
// handed to a list.
TFileInfo *NewPendingRecord(const std::string &dir, const std::string &name, std::optional<TDateTimeParts> date);
