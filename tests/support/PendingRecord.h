// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TFileInfo.h"

#include <memory>
#include <optional>
#include <string>

// A new pending record for a file `name` (with its extension) in folder `dir` (ending in "/"),
// dated when `date` is given, with a file date of 2010-01-02 03:04:06, as the worker would
// build it, with the identity of the file if it exists. The caller owns it until it is
// handed to a list.
std::unique_ptr<TFileInfo> NewPendingRecord(const std::string &dir, const std::string &name,
                                            std::optional<TDateTimeParts> date);
