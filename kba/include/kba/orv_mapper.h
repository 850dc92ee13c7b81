// SPDX-License-Identifier: GPL-3.0-or-later
// A view's mapper: the coordinate arithmetic between a page document's units and a view's
// pixels, which a view hands out (IOrvView::GetDefaultMapper) to those who draw into it.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

struct tagTRANSFORMMATRIX2D;
struct tagFPOINT;
struct tagFRECT;
struct tagMEGAPPLINE_RT;
struct tagFMEGAPPLINE_RT;

DEFINE_GUID(IID_IOrvMapper, 0xC5AFE461, 0x5203, 0x11D2, 0x99, 0x7E, 0x00, 0x4F, 0x49, 0x03, 0xAB, 0x62);

// The transforms' flags: view to document, without translation, one rectangle's bounding box,
// and (with kMapToDocument) the result grown by 1 on every side.
constexpr unsigned kMapToDocument = 0x1;
constexpr unsigned kMapLengths = 0x2;
constexpr unsigned kMapBoundingBox = 0x4;
constexpr unsigned kMapGrow = 0x8;
// ConvertCoords: the first value is a y value; the values alternate x and y.
constexpr unsigned kMapFirstIsY = 0x10;
constexpr unsigned kMapAlternate = 0x20;

struct IOrvMapper : IUnknown {
  virtual HRESULT Clone(IOrvMapper** out, int detached) = 0;
  // Each coordinate plus 0.5, toward zero.
  virtual HRESULT TransformPoints(const POINT* src, POINT* dst, int count, const tagTRANSFORMMATRIX2D* pre,
                                  const tagTRANSFORMMATRIX2D* post, unsigned flags) = 0;
  virtual HRESULT TransformPointsToFloat(const POINT* src, tagFPOINT* dst, int count, const tagTRANSFORMMATRIX2D* pre,
                                         const tagTRANSFORMMATRIX2D* post, unsigned flags) = 0;
  virtual HRESULT TransformRects(const RECT* src, RECT* dst, int count, const tagTRANSFORMMATRIX2D* pre,
                                 const tagTRANSFORMMATRIX2D* post, unsigned flags) = 0;
  virtual HRESULT TransformFloatRects(const tagFRECT* src, tagFRECT* dst, int count, const tagTRANSFORMMATRIX2D* pre,
                                      const tagTRANSFORMMATRIX2D* post, unsigned flags) = 0;
  // Transformed copies, freed by FreeMegaline, and transforms in place.
  virtual HRESULT TransformMegaline(const tagMEGAPPLINE_RT* src, tagMEGAPPLINE_RT** out,
                                    const tagTRANSFORMMATRIX2D* pre, const tagTRANSFORMMATRIX2D* post,
                                    unsigned flags) = 0;
  virtual HRESULT TransformMegalineInPlace(tagMEGAPPLINE_RT* mppl, const tagTRANSFORMMATRIX2D* pre,
                                           const tagTRANSFORMMATRIX2D* post, unsigned flags) = 0;
  virtual HRESULT TransformFloatMegaline(const tagFMEGAPPLINE_RT* src, tagFMEGAPPLINE_RT** out,
                                         const tagTRANSFORMMATRIX2D* pre, const tagTRANSFORMMATRIX2D* post,
                                         unsigned flags) = 0;
  virtual HRESULT TransformFloatMegalineInPlace(tagFMEGAPPLINE_RT* mppl, const tagTRANSFORMMATRIX2D* pre,
                                                const tagTRANSFORMMATRIX2D* post, unsigned flags) = 0;
  virtual HRESULT FreeMegaline(tagMEGAPPLINE_RT* mppl) = 0;
  virtual HRESULT FreeMegaline(tagFMEGAPPLINE_RT* mppl) = 0;
  // Rounded half away from zero.
  virtual HRESULT ConvertCoords(const int* src, int* dst, unsigned count, unsigned flags) = 0;
  // Document to view only (kMapToDocument is refused), not rounded.
  virtual HRESULT ConvertCoordsToFloat(const int* src, float* dst, unsigned count, int flags) = 0;
  virtual HRESULT SnapToGrid(const POINT* in, POINT* out, POINT* delta, int do_x, int do_y) = 0;
  virtual HRESULT GetOrigin(POINT* origin) = 0;
  virtual HRESULT Modify(const tagTRANSFORMMATRIX2D* pre, const tagTRANSFORMMATRIX2D* post, const POINT* view_delta,
                         const POINT* client_delta, float factor) = 0;
  virtual HRESULT SaveState(int save) = 0;
};
