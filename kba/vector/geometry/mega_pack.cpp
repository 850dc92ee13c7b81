// SPDX-License-Identifier: GPL-3.0-or-later
// The packed block of a poly-polyline. Its addresses are always computed from the layout,
// never taken from the block: a stored address is only written, for readers that expect it.
#include <cstring>
#include <new>

#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/styles/style_records_layout.h"

namespace {

constexpr size_t kSizeAt = 0;
constexpr size_t kSelfAt = 4;
constexpr size_t kLinesAddressAt = 12;
constexpr size_t kLineCountAt = 20;

uint64_t AddressOf(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

template <typename Line = tagMEGAPLINE_RT>
Line* Lines(uint8_t* block) {
  return reinterpret_cast<Line*>(block + kMegaPackHeaderSize);
}

int32_t LineCount(const uint8_t* block) { return RecordGet<int32_t>(block, kLineCountAt); }

// Where the points of all lines start, and their kinds, for L lines and P points.
uint8_t* PointsStart(uint8_t* block, uint32_t lines) { return block + kMegaPackHeaderSize + kMegaPackLineSize * lines; }
uint8_t* KindsStart(uint8_t* block, uint32_t lines, uint64_t points) {
  return PointsStart(block, lines) + sizeof(POINT) * points;
}

template <typename Line>
uint64_t TotalPoints(const Line* lines, int32_t count) {
  uint64_t total = 0;
  for (int32_t i = 0; i < count; ++i) total += static_cast<uint32_t>(lines[i].count);
  return total;
}

// Sets the header's addresses and every line's arrays from the layout, for `points` points in
// all, and the lines' counts.
void Place(uint8_t* block, uint64_t points) {
  const int32_t line_count = LineCount(block);
  tagMEGAPLINE_RT* const lines = Lines(block);
  RecordPut<uint64_t>(block, kSelfAt, AddressOf(block));
  RecordPut<uint64_t>(block, kLinesAddressAt, AddressOf(lines));
  auto* point = reinterpret_cast<POINT*>(PointsStart(block, static_cast<uint32_t>(line_count)));
  auto* kind = reinterpret_cast<int32_t*>(KindsStart(block, static_cast<uint32_t>(line_count), points));
  for (int32_t i = 0; i < line_count; ++i) {
    lines[i].points = point;
    lines[i].kinds = kind;
    point += lines[i].count;
    kind += lines[i].count;
  }
}

void PlaceByCounts(uint8_t* block) { Place(block, TotalPoints(Lines(block), LineCount(block))); }

// Whether one line's kinds read as whole segments ending in the end code on the last point.
bool WellFormedKinds(const int32_t* kinds, int32_t count) {
  int32_t at = 0;
  while (at < count - 1) {
    switch (kinds[at]) {
      case kKindLine: at += 1; break;
      case kKindCubic:
        if (at + 3 >= count || kinds[at + 1] != kKindCubicControl1 || kinds[at + 2] != kKindCubicControl2) return false;
        at += 3;
        break;
      case kKindQuadratic:
        if (at + 2 >= count || kinds[at + 1] != kKindQuadraticControl) return false;
        at += 2;
        break;
      default: return false;
    }
  }
  return count == 0 || (at == count - 1 && kinds[at] == kKindEnd);
}

// The header's claims against the bytes at hand, in 64-bit arithmetic; the lines' counts are
// read only once the line records are known to lie inside.
bool SoundLayout(const uint8_t* block, size_t size) {
  if (size < kMegaPackHeaderSize || RecordGet<uint32_t>(block, kSizeAt) != size) return false;
  const int32_t line_count = LineCount(block);
  if (line_count < 0 || kMegaPackHeaderSize + uint64_t{kMegaPackLineSize} * static_cast<uint32_t>(line_count) > size) {
    return false;
  }
  const auto* lines = reinterpret_cast<const tagMEGAPLINE_RT*>(block + kMegaPackHeaderSize);
  for (int32_t i = 0; i < line_count; ++i) {
    if (lines[i].count < 0) return false;
  }
  return mpplMegaPackCalcSize(static_cast<uint32_t>(line_count), 0) +
             kMegaPackPointSize * TotalPoints(lines, line_count) == size;
}

bool CheckBlock(uint8_t* block, size_t size) {
  if (!block || reinterpret_cast<uintptr_t>(block) % alignof(tagMEGAPLINE_RT) != 0) return false;
  if (!SoundLayout(block, size)) return false;
  // The kinds are read where the layout puts them, not where the lines say.
  const int32_t line_count = LineCount(block);
  const tagMEGAPLINE_RT* const lines = Lines(block);
  const auto* kinds = reinterpret_cast<const int32_t*>(
      KindsStart(block, static_cast<uint32_t>(line_count), TotalPoints(lines, line_count)));
  for (int32_t i = 0; i < line_count; ++i) {
    if (!WellFormedKinds(kinds, lines[i].count)) return false;
    kinds += lines[i].count;
  }
  PlaceByCounts(block);
  return true;
}

}  // namespace

uint64_t mpplMegaPackCalcSize(uint32_t lines, uint32_t points) {
  return kMegaPackHeaderSize + uint64_t{kMegaPackLineSize} * lines + uint64_t{kMegaPackPointSize} * points;
}

uint64_t fmpplFMegaPackCalcSize(uint32_t lines, uint32_t points) { return mpplMegaPackCalcSize(lines, points); }

namespace {

template <typename Record>
uint64_t SizeFor(const Record* mppl) {
  if (!mppl) return 0;
  return mpplMegaPackCalcSize(static_cast<uint32_t>(mppl->count),
                              static_cast<uint32_t>(TotalPoints(mppl->lines, mppl->count)));
}

// Gives line `index` the polyline's count, copies its points and kinds into the block and
// takes its flags; both point forms take 8 bytes, so one copy serves both.
template <typename Line>
uint32_t AssignFrom(uint8_t* block, int32_t index, const Line* line) {
  if (!block) return 0;
  mpplMegaPackAlloc_AssignPline(block, index, line->count);
  Line& target = Lines<Line>(block)[index];
  std::memcpy(target.points, line->points, sizeof(POINT) * static_cast<size_t>(line->count));
  std::memcpy(target.kinds, line->kinds, sizeof(int32_t) * static_cast<size_t>(line->count));
  target.flags = line->flags;
  return line->flags;
}

template <typename Record>
void InitFrom(uint8_t* block, const Record* mppl) {
  if (!block || !mppl) return;
  mpplMegaPackInit(block, static_cast<uint32_t>(mppl->count),
                   static_cast<uint32_t>(TotalPoints(mppl->lines, mppl->count)));
  for (int32_t i = 0; i < mppl->count; ++i) AssignFrom(block, i, &mppl->lines[i]);
}

template <typename Record>
uint8_t* AllocFrom(const Record* mppl) {
  if (!mppl) return nullptr;
  uint8_t* block = mpplMegaPackAlloc(static_cast<uint32_t>(mppl->count),
                                     static_cast<uint32_t>(TotalPoints(mppl->lines, mppl->count)));
  if (!block) return nullptr;
  for (int32_t i = 0; i < mppl->count; ++i) AssignFrom(block, i, &mppl->lines[i]);
  return block;
}

}  // namespace

uint64_t mpplMegaPackCalcSizeFromMPPL(const tagMEGAPPLINE_RT* mppl) { return SizeFor(mppl); }

uint64_t fmpplFMegaPackCalcSizeFromFMPPL(const tagFMEGAPPLINE_RT* mppl) { return SizeFor(mppl); }

void mpplMegaPackInit(uint8_t* block, uint32_t lines, uint32_t points) {
  if (!block) return;
  std::memset(block, 0, kMegaPackHeaderSize + kMegaPackLineSize * lines);
  RecordPut<uint32_t>(block, kSizeAt, static_cast<uint32_t>(mpplMegaPackCalcSize(lines, points)));
  RecordPut<int32_t>(block, kLineCountAt, static_cast<int32_t>(lines));
  Place(block, points);
}

void fmpplFMegaPackInit(uint8_t* block, uint32_t lines, uint32_t points) { mpplMegaPackInit(block, lines, points); }

uint8_t* mpplMegaPackAlloc(uint32_t lines, uint32_t points) {
  if (lines == 0 || points == 0) return nullptr;
  auto* block = new (std::nothrow) uint8_t[mpplMegaPackCalcSize(lines, points)];
  mpplMegaPackInit(block, lines, points);
  return block;
}

uint8_t* fmpplFMegaPackAlloc(uint32_t lines, uint32_t points) { return mpplMegaPackAlloc(lines, points); }

void mpplMegaPackAlloc_AssignPline(uint8_t* block, int32_t index, int32_t count) {
  tagMEGAPLINE_RT* const lines = Lines(block);
  lines[index].count = count;
  if (index + 1 >= LineCount(block)) return;
  lines[index + 1].points = lines[index].points + count;
  lines[index + 1].kinds = lines[index].kinds + count;
}

void fmpplFMegaPackAlloc_AssignPline(uint8_t* block, int32_t index, int32_t count) {
  mpplMegaPackAlloc_AssignPline(block, index, count);
}

uint32_t mpplMegaPackAlloc_AssignPlineFromMPL(uint8_t* block, int32_t index, const tagMEGAPLINE_RT* line) {
  return AssignFrom(block, index, line);
}

uint32_t fmpplFMegaPackAlloc_AssignPlineFromFMPL(uint8_t* block, int32_t index, const tagFMEGAPLINE_RT* line) {
  return AssignFrom(block, index, line);
}

// The copy flag asks for the points, kinds and flags to be copied once more, which gives the
// same block; it is taken for callers that pass it.
void mpplMegaPackInitFromMPPL(uint8_t* block, const tagMEGAPPLINE_RT* mppl, int /*copy*/) { InitFrom(block, mppl); }

void fmpplFMegaPackInitFromFMPPL(uint8_t* block, const tagFMEGAPPLINE_RT* mppl, int /*copy*/) {
  InitFrom(block, mppl);
}

namespace {

void Shift(uint8_t* at, int64_t delta) {
  const uint64_t address = RecordGet<uint64_t>(at, 0);
  if (address) RecordPut<uint64_t>(at, 0, address + static_cast<uint64_t>(delta));
}

}  // namespace

void mpplMegaPackRebaseCopy(uint8_t* copy, const uint8_t* source) {
  const int64_t delta = reinterpret_cast<intptr_t>(copy) - reinterpret_cast<intptr_t>(source);
  Shift(copy + kSelfAt, delta);
  Shift(copy + kLinesAddressAt, delta);
  const int32_t lines = RecordGet<int32_t>(copy, kLineCountAt);
  for (int32_t i = 0; i < lines; ++i) {
    uint8_t* line = copy + kMegaPackHeaderSize + kMegaPackLineSize * static_cast<size_t>(i);
    Shift(line, delta);
    Shift(line + 8, delta);
  }
}

uint8_t* mpplMegaPackAllocFromMPPL(const tagMEGAPPLINE_RT* mppl) { return AllocFrom(mppl); }

uint8_t* fmpplFMegaPackAllocFromFMPPL(const tagFMEGAPPLINE_RT* mppl) { return AllocFrom(mppl); }

tagMEGAPPLINE_RT mpplMegaPackRecord(uint8_t* block) { return tagMEGAPPLINE_RT{Lines(block), LineCount(block)}; }

tagFMEGAPPLINE_RT fmpplFMegaPackRecord(uint8_t* block) {
  return tagFMEGAPPLINE_RT{Lines<tagFMEGAPLINE_RT>(block), LineCount(block)};
}

void mpplMegaPackValidate(uint8_t* block) {
  if (block) PlaceByCounts(block);
}

void fmpplFMegaPackValidate(uint8_t* block) { mpplMegaPackValidate(block); }

uint8_t* mpplMegaPackDuplicate(const uint8_t* block) {
  if (!block) return nullptr;
  const uint32_t size = RecordGet<uint32_t>(block, kSizeAt);
  auto* copy = new (std::nothrow) uint8_t[size];
  if (!copy) return nullptr;
  std::memcpy(copy, block, size);
  mpplMegaPackValidate(copy);
  return copy;
}

uint8_t* fmpplFMegaPackDuplicate(const uint8_t* block) { return mpplMegaPackDuplicate(block); }

bool mpplMegaPackCheck(uint8_t* block, size_t size) { return CheckBlock(block, size); }

bool fmpplFMegaPackCheck(uint8_t* block, size_t size) { return CheckBlock(block, size); }

namespace {

// The control point of a cubic a third of the way from `near` towards the quadratic's `control`
// twice over, divided toward zero; computed wide, as twice a coordinate may not fit 32 bits.
LONG Third(LONG near, LONG control) { return static_cast<LONG>((int64_t{near} + 2 * int64_t{control}) / 3); }

// A quadratic's control point between two points becomes two cubic control points.
bool Expands(const tagMEGAPLINE_RT& line, int32_t i) {
  return line.kinds[i] == kKindQuadraticControl && i > 0 && i + 1 < line.count;
}

// Copies one line's points into the new line, a quadratic's control becoming two cubic ones.
void ReconvertLine(const tagMEGAPLINE_RT& from, tagMEGAPLINE_RT& to) {
  int32_t out = 0;
  for (int32_t i = 0; i < from.count; ++i) {
    const int32_t kind = from.kinds[i];
    if (Expands(from, i)) {
      const POINT p0 = to.points[out - 1], q = from.points[i], p2 = from.points[i + 1];
      to.points[out] = POINT{Third(p0.x, q.x), Third(p0.y, q.y)};
      to.kinds[out++] = kKindCubicControl1;
      to.points[out] = POINT{Third(p2.x, q.x), Third(p2.y, q.y)};
      to.kinds[out++] = kKindCubicControl2;
      continue;
    }
    to.points[out] = from.points[i];
    to.kinds[out++] = kind == kKindQuadratic ? kKindCubic : kind;
  }
}

// Counted by the same rule as the copy, so that no block of odd kinds is written past.
int32_t ReconvertedCount(const tagMEGAPLINE_RT& line) {
  int32_t count = line.count;
  for (int32_t i = 0; i < line.count; ++i) count += Expands(line, i) ? 1 : 0;
  return count;
}

}  // namespace

uint8_t* mpplMegaPackReconvert(uint8_t* block) {
  if (!block) return nullptr;
  mpplMegaPackValidate(block);
  const tagMEGAPPLINE_RT source = mpplMegaPackRecord(block);
  uint64_t total = 0;
  for (int32_t i = 0; i < source.count; ++i) total += static_cast<uint32_t>(ReconvertedCount(source.lines[i]));
  if (source.count <= 0 || total == 0) return nullptr;
  uint8_t* converted = mpplMegaPackAlloc(static_cast<uint32_t>(source.count), static_cast<uint32_t>(total));
  if (!converted) return nullptr;
  tagMEGAPLINE_RT* const lines = Lines(converted);
  for (int32_t i = 0; i < source.count; ++i) {
    mpplMegaPackAlloc_AssignPline(converted, i, ReconvertedCount(source.lines[i]));
    lines[i].flags = source.lines[i].flags;
    ReconvertLine(source.lines[i], lines[i]);
  }
  return converted;
}
