// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The program's version in the window's words, "版本 1.0.0.0": the status bar's third panel
// and the About box. The command line keeps its English "Ver: ".
QString VersionLabel();
