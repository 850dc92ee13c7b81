// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama/seam_building.h"

#include <algorithm>
#include <cmath>

#include "kba/kim_image_ref.h"
#include "klu/wizards/panorama/overlap_analysis.h"
#include "klu/wizards/panorama/seam_search.h"

namespace {

// Marks a channel whose correction was not measured; one such channel is enough for Known to
// reject the record. FillUnknownShifts has to replace these values before SmoothSeamShifts runs,
// or 1000 would be averaged into neighbouring points as if it were a colour.
constexpr int16_t kUnknown = 1000;

bool Known(const SeamPoint& p) { return p.red != kUnknown && p.green != kUnknown && p.blue != kUnknown; }

void SetShifts(SeamPoint* p, int red, int green, int blue) {
  p->red = static_cast<int16_t>(red), p->green = static_cast<int16_t>(green), p->blue = static_cast<int16_t>(blue);
}

// The routines of one layout, written for photos side by side; stacked photos pass the V forms
// and read "row" as "column".
struct LayoutRoutines {
  // Decides which coordinate runs along the line: x when true, y when false.
  bool stacked;
  // The pointer types are taken from the H forms, so each V form must keep exactly the same
  // signature to fit in kColumn.
  decltype(&FindSeamEndsH) findEnds;
  decltype(&MakeDiffImageH) makeDiff;
  decltype(&GetMeanColorDiffH) meanColorDiff;
  decltype(&FindSeamH) findSeam;
  decltype(&GetLocalColorShiftH) localShift;
};

const LayoutRoutines kRow{false, FindSeamEndsH, MakeDiffImageH, GetMeanColorDiffH, FindSeamH, GetLocalColorShiftH};
const LayoutRoutines kColumn{true, FindSeamEndsV, MakeDiffImageV, GetMeanColorDiffV, FindSeamV, GetLocalColorShiftV};

// A record at (along the line, across it), in x, y for the layout.
SeamPoint Record(const LayoutRoutines& r, int along, int across) {
  SeamPoint p{};
  p.x = static_cast<int16_t>(r.stacked ? along : across);
  p.y = static_cast<int16_t>(r.stacked ? across : along);
  // Starting as unknown lets FillUnknownShifts tell a record that was never measured from one
  // measured as 0.
  SetShifts(&p, kUnknown, kUnknown, kUnknown);
  return p;
}

// The cut line through the overlap of the pair, in overlap coordinates; empty without a
// difference image.
std::vector<POINT> CutLine(const LayoutRoutines& r, HIMAGE left, HIMAGE right, int ox, int oy, const POINT& start,
                           const POINT& end) {
  // The first difference image is built without a luma correction; its statistics feed the
  // measurement of the mean colour difference, and the luma found there goes into the second
  // makeDiff call on the same image, before the search.
  KimImageRef diff(r.makeDiff(left, right, ox, oy, 0, 0));
  if (!diff.Get()) return {};
  int mean = 0, max = 0, red = 0, green = 0, blue = 0, luma = 0;
  GetDiffImageStats(diff.Get(), &mean, &max);
  r.meanColorDiff(left, right, ox, oy, diff.Get(), max, mean, &red, &green, &blue, &luma);
  r.makeDiff(left, right, ox, oy, diff.Get(), luma);
  // Both ends count: rows 10 to 14 give 5 points. findSeam is not told the size of the array, so
  // it must be this long.
  const int length = (r.stacked ? end.x - start.x : end.y - start.y) + 1;
  if (length <= 0) return {};
  std::vector<POINT> path(static_cast<size_t>(length));
  // A failed search answers 0, which shrinks the path to empty.
  path.resize(static_cast<size_t>(r.findSeam(diff.Get(), &start, &end, path.data())));
  return path;
}

// Records without a known correction take the nearest known one before the first and after the
// last known record; any left unknown get 0.
void FillUnknownShifts(std::vector<SeamPoint>& line) {
  const auto first = std::find_if(line.begin(), line.end(), Known);
  if (first == line.end()) {
    for (SeamPoint& p : line) SetShifts(&p, 0, 0, 0);
    return;
  }
  const auto last = std::find_if(line.rbegin(), line.rend(), Known);
  // With u for unknown, the reds u, u, 5, u, 7, u become 5, 5, 5, u, 7, 7 after these two loops,
  // and the inner u then turns into 0.
  for (auto p = line.begin(); p != first; ++p) SetShifts(&*p, first->red, first->green, first->blue);
  for (auto p = line.rbegin(); p != last; ++p) SetShifts(&*p, last->red, last->green, last->blue);
  for (SeamPoint& p : line)
    if (!Known(p)) SetShifts(&p, 0, 0, 0);
}

// The scaled coordinate has to fit in 16 bits, so the scale is bounded by the size of the photo.
int16_t Scaled(int v, double scale) { return static_cast<int16_t>(std::lround(v * scale)); }

std::vector<SeamPoint> BuildSeam(const LayoutRoutines& r, const sPanoramaImage* images, int count, int index, int side,
                                 double scale) {
  // Side 0 pairs the photo with index - 1, side 1 with index + 1. The outer side of the first or
  // last photo has no partner and gives an empty line.
  const int leftIndex = side == 0 ? index - 1 : index;
  if (leftIndex < 0 || leftIndex + 1 >= count) return {};
  const sPanoramaImage& left = images[leftIndex];
  const sPanoramaImage& right = images[leftIndex + 1];
  const int ox = right.offsetX, oy = right.offsetY;
  POINT start{}, end{}, firstCovered{}, lastCovered{};
  int overlapWidth = 0, overlapHeight = 0, meanSpan = 0, leftFirst = 0, rightFirst = 0;
  if (!r.findEnds(left.hProjected, right.hProjected, ox, oy, &start, &end, &firstCovered, &lastCovered, &overlapWidth,
                  &overlapHeight, &meanSpan, &leftFirst, &rightFirst))
    return {};
  // Side 1 moves the line into the left (upper) photo: across by the neighbour's offset.
  const int acrossShift = side == 1 ? (r.stacked ? oy : ox) : 0;
  // Path points count rows from the top of the overlap; adding this turns them into rows of the
  // photo the line belongs to.
  const int firstRow = side == 1 ? leftFirst : rightFirst;
  const HIMAGE own = images[index].hProjected;
  const int lastRow = (r.stacked ? KIMWidth(own) : KIMHeight(own)) - 1;
  std::vector<SeamPoint> line;
  // When the overlap starts below the photo's first row, the line is extended straight up to row
  // 0. Its correction stays unknown until FillUnknownShifts copies the first measured one.
  if (firstRow >= 1) line.push_back(Record(r, 0, (r.stacked ? start.y : start.x) + acrossShift));
  for (const POINT& p : CutLine(r, left.hProjected, right.hProjected, ox, oy, start, end)) {
    SeamPoint record = Record(r, (r.stacked ? p.x : p.y) + firstRow, (r.stacked ? p.y : p.x) + acrossShift);
    int red = 0, green = 0, blue = 0;
    if (r.localShift(left.hProjected, right.hProjected, ox, oy, p.x, p.y, 30, left.lumaShift[0], right.lumaShift[0],
                     &red, &green, &blue)) {
      // The two sides split the difference without losing a unit to integer division: for red 7,
      // side 1 gets 3 and side 0 gets 3 - 7 = -4, which are still 7 apart.
      if (side == 1)
        SetShifts(&record, red / 2, green / 2, blue / 2);
      else
        SetShifts(&record, red / 2 - red, green / 2 - green, blue / 2 - blue);
    } else if (!line.empty()) {
      // A point that cannot be measured repeats the one before it, which may itself still be
      // unknown.
      SetShifts(&record, line.back().red, line.back().green, line.back().blue);
    }
    line.push_back(record);
  }
  // If only the row 0 record exists because the search found no path, the code goes on and yields
  // a straight line with zero corrections.
  if (line.empty()) return line;
  const SeamPoint& tail = line.back();
  // Extends the line straight to the photo's last row. The new record is built from tail before
  // push_back can reallocate the vector; tail must not be used afterwards.
  if ((r.stacked ? tail.x : tail.y) < lastRow) line.push_back(Record(r, lastRow, r.stacked ? tail.y : tail.x));
  FillUnknownShifts(line);
  // Smoothing comes after the filling, so that it sees no unknown markers.
  SmoothSeamShifts(line.data(), static_cast<int>(line.size()), 8);
  for (SeamPoint& p : line) p.x = Scaled(p.x, scale), p.y = Scaled(p.y, scale);
  return line;
}

// Dividing as double matters for negative sums: -5 over 3 points gives -2, where integer division
// would give -1.
int RoundedMean(int sum, int n) { return static_cast<int>(std::lround(static_cast<double>(sum) / n)); }

}  // namespace

