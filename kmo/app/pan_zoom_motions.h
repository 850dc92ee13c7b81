// SPDX-License-Identifier: GPL-3.0-or-later
// The motions the pan-and-zoom settings give the selected pictures of the images page: a
// ready-made motion computed for each picture's size, fit and the frame, or the rectangles
// drawn in the pan-and-zoom editor as every selected picture's own.
#pragma once

#include <vector>

#include "kmo/app/pan_zoom_editor.h"
#include "kmo/engine/project_record.h"

// Each picture takes the motion `mode` and its rectangles for it; the custom mode keeps the
// rectangles each picture has.
void ApplyPanZoomMode(int mode, const std::vector<SKmoImageFile*>& selected, int frameWidth, int frameHeight);
// Each picture takes the custom mode with the editor's begin and end rectangles.
void StoreCustomPanZoom(const CKmoCustomPanAndZoomEditor& editor, const std::vector<SKmoImageFile*>& selected);
