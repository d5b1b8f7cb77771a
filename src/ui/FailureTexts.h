// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/TFailure.h"

#include <QString>

// Why a file failed, in the window's words: Chinese for the reasons the core decides and for the
// common system errors (permission, read-only, space, missing file, long name, other device),
// the system's own text for any other error it reported.
QString FailureText(const TFailure &failure);
