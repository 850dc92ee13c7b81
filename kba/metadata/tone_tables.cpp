// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/tone_tables.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "kba/imageops/filters/filter_frame.h"

namespace {

// Samples a tone curve into one lookup table per channel and maps pixels through those tables. A
// build empties both lists, records the channel count and fills the list of its own sample width,
// so building one width drops the tables of the other. Applying checks the count and both pixel
// sizes before any row is written, then handles rows independently, in parallel for large areas.
template <typename Sample>
std::vector<std::vector<Sample>> BuildTables(KimToneCurveFunc curve, const void* parameters, int channels) {
  constexpr int kMaximum = (1 << (8 * sizeof(Sample))) - 1;
  // A negative count becomes 0 here, since converting it to an unsigned size would ask for a huge
  // vector.
  std::vector<std::vector<Sample>> tables(std::max(channels, 0), std::vector<Sample>(kMaximum + 1));
  for (int n = 0; n < channels; ++n) {
    for (int i = 0; i <= kMaximum; ++i) {
      const float x = static_cast<float>(i) / static_cast<float>(kMaximum);
      const double value = static_cast<double>(curve(parameters, channels, n, x)) * kMaximum + 0.5;
      // For 8 bits, a curve value of 0.5 gives 0.5 x 255 + 0.5 = 128, and 1.0 gives 255.5, limited
      // to 255. Limiting comes before the cast because converting an out-of-range double is
      // undefined. NaN fails the comparison and gives 0.
      tables[n][i] = value > 0 ? static_cast<Sample>(std::min(value, static_cast<double>(kMaximum))) : 0;
    }
  }
  return tables;
}

template <typename Sample>
void ApplyTables(const std::vector<std::vector<Sample>>& tables, int channels, HIMAGE source, HIMAGE destination,
                 RECT rectangle) {
  const int pixelBytes = channels * static_cast<int>(sizeof(Sample));
  // A cleared set keeps its count but has no tables, so the size comparison stops it here.
  if (channels < 1 || channels > 4 || static_cast<int>(tables.size()) != channels) return;
  const auto pass = MakeFilterPass(source, destination, rectangle);
  if (!pass || pass->sourcePixelBytes != pixelBytes || pass->destinationPixelBytes != pixelBytes) return;
  // Each row of the destination is made from the same row of the source alone.
#pragma omp parallel for schedule(static) if (static_cast<int64_t>(pass->rows) * pass->columns >= 65536)
  for (int row = 0; row < pass->rows; ++row) {
    const auto* in = reinterpret_cast<const Sample*>(pass->SourceRow(row));
    auto* out = reinterpret_cast<Sample*>(pass->DestinationRow(row));
    // With 3 channels, sample 4 uses table 1, the second channel of the second pixel. Every value
    // a sample can hold has an entry, so the lookup needs no range check.
    for (int i = 0; i < pass->columns * channels; ++i) out[i] = tables[i % channels][in[i]];
  }
}

}  // namespace

KimToneTables* KimToneTables::Create() { return new (std::nothrow) KimToneTables(); }

void KimToneTables::Delete(KimToneTables* set) { delete set; }

void KimToneTables::Clear(KimToneTables* set) {
  if (!set) return;
  set->tables8_ = {};
  set->tables16_ = {};
}

void KimToneTables::Build8(KimToneTables* set, KimToneCurveFunc curve, const void* parameters, int channels) {
  if (!set) return;
  Clear(set);
  set->channels_ = channels;
  // With a null curve the set keeps the new count but stays without tables.
  if (curve) set->tables8_ = BuildTables<uint8_t>(curve, parameters, channels);
}

void KimToneTables::Build16(KimToneTables* set, KimToneCurveFunc curve, const void* parameters, int channels) {
  if (!set) return;
  Clear(set);
  set->channels_ = channels;
  if (curve) set->tables16_ = BuildTables<uint16_t>(curve, parameters, channels);
}

void KimToneTables::Apply8(const KimToneTables* set, HIMAGE source, HIMAGE destination, RECT rectangle) {
  if (set) ApplyTables(set->tables8_, set->channels_, source, destination, rectangle);
}

void KimToneTables::Apply16(const KimToneTables* set, HIMAGE source, HIMAGE destination, RECT rectangle) {
  if (set) ApplyTables(set->tables16_, set->channels_, source, destination, rectangle);
}

void KimApplyToneTables(HIMAGE source, HIMAGE destination, RECT rectangle, const KimToneTables* set) {
  if (!set || !source || (!set->HasTables8() && !set->HasTables16())) return;
  // A 48-bit source without 16-bit tables falls through to the 8-bit ones, where the pixel size
  // check decides whether anything is written.
  if (KIMbpp(source) == 48 && set->HasTables16()) return KimToneTables::Apply16(set, source, destination, rectangle);
  if (set->HasTables8()) KimToneTables::Apply8(set, source, destination, rectangle);
}
