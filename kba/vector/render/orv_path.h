// SPDX-License-Identifier: GPL-3.0-or-later
// Paths: ordered lists of poly-polylines in document units that the draw context and the drawing
// objects share by reference. A plain path owns its poly-polylines; a path with styles gives every
// poly-polyline its own fill, pen and two further style numbers, each holding one use at the style
// manager while it is stored. A walk starts at GetFirst and follows GetNext; positions are opaque.
#pragma once

#include <cstdint>

#include "kba/orv_unknown.h"
#include "kba/styles.h"
#include "kba/vector/engine/matrices.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "platform/com/guid.h"

DEFINE_GUID(IID_IOrvPath, 0xC5AFE472, 0x5203, 0x11D2, 0x99, 0x7E, 0x00, 0x4F, 0x49, 0x03, 0xAB, 0x62);
DEFINE_GUID(IID_IOrvPathWithStyles, 0xC5AFE476, 0x5203, 0x11D2, 0x99, 0x7E, 0x00, 0x4F, 0x49, 0x03, 0xAB, 0x62);

// A place in a path's list; null before the first and after the last entry.
using ORVPATHPOS = void*;

// Style kinds of an entry of a path with styles; 3 and 4 exist in the engine's numbering but are
// refused with E_UNEXPECTED.
constexpr int kEntryPen = 1;
constexpr int kEntryFill = 2;
constexpr int kEntryFifth = 5;
constexpr int kEntrySixth = 6;

struct IOrvPath : IUnknown {
  // A copy of every poly-polyline, transformed when a matrix is given; one that cannot be copied
  // is left out. E_OUTOFMEMORY only when the path itself cannot be made.
  virtual HRESULT Clone(IOrvPath** out, const tagTRANSFORMMATRIX2D* matrix) = 0;
  // The path takes the poly-polyline (made by array and scalar new, freed by mtFreeMegaline).
  virtual HRESULT Add(tagMEGAPPLINE_RT* mppl) = 0;
  virtual HRESULT Clear() = 0;
  virtual HRESULT IsEmpty(int* empty) = 0;
  virtual HRESULT GetCount(int* count) = 0;
  // The union of every poly-polyline's bounds, widened by the pen style looked up in `manager`.
  virtual HRESULT GetBounds(IOrvStyleManager* manager, uint32_t pen_style, RECT* bounds) = 0;
  // 1 with null for an empty path.
  virtual HRESULT GetFirst(ORVPATHPOS* position) = 0;
  // The entry's poly-polyline (still the path's); the position moves on. 1 with null for a null
  // position.
  virtual HRESULT GetNext(ORVPATHPOS* position, tagMEGAPPLINE_RT** mppl) = 0;
};

struct IOrvPathWithStyles : IUnknown {
  // Uses the style manager the source answers; E_INVALIDARG for null.
  virtual HRESULT SetStyleSource(IUnknown* source) = 0;
  virtual HRESULT Clone(IOrvPathWithStyles** out, const tagTRANSFORMMATRIX2D* matrix) = 0;
  // Stores the poly-polyline (the path takes it) with the styles given as pairs of number and kind
  // (a later pair of one kind wins); a kind outside 1 to 6 gives E_INVALIDARG, 3 or 4
  // E_UNEXPECTED, and then nothing is stored or counted.
  virtual HRESULT AddPolyPolyline(tagMEGAPPLINE_RT* mppl, uint32_t count, const uint32_t* style_numbers,
                                  const uint32_t* kinds) = 0;
  virtual HRESULT Clear() = 0;
  virtual HRESULT IsEmpty(int* empty) = 0;
  virtual HRESULT GetCount(int* count) = 0;
  // Every entry with its own pen.
  virtual HRESULT GetBounds(RECT* bounds) = 0;
  virtual HRESULT GetFirst(ORVPATHPOS* position) = 0;
  // Moves to the next entry; 1 when there is none (the position becomes null).
  virtual HRESULT GetNext(ORVPATHPOS* position) = 0;
  virtual HRESULT GetPolyPolyline(ORVPATHPOS position, tagMEGAPPLINE_RT** mppl) = 0;
  // The out value is -1 until answered; 1 and -1 for a null position.
  virtual HRESULT GetStyle(ORVPATHPOS position, int kind, uint32_t* style_number) = 0;
  virtual HRESULT SetStyle(ORVPATHPOS position, int kind, uint32_t style_number) = 0;
};

// New empty paths with one reference; E_OUTOFMEMORY. A path with styles takes the style manager
// of `style_source` as SetStyleSource does.
HRESULT CreatePath(IOrvPath** out);
HRESULT CreatePathWithStyles(IOrvPathWithStyles** out, IUnknown* style_source);
