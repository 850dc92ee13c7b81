// SPDX-License-Identifier: GPL-3.0-or-later
// Per-channel lookup tables made from a tone curve: 256 entries a channel for 8-bit channels,
// 65536 for 16-bit ones, applied over an inclusive rectangle counted from the picture's top.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/kim.h"

// A curve answers the output (0 to 1) of channel `channel` of `channels` for the input x (0 to 1).
using KimToneCurveFunc = float (*)(const void* parameters, int channels, int channel, float x);

// A set holds either list, both or neither; every operation takes the set it works on.
class KimToneTables {
 public:
  // A new empty set (count 0); Delete clears and frees one. Clear frees both lists and keeps the
  // count. Null sets are ignored.
  static KimToneTables* Create();
  static void Delete(KimToneTables* set);
  static void Clear(KimToneTables* set);
  // Clears the set, keeps the count and builds one table per channel: entry i of channel n is
  // curve(parameters, channels, n, i / top) x top + 0.5, limited to 0..top and truncated (a
  // curve that answers no number gives 0).
  static void Build8(KimToneTables* set, KimToneCurveFunc curve, const void* parameters, int channels);
  static void Build16(KimToneTables* set, KimToneCurveFunc curve, const void* parameters, int channels);
  // Channel n of each destination pixel of the rectangle = table n [channel n of the source pixel
  // at the same place]; images of another size, pixels of another size than the count's samples,
  // a count outside 1 to 4 or missing tables write nothing. Source and destination may be one.
  static void Apply8(const KimToneTables* set, HIMAGE source, HIMAGE destination, RECT rectangle);
  static void Apply16(const KimToneTables* set, HIMAGE source, HIMAGE destination, RECT rectangle);

  bool HasTables8() const { return !tables8_.empty(); }
  bool HasTables16() const { return !tables16_.empty(); }
  int Channels() const { return channels_; }

 private:
  int channels_ = 0;
  std::vector<std::vector<uint8_t>> tables8_;
  std::vector<std::vector<uint16_t>> tables16_;
};

// Maps the rectangle with the set's 16-bit tables for a 48-bit source that has them, else with
// its 8-bit tables; nothing for a null set, a set without tables or a null source.
void KimApplyToneTables(HIMAGE source, HIMAGE destination, RECT rectangle, const KimToneTables* set);
