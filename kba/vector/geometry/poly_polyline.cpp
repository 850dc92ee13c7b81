// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/poly_polyline.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

template <typename Line>
void FreeLines(Line* lines, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    delete[] lines[i].kinds;
    delete[] lines[i].points;
  }
  delete[] lines;
}

template <typename Record>
void DeleteRecord(Record* mppl) {
  if (!mppl) return;
  FreeLines(mppl->lines, mppl->count);
  delete mppl;
}

// A deep copy of the lines of at least 2 points, in a line array one entry longer than that.
template <typename Record, typename Line, typename Point>
Record* DuplicateRecord(const Record* mppl, bool always_lines) {
  if (!mppl) return nullptr;
  const int32_t kept = static_cast<int32_t>(
      std::count_if(mppl->lines, mppl->lines + mppl->count, [](const Line& line) { return line.count >= 2; }));
  auto* copy = new Record{nullptr, kept};
  if (kept == 0 && !always_lines) return copy;
  copy->lines = new Line[static_cast<size_t>(kept) + 1]();
  int32_t at = 0;
  for (int32_t i = 0; i < mppl->count; ++i) {
    const Line& line = mppl->lines[i];
    if (line.count < 2) continue;
    Line& target = copy->lines[at++];
    target.count = line.count;
    target.flags = line.flags;
    target.points = new Point[static_cast<size_t>(line.count)];
    target.kinds = new int32_t[static_cast<size_t>(line.count)];
    std::copy(line.points, line.points + line.count, target.points);
    std::copy(line.kinds, line.kinds + line.count, target.kinds);
  }
  return copy;
}

bool Near(LONG a, LONG b, int tolerance) {
  return tolerance == 0 ? a == b : std::llabs(int64_t{a} - int64_t{b}) < tolerance;
}

bool SameLine(const tagMEGAPLINE_RT& a, const tagMEGAPLINE_RT& b, int tolerance) {
  for (int32_t i = 0; i < a.count; ++i) {
    if (a.kinds[i] != b.kinds[i] || !Near(a.points[i].x, b.points[i].x, tolerance) ||
        !Near(a.points[i].y, b.points[i].y, tolerance)) {
      return false;
    }
  }
  return true;
}

}  // namespace

void Delete(tagMEGAPPLINE_RT* mppl) { DeleteRecord(mppl); }

void Delete(tagFMEGAPPLINE_RT* mppl) { DeleteRecord(mppl); }

tagMEGAPPLINE_RT* DuplicateMEGAPPLINE(const tagMEGAPPLINE_RT* mppl) {
  return DuplicateRecord<tagMEGAPPLINE_RT, tagMEGAPLINE_RT, POINT>(mppl, false);
}

tagFMEGAPPLINE_RT* DuplicateFMEGAPPLINE(const tagFMEGAPPLINE_RT* mppl) {
  return DuplicateRecord<tagFMEGAPPLINE_RT, tagFMEGAPLINE_RT, tagFPOINT>(mppl, true);
}

int32_t GetMPPLinePointCount(const tagMEGAPPLINE_RT* mppl) {
  if (!mppl) return 0;
  int32_t total = 0;
  for (int32_t i = 0; i < mppl->count; ++i) total += mppl->lines[i].count;
  return total;
}

int ComparePPLines(const tagMEGAPPLINE_RT* a, const tagMEGAPPLINE_RT* b, int tolerance) {
  if (a->count != b->count) return 0;
  for (int32_t i = 0; i < a->count; ++i) {
    if (a->lines[i].count != b->lines[i].count || (a->lines[i].flags != 0) != (b->lines[i].flags != 0)) return 0;
  }
  for (int32_t i = 0; i < a->count; ++i) {
    if (!SameLine(a->lines[i], b->lines[i], tolerance)) return 0;
  }
  return 1;
}
