// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The maker's contact values, shown alike in the second help tip, the About box's welcome text
// and its e-mail link (which opens exactly this address).
inline constexpr char MakerEmail[] = "quillmark@example.org";
inline constexpr char MakerMessenger[] = "Matrix: @quillmark:example.org";
