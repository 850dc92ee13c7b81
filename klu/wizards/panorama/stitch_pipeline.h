// SPDX-License-Identifier: GPL-3.0-or-later
// The stitching run over a row or column of photos: neighbours matched on their previews, the
// focal length searched when it is automatic, the photos laid out from the middle, the matches
// refined on the projected copies, brightness equalised and the preview panorama rendered. A
// re-run starts from the stored matches and the stored shift and roll of the middle photo.
#pragma once

#include "klu/wizards/panorama/panorama_data.h"
#include "klu/wizards/panorama/panorama_render.h"
#include "klu/wizards/panorama/point_matcher.h"
#include "platform/win/types.h"

// Numbered texts of the run's stages.
constexpr UINT kStitchRenderingText = 30967;
constexpr UINT kStitchMatchingText = 30970;
constexpr UINT kStitchRefiningText = 30980;
constexpr UINT kStitchTooLargeText = 30981;
constexpr int kLargestPanorama = 65000;

// What the run shows while it works: a stage's text, the step counter after the matching
// text ("i/n"), and the progress bar. Any may be null.
struct StitchFeedback {
  void* data = nullptr;
  void (*stage)(void* data, UINT textId) = nullptr;
  void (*step)(void* data, int i, int n) = nullptr;
  RenderProgress progress;
};

struct StepAverages {
  double rotation = 0, step = 0;
};

// Matches every neighbour pair on the previews (side by side for a row, stacked for a column)
// and answers the average rotation and step over the pairs that matched.
StepAverages MatchPairs(CPanoramaData* project, CPointMatcher* matcher, const StitchFeedback& feedback);
// The same averages from the stored matches, re-estimating each pair's step and rotation.
StepAverages AverageSteps(CPanoramaData* project, CPointMatcher* matcher);
// The 35-mm focal length whose layout makes the matched points meet best; 50 when nothing
// matched. Leaves focal35 at the answer's last trial and averages at the last estimate.
int FindFocalLength(CPanoramaData* project, CPointMatcher* matcher, bool tilt, StepAverages* averages);
// Projects every photo and refines the stored matches on the projected overlaps.
void RefineMatches(CPanoramaData* project, CPointMatcher* matcher, const StitchFeedback& feedback);

// The run: 1 with the preview panorama stored as hResult (0 there when the rendering failed),
// 0 when the panorama would lie outside 1..65000 pixels either way (the earlier result kept).
int StitchPanorama(CPanoramaData* project, CPointMatcher* matcher, int reuseMatches, const StitchFeedback& feedback);
