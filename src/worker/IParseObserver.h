// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "worker/TParseStatus.h"

#include <string>

// Told of every cycle of the analysis worker, always on the UI thread, in the order of
// registration, while its registration (TParseFileThread::AddObserver) lives.
class IParseObserver {
public:
    virtual void FileParsed(const std::string &path, TParseStatus status) = 0;

protected:
    ~IParseObserver() = default;
};
