// SPDX-License-Identifier: GPL-3.0-or-later
// Moving objects removed from several aligned shots of one scene: every pixel is taken from the
// shot that agrees best there with the others, so that whatever crossed the scene is gone; on
// request each moving object is pasted back once per shot; rectangles chosen by hand are taken
// from the shot the user picks. The pass runs on the set's working images for the preview and on
// the photos reloaded at full size, one at a time, for the result.
#pragma once

#include <cstdint>
#include <vector>

#include "klu/wizards/align/wizard_image_set.h"

class CExtWizard;

// One rectangle taken by hand from a shot: inclusive bounds in working-image pixels counted from
// the top row, the shot's index in the set, and the feather value in force when it was made.
struct ManualRegion {
  int32_t left, top, right, bottom;
  int32_t shot;
  int32_t feather;
};

struct RemoveMovementOptions {
  int feather = 10;  // 0 to 100
  bool showEveryObject = false;
};

// The blur radius of a feather value: none for 0, 1.001 for 1, else (f - 1) 0.2 + 1 in single
// precision.
double FeatherRadius(int feather);

// How far shot i lies from the other shots at each pixel: the differences to every other shot j
// blended into the first with the weight 255 / (j + 1). A new grey image, or 0; shots whose
// working image differs in size from shot i's are left out.
HIMAGE MeanDifferenceMap(const CWizardImageSet& set, int index);

// The working record of one pass; every image it holds is its own and deleted with it.
struct RemoveMovementPass {
  HIMAGE output = 0;  // the composite being built
  HIMAGE best = 0;    // the smallest mean difference seen so far
  int feather = 0;

  RemoveMovementPass() = default;
  RemoveMovementPass(const RemoveMovementPass&) = delete;
  RemoveMovementPass& operator=(const RemoveMovementPass&) = delete;
  ~RemoveMovementPass();

  // The shot's image blended into the output where the best difference so far was at least 50
  // and the shot's map is lower there; the map's size is the working size, the image's the
  // output's.
  bool MergeBetterPixels(HIMAGE image, HIMAGE map);
  // The shot's image blended in where its working image differs from the snapshot (working size).
  bool PasteMovingParts(HIMAGE snapshot, HIMAGE working, HIMAGE image);
  // The region's rectangle of the source (the output's size) blended in through a mask made at
  // the given size, feathered by the region's own value.
  bool PasteRegion(const ManualRegion& region, HIMAGE source, int maskWidth, int maskHeight);
};

// A value that changes when any of the set's working images changes (their sizes and pixels), so
// that maps made from earlier images are not used again.
uint64_t WorkingImagesFingerprint(const CWizardImageSet& set);

// The preview (working images) or the final pass (full-size photos). The set's missing mean
// difference maps are made and kept in its records; when a fingerprint is given and the working
// images no longer match it, every kept map is made again and the fingerprint updated. The
// composite becomes the set's result. A final pass that cannot load a photo stops, keeps the
// set's result and answers false.
bool ComputeRemoveMovement(CWizardImageSet* set, const RemoveMovementOptions& options,
                           const std::vector<ManualRegion>& regions, bool final, CExtWizard* progress,
                           uint64_t* mapsFingerprint = nullptr);

// A region made by hand pasted at once into the set's result from its shot's working image,
// with a mask of the result's size; false when there is no result or the sizes differ.
bool PasteRegionIntoResult(CWizardImageSet* set, const ManualRegion& region);
