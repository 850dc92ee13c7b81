// SPDX-License-Identifier: GPL-3.0-or-later
// What the tiled engine tells its callers about the document's temporary layer: its kind, the
// drop shadow of a floating layer, the placement of a floating image, the record of a floating
// text and the line of a gradual filter.
#pragma once

#include <cstdint>
#include <string>

#include "kba/tie_double_geometry.h"
#include "platform/gdi/font.h"
#include "platform/win/types.h"

enum ETIEImageBlendMode : uint32_t;

enum ETIETemporaryLayerType : int32_t {
  TIETemporaryLayer_None = 0,  // answered by a document without a temporary layer
  TIETemporaryLayer_BrushTool = 1,
  TIETemporaryLayer_FilterResult = 2,
  TIETemporaryLayer_FloatingImage = 3,
  TIETemporaryLayer_FloatingText = 4,
  TIETemporaryLayer_FloatingSymbol = 5,
  TIETemporaryLayer_GradualFilter = 6,
  TIETemporaryLayer_FillAndStroke = 7,
};

// The drop shadow settings of a layer.
struct STIELayer_EffectsInfo {
  int32_t bEnabled;
  COLORREF crColor;
  float fOpacity;
  int32_t bRelativeOpacity;  // multiplied by the content's opacity
  ETIEImageBlendMode eBlendMode;
  float fAngle;  // degrees
  int32_t nDistance;
  int32_t nSize;  // blur radius
};

// The placement: where the source's top-left, top-right, bottom-right and bottom-left corners
// go, and a centre, in document pixels.
struct STIELayer_FloatingImage_WarpInfo {
  STIEDoublePoint corners[4];
  STIEDoublePoint center;
  int32_t bilinear;     // 0 a perspective distortion, else a bilinear one
  int32_t rectangular;  // the corners form an axis-aligned rectangle: resampled, not warped
  int32_t fitInside;    // kept for the text layer, which fits its font inside the frame
};
static_assert(sizeof(STIELayer_FloatingImage_WarpInfo) == 96);

// The record of a floating text or symbol layer.
struct STIELayer_FloatingText_TextInfo {
  std::wstring text;        // as the caller entered it; kept, not read
  std::wstring renderText;  // what is drawn; lines end at "\r\n"
  int64_t callerValue1 = 0;
  int64_t callerValue2 = 0;
  LOGFONTW font{};
  COLORREF textColor = 0;
  int32_t alignment = 0;  // 0 left, 1 centred, 2 right
  float lineSpacing = 0.0f;
  int32_t boxed = 0;  // drawn on an opaque box of boxColor
  COLORREF boxColor = 0;
  float boxTextOpacity = 0.0f;
  int32_t renderQuality = 0;  // 0 one-bit, 1 grey, 2 supersampled grey glyphs
  int32_t callerValue3 = 0;
};

// The line a gradual filter layer changes across, its colour and the width of its band.
struct STIELayer_GradualFilter_GradientInfo {
  POINT start;
  POINT end;
  COLORREF color;
  int32_t transition;  // the band is document height × transition / 80 pixels wide
};
static_assert(sizeof(STIELayer_GradualFilter_GradientInfo) == 24);
