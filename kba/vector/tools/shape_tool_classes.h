// SPDX-License-Identifier: GPL-3.0-or-later
// The shape tools that edit rectangles, ellipses, stars, curves, bitmaps and blends in place,
// creatable by the tool class ids their objects name.
#pragma once

// Makes the tools creatable by their class ids (or not again).
void KvdRegisterShapeToolClasses(bool registered);
