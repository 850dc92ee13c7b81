// SPDX-License-Identifier: GPL-3.0-or-later
// A 16-bit conversion, relative colorimetric, from a linear RGB matrix-shaper profile to
// another RGB matrix-shaper profile: the source's matrix into the connection space, the
// output's inverse matrix, then the output's tone curve looked up in a table. Little CMS
// leaves a linear 16-bit source unoptimised and evaluates every sample in floating point with
// a power function; this does the matrices' arithmetic as it does and tabulates the curve.
#pragma once

#include <lcms2.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class KimMatrixShaperTransform {
 public:
  // The conversion between the two profiles, or null for any pair it does not cover (a
  // table-based profile, a source that is not linear, an output curve that is not a single
  // parametric function rising from black to white): the caller then uses Little CMS.
  static std::unique_ptr<KimMatrixShaperTransform> Make(cmsHPROFILE from, cmsHPROFILE to);

  // Converts `count` pixels of three 16-bit samples, blue first, in place. Only reads the
  // object: threads may share it.
  void ConvertBgr16(uint16_t* pixels, size_t count) const;

 private:
  KimMatrixShaperTransform() = default;
  bool TabulateCurve(int channel, const cmsToneCurve* inverse);
  uint16_t Encode(int channel, float level) const;

  // Source RGB into the connection space and from it into output RGB, each row a channel,
  // scaled as Little CMS scales them.
  std::array<double, 9> into_connection_{};
  std::array<double, 9> out_of_connection_{};
  // Each output channel's encoded level (0 to 65535) at the table's nodes.
  std::array<std::vector<float>, 3> curves_;
};
