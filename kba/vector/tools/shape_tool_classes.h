// SPDX-License-Identifier: GPL-3.0-or-later
// The shape tools that edit rectangles, ellipses, stars, curves, bitmaps and blends in place,
// creatable by the tool class ids their objects name.
#pragma once

#include "platform/com/unknown.h"

// Makes the tools creatable by their class ids (or not again).
void KvdRegisterShapeToolClasses(bool registered);

// The tools as the built-in classes make them: a new tool with no reference yet, or null.
IUnknown* KvdConstructBmpShapeTool(int kind);
IUnknown* KvdConstructRectShapeTool(int kind);
IUnknown* KvdConstructEllipseShapeTool(int kind);
IUnknown* KvdConstructStarShapeTool(int kind);
IUnknown* KvdConstructCurveShapeTool(int kind);
IUnknown* KvdConstructBlendShapeTool(int kind);
