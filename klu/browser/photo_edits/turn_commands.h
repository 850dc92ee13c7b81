// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's two turn commands that ask first: turning the selected photos by their
// proportions, and writing an orientation flag into them without touching their pixels.
// Each shows its dialog unless a test gives the choice in its place.
#pragma once

#include <functional>

#include "kba/folder_items.h"
#include "klu/browser/photo_edits/file_transforms.h"
#include "klu/browser/plugins/per_file_loop.h"
#include "platform/ui/afx/afxwnd.h"

// The choice of a turn by proportions; false when the user cancelled.
using KluProportionsChoice = std::function<bool(bool* doLandscape, bool* rotateRight)>;
// The orientation flag to write; false when the user cancelled.
using KluOrientationChoice = std::function<bool(int* orientation)>;

// Asks which photos turn which way (the rotate-by-proportions dialog), then turns the
// selected photos of that shape as the other transforms do; square photos never turn.
void KluTransformSelectedByProportions(IKdaFolder* folder, const KluTransformOptions& options,
                                       IPerFileLoopPrompts& loop, CWnd* owner, const KluProportionsChoice& choose = {});

// Once the user agreed to change original files, asks for the orientation (the
// set-orientation dialog) and writes it into each selected photo, one progress step a file.
void KluSetOrientationOfSelection(IKdaFolder* folder, IPerFileLoopPrompts& loop, CWnd* owner,
                                  const KluOrientationChoice& choose = {});
