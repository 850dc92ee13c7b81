// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama/stitch_pipeline.h"

#include <algorithm>
#include <cmath>

#include "kba/kim.h"
#include "klu/wizards/panorama/cylindrical_projection.h"
#include "klu/wizards/panorama/overlap_analysis.h"
#include "klu/wizards/panorama/panorama_layout.h"
#include "klu/wizards/panorama/rounding.h"
#include "klu/wizards/panorama/stitch_steps.h"

namespace {

using panorama_rounding::RoundHalfAway;

// Drives the whole stitching run on state kept in the project: each photo's matched points, step,
// rotation and placement. The matcher is a shared tool that is loaded anew for each pair, so its
// pairs must be stored or evaluated before the next pair is set. Matching yields average steps,
// these feed the focal length search and the tilt, and the layout that follows gives the
// refinement its offsets. Because refined points can change the layout, the photos are laid out
// again before brightness and rendering.
constexpr int kMaxPairs = 12;
constexpr int kPairOverlap = 30;
constexpr int kRefineOverlap = 50;
constexpr int kCandidates = 15;
constexpr int kMaxFineSteps = 10;
constexpr int kNoMatchFocal = 50;

struct Attempt {
  int widthPercent, heightPercent, minimum;
};
// Tried from top to bottom until one yields two pairs; the first asks for a minimum of 4, the
// later ones for 3.
constexpr Attempt kAttempts[] = {{50, 20, 4}, {80, 20, 3}, {20, 20, 3}};

bool IsColumn(const CPanoramaData& project) { return project.layout == 2; }

void SetProgressRange(const StitchFeedback& feedback, int upper) {
  if (feedback.progress.setRange) feedback.progress.setRange(feedback.progress.data, upper);
}

void StepProgress(const StitchFeedback& feedback, int value) {
  if (feedback.progress.step) feedback.progress.step(feedback.progress.data, value);
}

void ShowStage(const StitchFeedback& feedback, UINT textId) {
  if (feedback.stage) feedback.stage(feedback.data, textId);
}

// Runs at the start of both matching passes; by the second one focal35 holds the value the search
// has settled on.
void PassOptions(const CPanoramaData& project, CPointMatcher* matcher) {
  matcher->SetParameters(project.overlapPercentX, project.overlapPercentY, project.focal35, project.maxRotation);
}

// Keeps up to 12 of the matcher's pairs as the matched points of photos i - 1 and i.
void StorePairs(CPanoramaData* project, int i, const CPointMatcher& matcher) {
  sPanoramaImage& a = project->images[i - 1];
  sPanoramaImage& b = project->images[i];
  const int count = std::min(matcher.pairCount, kMaxPairs);
  for (int k = 0; k < count; ++k) {
    // Index k ties the two lists together: entry k of a's nextPoints and entry k of b's prevPoints
    // are the same detail seen in both photos.
    const MatchedPair& pair = matcher.pairs[k];
    a.nextPoints[k][0] = pair.xA, a.nextPoints[k][1] = pair.yA;
    b.prevPoints[k][0] = pair.xB, b.prevPoints[k][1] = pair.yB;
  }
  // Both counts must stay equal, since later passes read the two lists with the previous photo's
  // count alone.
  a.nextPointCount = b.prevPointCount = count;
}

// Step and rotation of photo i against photo i - 1 from the matcher's pairs: the shift with no
// rotation allowed, the rotation limited to 90 degrees.
void EstimateStep(CPointMatcher* matcher, sPanoramaImage* image) {
  double sx = 0, sy = 0, degrees = 0;
  matcher->EstimateShiftAndRotation(&sx, &sy, &degrees, 0, 0);
  // Stored before the second estimate, which writes into sx and sy again; the step has to come
  // from the call without rotation.
  image->stepX = sx, image->stepY = sy;
  matcher->EstimateShiftAndRotation(&sx, &sy, &degrees, 0, 90.0);
  image->relRoll = degrees;
}

// Returns the count of the last attempt made, so a result below 2 means that every attempt failed.
int MatchNeighbours(CPointMatcher* matcher, bool column) {
  int stored = 0;
  for (const Attempt& attempt : kAttempts) {
    stored = column ? matcher->MatchVerticalOverlap(attempt.widthPercent, attempt.heightPercent, attempt.minimum)
                    : matcher->MatchHorizontalOverlap(attempt.widthPercent, attempt.heightPercent, attempt.minimum);
    if (stored >= 2) break;
  }
  return stored;
}

// Adds a pair's step and rotation to the sums: in a row only pairs stepping right count.
void AddToSums(const CPanoramaData& project, const sPanoramaImage& image, StepAverages* sums) {
  if (IsColumn(project)) {
    sums->step += image.stepY, sums->rotation += image.relRoll;
  } else if (image.stepX > 0) {
    sums->step += image.stepX, sums->rotation += image.relRoll;
  }
}

StepAverages Divided(StepAverages sums, int pairs) {
  // A project with one photo has n - 1 = 0 pairs; the check avoids dividing by zero and leaves
  // both averages at 0.
  if (pairs > 0) sums.step /= pairs, sums.rotation /= pairs;
  return sums;
}

// The middle photo's shift for a tilt that shows as the average rotation over the average step.
double TiltShift(const CPanoramaData& project, const StepAverages& averages, bool tilt) {
  // The check on the photo count also protects the access to images[1], whose preview size stands
  // for the whole row.
  if (!tilt || project.imageCount < 2) return 0;
  const sPanoramaImage& second = project.images[1];
  return RollToShift(second.previewWidth, second.previewHeight, project.focal35, averages.rotation, averages.step);
}

// Each trial overwrites the project's focal length and layout, and the error is measured on that
// fresh layout. Nothing is restored afterwards, so the caller has to store the focal length it
// chooses.
double TrialError(CPanoramaData* project, int focal, const StepAverages& averages, bool tilt) {
  project->focal35 = focal;
  LayOut(project, TiltShift(*project, averages, tilt), 0);
  return MeasureLayoutError(*project);
}

// Both ends are included: a side of 65000 pixels passes, 65001 or 0 does not.
bool InRange(SIZE size) {
  return size.cx >= 1 && size.cx <= kLargestPanorama && size.cy >= 1 && size.cy <= kLargestPanorama;
}

}  // namespace

