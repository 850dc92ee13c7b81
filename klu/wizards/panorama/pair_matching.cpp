// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic matching of two photos: corners of B are searched in A where the overlap is
// expected, every match votes for the offset between the photos, and the matches that agree
// with the winning offset become the pair list.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "klu/wizards/panorama/point_matcher.h"
#include "platform/win/mul_div.h"

namespace {

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3.
int Round(float v) { return static_cast<int>(std::lround(v)); }

// A best of -1 means that no cluster has won yet; MostVotes and MatchThirds test for it before
// they index with it. The braces zero the remaining fields.
sOffsetVotes NewVotes(int toleranceX, int toleranceY, int votesNeeded) {
  sOffsetVotes votes{};
  votes.best = -1;
  votes.toleranceX = toleranceX, votes.toleranceY = toleranceY, votes.votesNeeded = votesNeeded;
  return votes;
}

// The next lower corner threshold, in single precision as the schedules step it.
float Lower(float threshold) { return threshold / 10.0f; }

// A region's corners, detected again with the threshold lowered while fewer than `wanted` were
// found and the lowered threshold stays above the floor; the threshold carries on to the caller.
int DetectWithSchedule(const CPointMatcher& matcher, HIMAGE image, const RECT& region, float* threshold,
                       double floor, int wanted, CornerPoint* corners, int n) {
  // A region too small to hold anything leaves here before the threshold is touched, so the next
  // region starts where the last one stopped.
  const int w = region.right - region.left, h = region.bottom - region.top;
  if (w <= 0 || h <= 0) return 0;
  int found = 0;
  do {
    // A pass replaces the count of the pass before, it doesn't add to it. The cap at n keeps
    // callers from reading past their corner array.
    found = std::min(matcher.DetectCorners(image, region.left, region.top, w, h, *threshold, corners, n), n);
    *threshold = Lower(*threshold);
  } while (found < wanted && static_cast<double>(*threshold) > floor);
  // The threshold has been divided once more even after a pass that found enough. If 100 sufficed,
  // a caller that keeps the variable starts its next region at 10; one already at or below the
  // floor gets a single pass.
  return found;
}

RECT Region(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

// Votes for the offset of a match of B's point (x, y) and records the match; answers
// VoteForOffset's success, and the cluster's offset in *dx, *dy when asked.
int VoteAndRecord(sOffsetVotes* votes, const MatchResult& found, float x, float y, std::vector<MatchedPair>* matches,
                  size_t most, float* clusterX = nullptr, float* clusterY = nullptr) {
  // The offset is A's position minus B's, the same sense in which AppendAgreeing compares it
  // later. Both variables go in by address, and what VoteForOffset leaves in them is what the
  // caller receives as the cluster's offset.
  float dx = found.x - x, dy = found.y - y;
  const int agreed = VoteForOffset(votes, &dx, &dy, found.score, found.offset);
  // The match is recorded whether or not its vote reached agreement, since an early match may
  // belong to the cluster that wins later. Past `most` a match still votes but can't become a
  // pair.
  if (matches->size() < most) matches->push_back({found.x, found.y, x, y});
  if (clusterX) *clusterX = dx, *clusterY = dy;
  return agreed;
}

// Without a winner the answer is 0, which also avoids reading votes[-1].
int MostVotes(const sOffsetVotes& votes) { return votes.best < 0 ? 0 : votes.votes[votes.best]; }

}  // namespace

// Fills the member patches with the one at the point and those ten pixels left, above, right and
// below, in that order. FindPatch10 takes no patch argument, so callers run this for a corner
// before they search for it.
void CPointMatcher::GrabPatchAndNeighbours(HIMAGE image, float x, float y) {
  GrabPatch10(image, x, y, patches[0]);
  GrabPatch10(image, x - 10, y, patches[1]);
  GrabPatch10(image, x, y - 10, patches[2]);
  GrabPatch10(image, x + 10, y, patches[3]);
  GrabPatch10(image, x, y + 10, patches[4]);
}

// Adds to the pairs already listed and answers the number added by this call, not the total, so
// the caller has to reset pairCount first. MatchThirds relies on this to gather three groups. The
// limits are inclusive: with a cluster at 200 and a tolerance of 8, an offset of 208 is kept and
// 209 is dropped.
int CPointMatcher::AppendAgreeing(const sOffsetVotes& votes, int cluster, const MatchedPair* matches, int count,
                                  float toleranceX, float toleranceY) {
  int appended = 0;
  for (int i = 0; i < count && pairCount < 100; ++i) {
    const MatchedPair& m = matches[i];
    if (std::fabs(m.xA - m.xB - votes.x[cluster]) > toleranceX ||
        std::fabs(m.yA - m.yB - votes.y[cluster]) > toleranceY)
      continue;
    pairs[pairCount++] = m;
    ++appended;
  }
  return appended;
}

int CPointMatcher::MatchHorizontalOverlap(int overlap, int tolerance, int votesNeeded) {
  return MatchOverlap(false, overlap, tolerance, votesNeeded);
}

int CPointMatcher::MatchVerticalOverlap(int overlap, int tolerance, int votesNeeded) {
  return MatchOverlap(true, overlap, tolerance, votesNeeded);
}

// Written along the overlap (x side by side, y stacked) and across it; `vertical` swaps the axes
// wherever a region, a point or a search rectangle meets the photos.
int CPointMatcher::MatchOverlap(bool vertical, int overlap, int tolerance, int votesNeeded) {
  pairCount = 0;
  if (tolerance == -1) tolerance = tolerancePercent;
  if (votesNeeded == -1) votesNeeded = 3;
  sOffsetVotes votes = NewVotes(8, 8, votesNeeded);
  const int alongB = vertical ? heightB : widthB, acrossB = vertical ? widthB : heightB;
  const int alongA = vertical ? heightA : widthA;
  // For photos 600 by 400 side by side, an overlap of 30 and a tolerance of 10 give a strip of 180
  // and a spread of 40.
  const int strip = MulDiv(alongB, overlap, 100), spread = MulDiv(acrossB, tolerance, 100);
  // The regions cover about two thirds of the strip's depth, nearest B's leading edge. With a
  // strip of 180 and a height of 400 each is (120 - 20) / 2 = 50 deep and (400 - 60) / 3 = 113
  // across. A strip of 32 or less leaves no depth, so no corners are found.
  const int regionAlong = (MulDiv(strip, 2, 3) - 20) / 2, regionAcross = (acrossB - 60) / 3;
  CornerPoint corners[6][5];
  int found[6] = {};
  float threshold = 100;
  for (int k = 0; k < 6; ++k) {
    // Two regions along by three across: k = 3 starts at 10 + 50 = 60 along and 30 + 113 = 143
    // across in the example above.
    const int along = 10 + (k % 2) * regionAlong, across = 30 + (k / 2) * regionAcross;
    const RECT region = vertical ? Region(across, along, regionAcross, regionAlong)
                                 : Region(along, across, regionAlong, regionAcross);
    found[k] = DetectWithSchedule(*this, imageB, region, &threshold, 0.001, 3, corners[k], 5);
  }
  std::vector<MatchedPair> matches;
  bool consensus = false;
  int consensusX = 0, consensusY = 0;
  // Ranks form the outer loop, so each region offers its first corner before one offers its
  // second, and early votes come from the whole strip.
  for (int rank = 0; rank < 5; ++rank) {
    for (int k = 0; k < 6; ++k) {
      if (found[k] <= rank) continue;
      const float x = corners[k][rank].x, y = corners[k][rank].y;
      GrabPatchAndNeighbours(imageB, x, y);
      RECT search;
      // Once an offset is agreed, the search shrinks to 80 by 80 pixels around the predicted
      // place. An offset of (420, 3) and a corner at (50, 200) give 430..510 by 163..243.
      if (consensus) {
        search = {consensusX + Round(x) - 40, Round(y) + consensusY - 40, consensusX + Round(x) + 40,
                  Round(y) + consensusY + 40};
      } else {
        // Before that, the far strip of A is searched at the corner's own position across, give or
        // take the spread: columns 420..600 for an A 600 wide and a strip of 180.
        const int a = Round(vertical ? x : y);
        search = vertical ? RECT{a - spread, alongA - strip, a + spread, alongA}
                          : RECT{alongA - strip, a - spread, alongA, a + spread};
      }
      MatchResult result{};
      if (!FindPatch10(imageA, search.left, search.right, search.top, search.bottom, &result, 1)) continue;
      float dx = 0, dy = 0;
      // The vote is cast before consensus is tested, so later matches still count while the first
      // agreed offset stays fixed for the searches. Truncating it loses less than a pixel, little
      // against the margin of 40.
      if (VoteAndRecord(&votes, result, x, y, &matches, 30, &dx, &dy) && !consensus) {
        consensus = true;
        consensusX = static_cast<int>(dx), consensusY = static_cast<int>(dy);
      }
    }
  }
  if (MostVotes(votes) < votesNeeded) return 0;
  return AppendAgreeing(votes, votes.best, matches.data(), static_cast<int>(matches.size()), 8, 8);
}

int CPointMatcher::MatchOverlapFast(int vertical) {
  pairCount = 0;
  sOffsetVotes votes = NewVotes(3, 2, 2);
  const int spread = MulDiv(heightB, 15, 100);
  const int gap = 20 * (vertical ? heightB : widthB) / 100;
  // The strips adjoin and grow thicker away from the edge: 8..24, 24..44 and 44..78.
  const int thickness[3] = {16, 20, 34}, start[3] = {8, 24, 44};
  std::vector<MatchedPair> matches;
  for (int s = 0; s < 3; ++s) {
    const RECT region = vertical ? Region(8, start[s], widthB - 16, thickness[s])
                                 : Region(start[s], 8, thickness[s], heightB - 16);
    // Each strip starts again at 100, unlike MatchOverlap, where the lowered threshold carries
    // over.
    float threshold = 100;
    CornerPoint corners[4];
    const int found = DetectWithSchedule(*this, imageB, region, &threshold, 0.00001, 4, corners, 4);
    for (int i = 0; i < found; ++i) {
      const float x = corners[i].x, y = corners[i].y;
      GrabPatch8(imageB, x, y, patch8);
      const RECT search = vertical ? RECT{Round(x) - spread, Round(y) + gap, Round(x) + spread, heightA - 8}
                                   : RECT{Round(x) + gap, Round(y) - spread, widthA - 8, Round(y) + spread};
      MatchResult result{};
      if (FindPatch8(imageA, search.left, search.right, search.top, search.bottom, &result))
        VoteAndRecord(&votes, result, x, y, &matches, 12);
    }
  }
  if (matches.empty()) return 0;
  // The cluster is picked here by vote count, without votes.best. On a tie the later one wins:
  // votes of 2, 3 and 3 choose the third.
  int chosen = 0;
  for (int i = 1; i < votes.count; ++i)
    if (votes.votes[i] >= votes.votes[chosen]) chosen = i;
  if (votes.votes[chosen] < 2) return 0;
  return AppendAgreeing(votes, chosen, matches.data(), static_cast<int>(matches.size()), 3, 2);
}

int CPointMatcher::MatchThirds(int radiusX, int radiusY) {
  pairCount = 0;
  for (int third = 0; third < 3; ++third) {
    // Each third votes on its own and a single vote is enough, so the thirds may settle on
    // different offsets.
    sOffsetVotes votes = NewVotes(10, 5, 1);
    const RECT region = Region(third * widthB / 3 + 10, 10, widthB / 3 - 20, heightB - 20);
    float threshold = 1000;
    CornerPoint corners[4];
    const int found = DetectWithSchedule(*this, imageB, region, &threshold, 0.0001, 3, corners, 4);
    std::vector<MatchedPair> matches;
    for (int i = 0; i < found; ++i) {
      const float x = corners[i].x, y = corners[i].y;
      GrabPatchAndNeighbours(imageB, x, y);
      MatchResult result{};
      if (!FindPatch10(imageA, Round(x) - radiusX, Round(x) + radiusX, Round(y) - radiusY, Round(y) + radiusY, &result,
                       1))
        continue;
      VoteAndRecord(&votes, result, x, y, &matches, 4);
    }
    if (votes.best >= 0) AppendAgreeing(votes, votes.best, matches.data(), static_cast<int>(matches.size()), 10, 5);
  }
  return pairCount;
}

int CPointMatcher::MatchQuadrants(int radius) {
  pairCount = 0;
  sOffsetVotes votes = NewVotes(3, 3, 4);
  // A border of 20 pixels stays free on every side; a photo of 40 pixels or less in either
  // direction leaves all counts at 0.
  const int w = (widthB - 40) / 2, h = (heightB - 40) / 2;
  CornerPoint corners[4][10];
  int found[4] = {};
  for (int k = 0; k < 4; ++k)
    if (w > 0 && h > 0)
      found[k] = DetectSpreadCorners(imageB, 20 + (k % 2) * w, 20 + (k / 2) * h, w, h, corners[k], 10);
  std::vector<MatchedPair> matches;
  for (int rank = 0; rank < 10; ++rank) {
    for (int k = 0; k < 4; ++k) {
      if (found[k] <= rank) continue;
      const float x = corners[k][rank].x, y = corners[k][rank].y;
      GrabPatchAndNeighbours(imageB, x, y);
      MatchResult result{};
      if (FindPatch10(imageA, Round(x) - 5 - radius, Round(x) - 5 + radius, Round(y) - 5 - radius,
                      Round(y) - 5 + radius, &result, 1))
        VoteAndRecord(&votes, result, x, y, &matches, 40);
    }
  }
  if (MostVotes(votes) < 4) return 0;
  return AppendAgreeing(votes, votes.best, matches.data(), static_cast<int>(matches.size()), 3, 3);
}

int CPointMatcher::MatchGivenPoints(int radius, double shiftX, double shiftY, double degrees, int n,
                                    const POINT* points, int count) {
  pairCount = 0;
  // Refused sizes return after pairCount was cleared, so no pairs of an earlier run remain.
  if (n <= 0 || n > 50) return 0;
  sOffsetVotes votes = NewVotes(3, 3, 4);
  std::vector<MatchedPair> matches;
  for (int i = 0; i < count; ++i) {
    const float x = static_cast<float>(points[i].x), y = static_cast<float>(points[i].y);
    GrabPatchN(imageB, x, y, patchN, n);
    double px = x, py = y;
    RotateIntoA(&px, &py, widthB * 0.5, heightB * 0.5, shiftX, shiftY, degrees);
    const int left = static_cast<int>(std::lround(px)) - n / 2, top = static_cast<int>(std::lround(py)) - n / 2;
    MatchResult result{};
    if (!FindPatchN(imageA, left - radius, left + radius, top - radius, top + radius, patchN, n, &result)) continue;
    // The vote is on the distance from the predicted position, not on the plain offset. Under a
    // rotation the plain offset varies across the photo and would scatter the votes; the remainder
    // stays comparable from point to point.
    float dx = static_cast<float>(result.x - px), dy = static_cast<float>(result.y - py);
    VoteForOffset(&votes, &dx, &dy, result.score, result.offset);
    if (matches.size() < 100) matches.push_back({result.x, result.y, x, y});
  }
  if (MostVotes(votes) < 4) return 0;
  // With four votes agreed, every recorded match becomes a pair, including those outside the
  // winning cluster. The cap of 100 above bounds this loop.
  for (const MatchedPair& m : matches) pairs[pairCount++] = m;
  return pairCount;
}
