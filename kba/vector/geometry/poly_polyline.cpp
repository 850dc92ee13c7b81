// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/poly_polyline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Copies, builds, compares and frees poly-polylines in integer and float form. The templates hold
// the logic once, and the public functions below only choose the point form and a few options.
// Ownership is uniform: a record owns its line array and each line owns its points and kinds, so
// every copy is deep and freeing runs from the inner arrays outward. Conversion between the forms
// happens point by point during copying.
template <typename Line>
void FreeLines(Line* lines, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    delete[] lines[i].kinds;
    delete[] lines[i].points;
  }
  delete[] lines;
}

// Frees what a poly-polyline or a polyline held by value owns and leaves it empty.
template <typename Record>
auto Empty(Record& mppl) -> decltype(mppl.lines, void()) {
  FreeLines(mppl.lines, mppl.count);
  mppl.lines = nullptr;
  mppl.count = 0;
}

// The return type selects the overload: a record has `lines` but no `kinds`, a polyline the
// reverse, so exactly one of the two fits. A type with both members would make the call ambiguous.
template <typename Line>
auto Empty(Line& line) -> decltype(line.kinds, void()) {
  delete[] line.kinds;
  delete[] line.points;
  line.kinds = nullptr;
  line.points = nullptr;
  line.count = 0;
}

// A record made by scalar new, with what it owns; null does nothing.
template <typename Held>
void DeleteHeld(Held* held) {
  if (!held) return;
  // The arrays must go before the record that holds their addresses.
  Empty(*held);
  delete held;
}

// The second parameter is never read; its type tells which point form is wanted. Integers beyond
// 16777216 may be rounded to the nearest float.
tagFPOINT Converted(const POINT& p, tagFPOINT*) { return tagFPOINT{static_cast<float>(p.x), static_cast<float>(p.y)}; }
POINT Converted(const tagFPOINT& p, POINT*) {
  // Adding a half and cutting toward zero gives 3 for 2.5 and 2 for 2.4, but -2 for -2.5.
  return POINT{static_cast<LONG>(p.x + 0.5f), static_cast<LONG>(p.y + 0.5f)};
}
// Chosen when source and target have the same form, which lets DuplicateRecord serve plain copies
// as well.
template <typename Point>
Point Converted(const Point& p, Point*) { return p; }

// A deep copy of the lines of at least 2 points, in a line array one entry longer than that,
// each point converted to the target's form.
template <typename Record, typename Line, typename Point, typename Source>
Record* DuplicateRecord(const Source* mppl, bool always_lines) {
  if (!mppl) return nullptr;
  // Counted in advance so that the record's count matches the lines really copied. Lines of 5, 1
  // and 3 points give 2 kept lines in an array of 3 entries.
  const int32_t kept = static_cast<int32_t>(
      std::count_if(mppl->lines, mppl->lines + mppl->count, [](const auto& line) { return line.count >= 2; }));
  auto* copy = new Record{nullptr, kept};
  // An integer copy without lines has a null line array, while the float forms ask for an array
  // even then.
  if (kept == 0 && !always_lines) return copy;
  copy->lines = new Line[static_cast<size_t>(kept) + 1]();
  int32_t at = 0;
  for (int32_t i = 0; i < mppl->count; ++i) {
    const auto& line = mppl->lines[i];
    if (line.count < 2) continue;
    // `at` moves only for kept lines, so the copy has no gaps where short ones were dropped.
    Line& target = copy->lines[at++];
    target.count = line.count;
    target.flags = line.flags;
    target.points = new Point[static_cast<size_t>(line.count)];
    target.kinds = new int32_t[static_cast<size_t>(line.count)];
    std::transform(line.points, line.points + line.count, target.points,
                   [](const auto& p) { return Converted(p, static_cast<Point*>(nullptr)); });
    std::copy(line.kinds, line.kinds + line.count, target.kinds);
  }
  return copy;
}

bool Near(LONG a, LONG b, int tolerance) {
  // The difference is taken in 64 bits, as two distant 32-bit values could overflow. The limit
  // itself is excluded: tolerance 1 still demands equality, and 2 allows a difference of 1.
  return tolerance == 0 ? a == b : std::llabs(int64_t{a} - int64_t{b}) < tolerance;
}
bool Near(float a, float b, float tolerance) { return tolerance == 0 ? a == b : std::fabs(a - b) < tolerance; }

// Reads `b` up to the count of `a`, so the caller must have found the counts equal, as Compare
// does.
template <typename Line, typename Tolerance>
bool SameLine(const Line& a, const Line& b, Tolerance tolerance) {
  for (int32_t i = 0; i < a.count; ++i) {
    if (a.kinds[i] != b.kinds[i] || !Near(a.points[i].x, b.points[i].x, tolerance) ||
        !Near(a.points[i].y, b.points[i].y, tolerance)) {
      return false;
    }
  }
  return true;
}

// Both records must be non-null. All counts and closures are checked before any point, which also
// meets the precondition of SameLine. Two records without lines are equal.
template <typename Record, typename Tolerance>
int Compare(const Record* a, const Record* b, Tolerance tolerance) {
  if (a->count != b->count) return 0;
  for (int32_t i = 0; i < a->count; ++i) {
    // Flags count only as zero or non-zero, so 1 and 2 are the same closure.
    if (a->lines[i].count != b->lines[i].count || (a->lines[i].flags != 0) != (b->lines[i].flags != 0)) return 0;
  }
  for (int32_t i = 0; i < a->count; ++i) {
    if (!SameLine(a->lines[i], b->lines[i], tolerance)) return 0;
  }
  return 1;
}

