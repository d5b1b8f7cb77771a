#pragma once

#include <string>

// "Ver: " plus the four parts of the version compiled into the program, e.g. "Ver: 1.0.0.0".
std::string VersionText();
