// SPDX-License-Identifier: GPL-3.0-or-later
// The codec module's one exported function (see CodecModule.h).

#include "platform/CodecModule.h"

extern "C" __attribute__((visibility("default"))) const TCodecEntries *QuillmarkCodecEntries()
{
    static const TCodecEntries entries{&DecodeHeifFile, &DecodeVideoPoster};
    return &entries;
}
