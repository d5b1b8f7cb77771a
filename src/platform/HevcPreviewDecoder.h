// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// libheif 1.15 hands an HEVC picture to libde265 with one worker thread and every in-loop filter
// on. The preview's decoders for libheif, registered with it on the first call (from any
// thread), decode on two threads where the picture allows it (wavefront rows, as phones and
// libheif's own encoder write them); without inLoopFilters they also leave out deblocking and
// SAO, which change nothing that shows in a copy reduced several times over and cost about a
// quarter of an intra picture's decode. Each serves only a decode that names the id returned
// here in heif_decoding_options::decoder_id; libheif's own decoder keeps every other one, and
// the tiles of a grid too (libheif 1.15 does not pass the options on to them). Null when
// libheif refuses the registration.
const char *PreviewHevcDecoderId(bool inLoopFilters);
