// SPDX-License-Identifier: GPL-3.0-or-later
// The working object of the automatic point matching between two 24-bit photos: image A is
// searched for matches, image B is the one whose points are detected or given. It holds the
// grey patches being compared, the list of point pairs and the search parameters, and gives the
// kernels: cutting grey patches, searching a photo for the best position of a patch (a sum of
// absolute differences corrected by a brightness offset) and detecting corner points. The
// matcher never owns an image: its owner keeps them alive while they are set.
//
// Grey value: (19234 G + 9798 R + 3736 B) >> 15. Coordinates: pixels, top-left origin, y down.
#pragma once

#include "kba/kim.h"
#include "klu/wizards/panorama/offset_votes.h"

// The best position of a patch search: the centre of the position in the searched photo, its
// score (lower is better) and the brightness offset (reference grey minus candidate grey).
struct MatchResult {
  float x, y;
  int score;
  int offset;
};

struct CornerPoint {
  float x, y;
  float response;
};

struct MatchedPair {
  float xA, yA, xB, yB;
};

class CPointMatcher {
 public:
  // The patches: the reference centred on the point being matched, then the neighbours centred
  // 10 pixels left of it, above it, right of it and below it; and one 8 x 8 patch.
  BYTE patches[5][100] = {};
  BYTE patch8[64] = {};
  BYTE patchN[50 * 50] = {};  // the n x n patch of the given-point and single-point searches
  MatchedPair pairs[100] = {};
  int pairCount = 0;
  HIMAGE imageA = 0, imageB = 0;
  HIMAGE workA = 0, workB = 0;
  HIMAGE projectedA = 0, projectedB = 0;
  int overlapPercent = 50;
  int tolerancePercent = 20;
  int focal35 = 0;
  int widthA = 0, heightA = 0, widthB = 0, heightB = 0;
  double angleLimit = 90.0;
  float shiftX = 0, shiftY = 0;
  double rotation = 0;

  // Set-up: the defaults (overlap 50 %, tolerance 20 %, angle limit 90 degrees, no images; the
  // pairs, focal length and projected copies stay), the images and their copies, the parameters.
  void Init();
  void SetImages(HIMAGE a, HIMAGE b, int clearPairs);
  void SetWorkImages(HIMAGE a, HIMAGE b);
  void SetProjectedImages(HIMAGE a, HIMAGE b);
  void SetParameters(int overlap, int tolerance, int focal, double angle);
  // pointsA and pointsB are (x, y) float pairs; at most 100 pairs are kept.
  void SetPointPairs(const float* pointsA, const float* pointsB, int count);
  // Copies the first min(n, pair count) pairs out (either array may be null) and answers that many.
  int GetPointPairs(float* pointsA, float* pointsB, int n) const;

  // Grey patches around the rounded point: 10 x 10 (columns cx - 5 .. cx + 4), 8 x 8
  // (cx - 4 .. cx + 3) or n x n in rows 50 bytes apart (n at most 50). A window that leaves the
  // photo gives a patch of 255s.
  void GrabPatch10(HIMAGE image, float x, float y, BYTE* patch) const;
  void GrabPatch8(HIMAGE image, float x, float y, BYTE* patch) const;
  void GrabPatchN(HIMAGE image, float x, float y, BYTE* buffer, int n) const;

  // Searches the inclusive ranges x0..x1, y0..y1 of the patch's top-left pixel (-1: x0 half the
  // width, x1 the width, y0 0, y1 the height) for the reference patch, with the neighbour
  // patches weighed in when useNeighbours; the caller's n x n patch (rows 50 bytes apart); or
  // the 8 x 8 patch. 1 with the result filled, 0 (result untouched) when nothing was found.
  int FindPatch10(HIMAGE image, int x0, int x1, int y0, int y1, MatchResult* result, int useNeighbours) const;
  int FindPatchN(HIMAGE image, int x0, int x1, int y0, int y1, const BYTE* buffer, int n, MatchResult* result) const;
  int FindPatch8(HIMAGE image, int x0, int x1, int y0, int y1, MatchResult* result) const;

  // Corners of the region (x0, y0, w, h; -1 for the photo's width or height) by a Harris-type
  // response: the strongest above the threshold, no two within 15 pixels in both x and y,
  // strongest first (answers how many were kept, up to 200, and writes up to n); or up to n
  // corners spread over the region, one candidate per 8 x 8 cell, no two within a city-block
  // distance of 10 (answers how many were written).
  int DetectCorners(HIMAGE image, int x0, int y0, int w, int h, float threshold, CornerPoint* corners, int n) const;
  int DetectSpreadCorners(HIMAGE image, int x0, int y0, int w, int h, CornerPoint* corners, int n) const;
  // The reference patch at the point and its four neighbours 10 pixels left, above, right and below.
  void GrabPatchAndNeighbours(HIMAGE image, float x, float y);