// One polyline per count from the points in turn; kinds 1, the last 100; closed when its ends meet.
template <typename Point>
tagFMEGAPPLINE_RT* FromPointCounts(const Point* points, const int32_t* counts, int32_t lines) {
  auto* mppl = new tagFMEGAPPLINE_RT{new tagFMEGAPLINE_RT[static_cast<size_t>(lines) + 1](), lines};
  for (int32_t i = 0; i < lines; ++i) {
    const int32_t count = counts[i];
    tagFMEGAPLINE_RT& line = mppl->lines[i];
    line = tagFMEGAPLINE_RT{new tagFPOINT[static_cast<size_t>(count)], new int32_t[static_cast<size_t>(count)], count, 0};
    for (int32_t k = 0; k < count; ++k) {
      line.points[k] = Converted(points[k], static_cast<tagFPOINT*>(nullptr));
      // A line of one point gets just the end kind.
      line.kinds[k] = k + 1 < count ? kKindLine : kKindEnd;
    }
    // The converted coordinates are compared, so the integers 16777216 and 16777217 meet here. A
    // single point meets itself and is marked closed.
    if (count > 0 && line.points[0].x == line.points[count - 1].x && line.points[0].y == line.points[count - 1].y) {
      line.flags = 1;
    }
    // With counts 4 and 3, the second line starts at point 4. A count of 0 leaves an empty open
    // line and uses up no point.
    points += count;
  }
  return mppl;
}

}  // namespace

void Delete(tagMEGAPPLINE_RT* mppl) { DeleteHeld(mppl); }

void Delete(tagFMEGAPPLINE_RT* mppl) { DeleteHeld(mppl); }

void DestroyMegaPPLine(tagMEGAPPLINE_RT* mppl) { DeleteHeld(mppl); }

void Delete(tagMEGAPPLINE_RT& mppl) { Empty(mppl); }

void Delete(tagFMEGAPPLINE_RT& mppl) { Empty(mppl); }

void Delete(tagMEGAPLINE_RT* line) { DeleteHeld(line); }

void Delete(tagFMEGAPLINE_RT* line) { DeleteHeld(line); }

void Delete(tagMEGAPLINE_RT& line) { Empty(line); }

tagMEGAPPLINE_RT* DuplicateMEGAPPLINE(const tagMEGAPPLINE_RT* mppl) {
  return DuplicateRecord<tagMEGAPPLINE_RT, tagMEGAPLINE_RT, POINT>(mppl, false);
}

tagFMEGAPPLINE_RT* DuplicateFMEGAPPLINE(const tagFMEGAPPLINE_RT* mppl) {
  return DuplicateRecord<tagFMEGAPPLINE_RT, tagFMEGAPLINE_RT, tagFPOINT>(mppl, true);
}

// Unlike the record copies, this keeps lines of fewer than 2 points. The target is overwritten
// without being freed, so it must own nothing beforehand.
void DuplicateMEGAPLINE(tagMEGAPLINE_RT* target, const tagMEGAPLINE_RT* line) {
  // A negative count copies no points, though the target still takes the count as it is.
  const auto count = static_cast<size_t>(std::max(line->count, 0));
  *target = tagMEGAPLINE_RT{new POINT[count], new int32_t[count], line->count, line->flags};
  std::copy(line->points, line->points + count, target->points);
  std::copy(line->kinds, line->kinds + count, target->kinds);
}

tagFMEGAPPLINE_RT* MegaPPLineToFMegaPPLine(const tagMEGAPPLINE_RT* mppl) {
  return DuplicateRecord<tagFMEGAPPLINE_RT, tagFMEGAPLINE_RT, tagFPOINT>(mppl, true);
}

tagMEGAPPLINE_RT* FMegaPPLineToMegaPPLine(const tagFMEGAPPLINE_RT* mppl) {
  return DuplicateRecord<tagMEGAPPLINE_RT, tagMEGAPLINE_RT, POINT>(mppl, false);
}

tagFMEGAPPLINE_RT* CreateFMegaPPLineFromPoints(const POINT* points, int32_t count) {
  // The address of `count` serves as a list of one count.
  return FromPointCounts(points, &count, 1);
}

tagFMEGAPPLINE_RT* CreateFMegaPPLineFromFPoints(const tagFPOINT* points, int32_t count) {
  return FromPointCounts(points, &count, 1);
}

tagFMEGAPPLINE_RT* CreateFMegaPPLineFromPointCounts(const POINT* points, const int32_t* counts, int32_t lines) {
  return FromPointCounts(points, counts, lines);
}

tagFMEGAPPLINE_RT* CreateFMegaPPLineFromFPointCounts(const tagFPOINT* points, const int32_t* counts, int32_t lines) {
  return FromPointCounts(points, counts, lines);
}

int ComparePPLines(const tagMEGAPPLINE_RT* a, const tagMEGAPPLINE_RT* b, int tolerance) {
  return Compare(a, b, tolerance);
}

int ComparePPLines(const tagFMEGAPPLINE_RT* a, const tagFMEGAPPLINE_RT* b, float tolerance) {
  return Compare(a, b, tolerance);
}

int32_t GetMPPLinePointCount(const tagMEGAPPLINE_RT* mppl) {
  if (!mppl) return 0;
  int32_t total = 0;
  // Lines too short to be copied are included: 5, 1 and 3 points total 9, while a duplicate of
  // that record totals 8.
  for (int32_t i = 0; i < mppl->count; ++i) total += mppl->lines[i].count;
  return total;
}

