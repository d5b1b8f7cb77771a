// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

struct heif_color_profile_nclx;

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

// How YCbCr turns into RGB: the luma weights of red and blue, and whether the values span
// 0-255 or the video range (luma 16-235, chroma 16-240).
struct TYCbCrMatrix {
    double Kr = 0.299; // BT.601, libheif's choice where nothing else is said
    double Kb = 0.114;
    bool FullRange = true;
};
// The matrix of an nclx matrix_coefficients code; false for one that is not a plain weighting
// of R, G and B (the identity of RGB-coded planes, YCgCo, constant luminance), left to libheif.
bool YCbCrMatrixOf(std::uint16_t matrixCoefficients, bool fullRange, TYCbCrMatrix &matrix);

// While an object of this class lives, the preview's decoders on this thread give an 8-bit
// colour picture as R, G and B planes, converted from YCbCr with the file's colour profile when
// it has one, else with the stream's, as libheif would. libheif 1.15 converts every picture
// without alpha to RGB planes whatever colour space is asked for, in floating point and into a
// second full-size copy, a good part of a photo's decode. Only for a picture without alpha:
// libheif reads an alpha picture's Y plane, and decodes it with the same decoder.
class TRgbPlanesScope {
public:
    explicit TRgbPlanesScope(const heif_color_profile_nclx *fileProfile);
    ~TRgbPlanesScope();
    TRgbPlanesScope(const TRgbPlanesScope &) = delete;
    TRgbPlanesScope &operator=(const TRgbPlanesScope &) = delete;

    const heif_color_profile_nclx *FileProfile() const { return Profile; }

private:
    const heif_color_profile_nclx *Profile;
    const TRgbPlanesScope *Outer;
};
