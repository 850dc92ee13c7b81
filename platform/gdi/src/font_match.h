// SPDX-License-Identifier: GPL-3.0-or-later
// Finding faces with Fontconfig. Windows face names that the suite's code and settings use
// are first replaced by the free faces that stand in for them here (Liberation Sans, Serif
// and Mono have the metrics of their Windows counterparts; DejaVu Sans stands in for
// Verdana); any other name goes to Fontconfig as it is, which picks the nearest face.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/src/font_face.h"
#include "platform/win/types.h"

namespace kp::gdi {

struct FaceRequest {
  std::string family;  // UTF-8, after substitution
  int weight = 400;    // FW_* (OpenType weight)
  bool italic = false;

  bool operator<(const FaceRequest& other) const;
};

// The family that stands in for a face name; an empty name picks by the pitch and family
// bits (serif for FF_ROMAN, mono for FF_MODERN or FIXED_PITCH, else sans).
std::string SubstituteFamily(std::wstring_view face, BYTE pitch_and_family);

// The best installed face for the request; null only when no face at all is installed.
std::shared_ptr<FontFace> MatchFace(const FaceRequest& request);
// A face of the request's style that has a glyph for `character`; null when none has.
std::shared_ptr<FontFace> FallbackFace(const FaceRequest& request, char32_t character);

// One installed style of a family.
struct InstalledStyle {
  std::string family;
  std::string style;
  std::string full_name;
  int weight = 400;
  bool italic = false;
  bool fixed_pitch = false;
};
// The installed styles of `family` (every family's regular or first style when `family` is
// empty), sorted by family and style.
std::vector<InstalledStyle> InstalledStyles(const std::string& family);

}  // namespace kp::gdi