std::vector<SeamPoint> BuildSeamH(const sPanoramaImage* images, int count, int index, int side, double scale) {
  return BuildSeam(kRow, images, count, index, side, scale);
}

std::vector<SeamPoint> BuildSeamV(const sPanoramaImage* images, int count, int index, int side, double scale) {
  return BuildSeam(kColumn, images, count, index, side, scale);
}

void SmoothSeamShifts(SeamPoint* line, int count, int halfWidth) {
  if (count < 3 || halfWidth < 1) return;
  // Sums read line while results go into this copy, so no mean is built on an already smoothed
  // neighbour. Only the corrections change; the coordinates stay.
  std::vector<SeamPoint> smoothed(line, line + count);
  for (int c = 1; c < count - 1; ++c) {
    // With 20 points and halfWidth 8, point 2 reaches 2 each way and averages points 0 to 4.
    const int reach = std::min({c, count - 1 - c, halfWidth});
    int red = 0, green = 0, blue = 0;
    for (int k = c - reach; k <= c + reach; ++k) red += line[k].red, green += line[k].green, blue += line[k].blue;
    const int n = 2 * reach + 1;
    SetShifts(&smoothed[c], RoundedMean(red, n), RoundedMean(green, n), RoundedMean(blue, n));
  }
  std::copy(smoothed.begin() + 1, smoothed.end() - 1, line + 1);
}
