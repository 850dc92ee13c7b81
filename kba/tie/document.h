// SPDX-License-Identifier: GPL-3.0-or-later
// The document (kba/tie_document.h) with the engine's classes it works with: it owns the
// background and floating layers, the selection mask, the blended buffers with their blender
// and the zoomed display image with its zoomer, creates them lazily once it has a size, a type
// and a zoom size, and runs the update pipeline that re-blends and re-zooms what changed.
#pragma once

#include "kba/tie/brush_drawer.h"
#include "kba/tie/brush_tool_layer.h"
#include "kba/tie/buffer_types.h"
#include "kba/tie/color.h"
#include "kba/tie/document_blender.h"
#include "kba/tie/fill_layers.h"
#include "kba/tie/floating_image_layer.h"
#include "kba/tie/floating_text_layer.h"
#include "kba/tie/gradual_filter_layer.h"
#include "kba/tie/geometry.h"
#include "kba/tie/image.h"
#include "kba/tie/layers.h"
#include "kba/tie/linear_buffer.h"
#include "kba/tie/temporary_layer.h"
#include "kba/tie/zoomer.h"
#include "kba/tie_document.h"