StepAverages MatchPairs(CPanoramaData* project, CPointMatcher* matcher, const StitchFeedback& feedback) {
  const int n = project->imageCount;
  const bool column = IsColumn(*project);
  PassOptions(*project, matcher);
  SetProgressRange(feedback, n - 1);
  StepAverages sums;
  for (int i = 1; i < n; ++i) {
    if (feedback.step) feedback.step(feedback.data, i, n - 1);
    StepProgress(feedback, -1);
    sPanoramaImage& image = project->images[i];
    matcher->SetImages(project->images[i - 1].hPreview, image.hPreview, 1);
    matcher->overlapPercent = kPairOverlap;
    // Two pairs are the least accepted for storing points and estimating a step.
    if (MatchNeighbours(matcher, column) >= 2) {
      StorePairs(project, i, *matcher);
      EstimateStep(matcher, &image);
    } else {
      // A count of 0 marks the pair as unmatched and drops points from an earlier run;
      // AverageSteps and RefineMatches skip such pairs.
      project->images[i - 1].nextPointCount = image.prevPointCount = 0;
      const double fallback = project->overlapPercentX * 0.5;
      image.stepX = column ? 0 : fallback;
      image.stepY = column ? fallback : 0;
      image.relRoll = 0;
    }
    AddToSums(*project, image, &sums);
  }
  return Divided(sums, n - 1);
}

StepAverages AverageSteps(CPanoramaData* project, CPointMatcher* matcher) {
  const int n = project->imageCount;
  StepAverages sums;
  for (int i = 1; i < n; ++i) {
    const sPanoramaImage& previous = project->images[i - 1];
    sPanoramaImage& image = project->images[i];
    // An unmatched pair keeps the step and rotation it already has and adds nothing to the sums.
    if (previous.nextPointCount == 0) continue;
    matcher->SetImages(previous.hPreview, image.hPreview, 1);
    matcher->overlapPercent = kPairOverlap;
    // The points are handed over as one flat run of x, y, x, y, and must be set before
    // EstimateStep, which works on the matcher's current pairs.
    matcher->SetPointPairs(&previous.nextPoints[0][0], &image.prevPoints[0][0], previous.nextPointCount);
    EstimateStep(matcher, &image);
    AddToSums(*project, image, &sums);
  }
  return Divided(sums, n - 1);
}

int FindFocalLength(CPanoramaData* project, CPointMatcher* matcher, bool tilt, StepAverages* averages) {
  project->focal35 = 35;
  *averages = AverageSteps(project, matcher);
  // No usable step was found, for instance because no pair has stored points, so there is nothing
  // to compare layouts by.
  if (averages->step > -0.00001 && averages->step < 0.00001) return kNoMatchFocal;
  double candidates[kCandidates], errors[kCandidates];
  for (int k = 0; k < kCandidates; ++k) {
    // Each candidate is 1.2 times the one before: 15, 18, 21.6, 25.92 and so on up to about 192.6.
    // The trial uses the rounded value, so 21.6 is tried as 22.
    candidates[k] = 15 * std::pow(1.2, k);
    errors[k] = TrialError(project, RoundHalfAway(candidates[k]), *averages, tilt);
  }
  // On equal errors min_element gives the first, which is the shorter focal length.
  const int d = static_cast<int>(std::min_element(errors, errors + kCandidates) - errors);
  // The fine search spans both neighbours of the best candidate; at either end of the list the
  // missing neighbour is replaced by the best candidate itself.
  const int low = std::max(d - 1, 0), high = std::min(d + 1, kCandidates - 1);
  const int f = static_cast<int>(candidates[low]), g = static_cast<int>(candidates[high]);
  double best = errors[low];
  int answer = f;
  *averages = AverageSteps(project, matcher);
  // With 25.92 as best candidate, f = 21 and g = 31, so count is min(12, 10) = 10 and the trials
  // run 21, 22, 23, 25, 26, 27, 28, 30, 31, 32. The closest neighbours, 15 and 18, give a count of
  // 5, so the divisor count - 1 cannot become 0.
  const int count = std::min(g - f + 2, kMaxFineSteps);
  for (int i = 0; i < count; ++i) {
    const int value = RoundHalfAway(f + i * static_cast<double>(g - f + 1) / (count - 1));
    const double error = TrialError(project, value, *averages, tilt);
    // The strict comparison keeps the earlier, shorter value when two trials are equally good.
    if (error < best) best = error, answer = value;
  }
  *averages = AverageSteps(project, matcher);
  return answer;
}

