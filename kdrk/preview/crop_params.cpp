// SPDX-License-Identifier: GPL-3.0-or-later
// The crop tool's angle and crop rectangle as the photo's develop settings hold them.
#include "kdrk/preview/crop_params.h"

#include <cmath>

namespace kdrk {
namespace {

// Carries the angle and crop from the develop settings into CCropState, both at once on loading
// and by setting id on a change. Missing settings, a switched-off group or a disabled setting read
// as angle 0 and the whole photo. A new angle also reshapes the crop and is written back, so on a
// change of everything the angle is followed before the crop is read.
bool GroupOn(CParamLib* params) { return params && static_cast<int>(params->GetValue(kParamGroupTransform)) != 0; }

float StoredAngle(CParamLib* params) {
  return GroupOn(params) && params->IsParamEnabled(kParamRotate) ? params->GetValue(kParamRotate) : 0;
}

CropRect StoredCrop(CParamLib* params) {
  const void* block = GroupOn(params) ? params->GetBlock(kParamCropRect) : nullptr;
  return block ? *static_cast<const CropRect*>(block) : CropRect{0, 0, 1, 1};
}

bool SameCrop(const CropRect& a, const CropRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool FollowAngle(CCropState& state, CParamLib* params) {
  const float angle = StoredAngle(params);
  if (std::fabs(angle - state.angle) <= 1e-6f) return false;
  const float old = state.angle;
  state.SetAngle(angle);
  state.RecentreAfterRotation(old, state.angle, state.crop);
  FitCropAfterTurn(state);
  if (params) {
    // The crop is stored first, so that whoever acts on the angle's notification finds the fitted
    // crop already there.
    params->SetBlock(kParamCropRect, &state.crop, 0);
    params->SetFloat(kParamRotate, state.angle, 1);
  }
  return true;
}

bool FollowCrop(CCropState& state, CParamLib* params) {
  if (!params || !params->IsParamEnabled(kParamCropRect)) {
    state.crop = {0, 0, 1, 1};
    return false;
  }
  const CropRect crop = StoredCrop(params);
  const bool changed = !SameCrop(crop, state.crop);
  state.crop = crop;
  return changed;
}

}  // namespace

void FitCropAfterTurn(CCropState& state) {
  // FitCropIntoRotatedImage can only shrink, so a centred crop is opened to the whole photo first;
  // otherwise it could not grow again when the photo is turned back.
  if (IsCropCentred(state.crop)) {
    state.crop = {0, 0, 1, 1};
    state.FitCropIntoRotatedImage();
  } else if (state.aspect_lock == 0) {
    state.FitCropIntoRotatedImage();
  }
  state.FitCropToAspect();
}

void LoadCropFromParams(CCropState& state, CParamLib* params) {
  state.SetAngle(StoredAngle(params));
  state.crop = params && params->IsParamEnabled(kParamCropRect) ? StoredCrop(params) : CropRect{0, 0, 1, 1};
}

bool FollowCropParamChange(CCropState& state, CParamLib* params, UINT id) {
  bool restart = false;
  if (id == kParamRotate || id == kParamAllChanged) restart = FollowAngle(state, params);
  // FollowCrop stands first in the || so that it still runs when the angle has already asked for a
  // restart.
  if (id == kParamCropRect || id == kParamAllChanged) restart = FollowCrop(state, params) || restart;
  return restart;
}

}  // namespace kdrk
