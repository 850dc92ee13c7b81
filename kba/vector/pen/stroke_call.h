// SPDX-License-Identifier: GPL-3.0-or-later
// One call of the pen stroker as its parts see it: where the output goes, the pen's sizes in
// device units and its colour, and the device objects it selects for a while.
#pragma once

#include "kba/vector/geometry/flattening.h"
#include "kba/vector/objects/style_packs.h"
#include "kba/vector/pen/stroke_targets.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

struct IOrvColorTransform;
struct IOrvMapper;

// The stroker's arguments besides the pen and the outline. `sixth` says whether its sixth
// argument was given (the mapper, or the bounds rectangle), on which the thin-pen limit and the
// invisible-gap test depend.
struct StrokeCall {
  HDC dc = nullptr;
  CExportBase* sink = nullptr;
  RECT* bounds = nullptr;
  IOrvMapper* mapper = nullptr;
  IOrvColorTransform* transform = nullptr;
  bool sixth = false;
};

// The pen in device units: its width and the hairline unit (254 document units), both converted
// by the mapper when there is one, and the colour to draw.
struct PenSizes {
  float width = 0;
  float hairline = 0;
  COLORREF colour = 0;
  // Arrow heads and their insets count in widths, on hairline pens in hairline units.
  float ArrowUnit() const { return width == 0 ? hairline : width; }
};

void StrokeWithPen(const StrokeCall& call, const tagPenStylePack& pen, FPPOLY& flat, const tagFMEGAPPLINE_RT* path);

// A device object selected into a device context for the life of this object, then the one
// before it selected back; an object made for it (`owned`) is deleted after that.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object, bool owned)
      : dc_(dc), object_(owned ? object : nullptr), previous_(dc ? SelectObject(dc, object) : nullptr) {}
  ~SelectedObject() {
    if (dc_) SelectObject(dc_, previous_);
    if (object_) DeleteObject(object_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ previous_;
};
