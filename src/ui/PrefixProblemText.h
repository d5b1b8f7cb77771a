// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "model/PrefixCheck.h"

#include <QString>

// The window's words for a refused prefix, naming the character at fault.
QString PrefixProblemText(const TPrefixProblem &problem);
