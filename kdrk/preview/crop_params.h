// SPDX-License-Identifier: GPL-3.0-or-later
// The crop tool's angle and crop rectangle as the photo's develop settings hold them: both
// count only while the geometry group is on and their settings are enabled.
#pragma once

#include "kdrk/preview/crop_state.h"
#include "kdrk/settings/param_lib.h"

namespace kdrk {

// The id of a change that concerns every setting.
constexpr UINT kParamAllChanged = 4095;

// After the photo turned: a centred crop becomes the largest one of its ratio inside the turned
// photo, another one is only shrunk into it (and not at all while a ratio is locked); then it
// takes the locked ratio.
void FitCropAfterTurn(CCropState& state);
// Takes the angle and crop from the settings (none: no angle, the whole photo).
void LoadCropFromParams(CCropState& state, CParamLib* params);
// Follows a change of the setting `id`. A new angle moves the crop with the photo, fits it
// into the turned photo and to the locked ratio, and writes both back (the angle with a
// change notification). True when the shown result must be made again.
bool FollowCropParamChange(CCropState& state, CParamLib* params, UINT id);

}  // namespace kdrk
