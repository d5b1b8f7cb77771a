// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

// What a dialog's cancel button calls back into: the run, the folder scan or the analysis
// worker. May be empty, in which case the button only hides its window.
using TCancelCallback = std::function<void()>;