  // Automatic matching of B's corners in A: each fills the pair list with the matches that agree
  // with the offset most of them vote for and answers how many it stored (0: none agreed).
  // Side by side (B right of A) or stacked (B below A), with the overlap and the vertical (or
  // horizontal) tolerance in percent of B (-1: the matcher's tolerance) and the votes needed
  // (-1: 3).
  int MatchHorizontalOverlap(int overlap, int tolerance, int votesNeeded);
  int MatchVerticalOverlap(int overlap, int tolerance, int votesNeeded);
  // Small previews, 8 x 8 patches from three strips along B's left (vertical: top) edge.
  int MatchOverlapFast(int vertical);
  // Photos that overlap almost entirely, each third of B agreeing on its own; answers the pair count.
  int MatchThirds(int radiusX, int radiusY);
  // Exposures of one scene: corners spread over B's four quadrants, each searched +-radius around itself.
  int MatchQuadrants(int radius);
  // Given points of B, each searched with an n x n patch +-radius around its position predicted
  // by the rotation (degrees) and shift; every match is kept when four agree.
  int MatchGivenPoints(int radius, double shiftX, double shiftY, double degrees, int n, const POINT* points,
                       int count);

  // The shift and rotation (degrees) from B to A of the pair list, stored in the matcher and
  // handed out; 0 (estimate unchanged) with too few pairs. The first clamps the rotation to
  // +-largest and, when it exceeds the limit, moves every pair's B point onto the canvas of B
  // rotated by it and takes the shift from there (else the rotation is 0); the second takes the
  // shift after rotating B's points about B's centre, and accepts one pair when singlePair.
  int EstimateShiftAndRotation(double* shiftOutX, double* shiftOutY, double* degrees, double limit, double largest);
  int EstimateAlignment(double* shiftOutX, double* shiftOutY, double* degrees, int singlePair);

  // One point's partner: direction 1 takes the point in B and searches A, any other value the
  // reverse. Each answers 1 with the target written, 0 leaving it to the caller.
  // An n x n patch searched +-radius around the target's own position.
  int MatchPointN(int radius, int n, int direction, const float source[2], float target[2]);
  // In the expected overlap strip, or +-20 around the point moved by the given offset.
  int MatchPointInOverlap(const float source[2], float target[2], int direction, int offsetX, int offsetY);
  // Pulls a dropped point onto the best position of the source's patch within +-radius.
  int SnapPoint(const float source[2], float point[2], int direction, int radius);
  // +-radius (top-left positions) around the source point.
  int MatchPoint(const float source[2], float target[2], int direction, int radius);
  // Around the source point mapped by a known rotation (degrees) and shift, +-3 (+-6 with a pure
  // shift); with neither, +-radius around the source point itself.
  int MatchRotatedPoint(const float source[2], float target[2], int direction, int radius, double degrees,
                        double shiftX, double shiftY);

  // Pairs of two projected and placed neighbours, refined: corners in the middle of B's part of
  // the overlap are searched in A a few pixels around where the projections and the placement
  // put them, skipping corners on uncovered or disagreeing parts of the difference image (in
  // B's projected grid) and matches whose displacement or brightness stands out; up to 12
  // pairs spread evenly along the overlap are stored and counted. offsetX/Y: B's projected
  // photo relative to A's; placementX/Y: added to B's projected grid to reach A's; the shifts
  // and angles (degrees) are each photo's projection parameters; stacked: B below A.
  int MatchProjectedOverlap(double offsetX, double offsetY, int placementX, int placementY, double shiftA,
                            double angleB, double angleA, double shiftB, HIMAGE diff, int stacked);

 private:
  int MatchOverlap(bool vertical, int overlap, int tolerance, int votesNeeded);
  int AppendAgreeing(const sOffsetVotes& votes, int cluster, const MatchedPair* matches, int count, float toleranceX,
                     float toleranceY);
  double PairRotation() const;
};

// Where a point of B lies in A when B is rotated about (cx, cy) by the angle (degrees, clockwise
// on the screen) and then shifted; and back.
void RotateIntoA(double* x, double* y, double cx, double cy, double shiftX, double shiftY, double degrees);
void RotateBackFromA(double* x, double* y, double cx, double cy, double shiftX, double shiftY, double degrees);
