// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/HeifDecoder.h"
#include "platform/VideoDecoder.h"

#include <string>

// The decoders that need libheif and FFmpeg's libraries live in a module of their own,
// loaded on their first use: linked into the program, those libraries and the hundred-odd
// libraries they pull in (codecs, TLS, network protocols) would be loaded and relocated at
// every start, before the window could show.
struct TCodecEntries {
    decltype(&DecodeHeifFile) DecodeHeif = nullptr;
    decltype(&DecodeVideoPoster) DecodeVideo = nullptr;
};

// The name of the module's one exported function, which returns its entries.
inline constexpr const char *CodecEntriesSymbol = "QuillmarkCodecEntries";

// The module's entries, the module loaded on the first call (from any thread) from the
// program's library folder beside its executable's folder; null, with the loader's message in
// error, when it cannot be loaded. The answer of the first call holds for the process.
const TCodecEntries *LoadCodecModule(std::string &error);