void RefineMatches(CPanoramaData* project, CPointMatcher* matcher, const StitchFeedback& feedback) {
  const bool column = IsColumn(*project);
  // The overlaps below are compared on the projected copies, so these must first be rebuilt from
  // the current focal length and layout.
  ProjectAll(project);
  PassOptions(*project, matcher);
  matcher->overlapPercent = kRefineOverlap;
  if (!column) SetProgressRange(feedback, project->imageCount - 1);
  for (int i = 1; i < project->imageCount; ++i) {
    const sPanoramaImage& a = project->images[i - 1];
    const sPanoramaImage& b = project->images[i];
    if (a.nextPointCount == 0) continue;
    if (!column) StepProgress(feedback, -1);
    matcher->SetImages(a.hPreview, b.hPreview, 0);
    matcher->SetWorkImages(a.hWork, b.hWork);
    matcher->SetProjectedImages(a.hProjected, b.hProjected);
    const HIMAGE diff = column ? MakeDiffImageV(a.hProjected, b.hProjected, b.offsetX, b.offsetY, 0, 0)
                               : MakeDiffImageH(a.hProjected, b.hProjected, b.offsetX, b.offsetY, 0, 0);
    matcher->SetPointPairs(&a.nextPoints[0][0], &b.prevPoints[0][0], a.nextPointCount);
    const int stored = matcher->MatchProjectedOverlap(b.stepX, b.stepY, b.offsetX, b.offsetY, a.shift, b.roll, a.roll,
                                                      b.shift, diff, column ? 1 : 0);
    // The difference image belongs to this loop and is needed only for the call above; it is
    // released per pair, and may be 0.
    if (diff) KIMDeleteImage(diff);
    // Fewer than three refined pairs do not replace anything: the points from the first matching
    // stay in use.
    if (stored > 2) StorePairs(project, i, *matcher);
  }
}

int StitchPanorama(CPanoramaData* project, CPointMatcher* matcher, int reuseMatches, const StitchFeedback& feedback) {
  const bool column = IsColumn(*project);
  StepAverages averages;
  if (reuseMatches == 0) {
    ShowStage(feedback, kStitchMatchingText);
    averages = MatchPairs(project, matcher, feedback);
  } else {
    averages = AverageSteps(project, matcher);
  }
  double shift = project->centerShift, roll = project->centerRoll;
  if (reuseMatches == 0) {
    // A focal length of 0 or less means automatic. The search also renews averages, which the tilt
    // on the next line is computed from.
    if (project->focal35 <= 0) project->focal35 = FindFocalLength(project, matcher, !column, &averages);
    shift = column ? 0 : TiltShift(*project, averages, true);
    roll = 0;
    project->centerShift = shift;
    project->centerRoll = 0;
  }
  if (!column) {
    const double limit = project->GetFocalPixels();
    // The limit holds for a fresh shift and for a stored one: with a focal length of 1200 pixels,
    // a shift of 1500 becomes 1200. std::clamp needs a limit that is not negative.
    shift = std::clamp(shift, -limit, limit);
    project->centerShift = shift;
  }
  SIZE size = LayOut(project, shift, roll);
  // Leaves before the old result is freed, though the matches, focal length and centre values of
  // this run are already in the project.
  if (!InRange(size)) return 0;
  if (reuseMatches == 0) {
    if (!column) ShowStage(feedback, kStitchRefiningText);
    RefineMatches(project, matcher, feedback);
    // Refinement may have replaced matched points, so the layout and its size are computed and
    // checked once more.
    size = LayOut(project, shift, roll);
    if (!InRange(size)) return 0;
  }
  EqualizeBrightness(project);
  ShowStage(feedback, kStitchRenderingText);
  const HIMAGE panorama = Render(project, size.cx, size.cy, kRenderPreview, nullptr, 100, 24, feedback.progress);
  StepProgress(feedback, 0);
  // The old results are freed before the new one is set; in the opposite order the new panorama
  // would be freed with them.
  project->FreeResults();
  project->SetResult(panorama);
  return 1;
}
