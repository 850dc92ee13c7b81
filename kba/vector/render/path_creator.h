// SPDX-License-Identifier: GPL-3.0-or-later
// The path creator: pen moves (move to, line to, Bézier to, close figure) in document units
// collected into figures as device paths collect them, each finished path becoming one
// poly-polyline, taken out raw or as a path. A figure's kinds say how the contour goes on from
// each point (1 a line, 2 3 4 a cubic's two controls and end) and end with 100.
#pragma once

#include <cstdint>

#include "kba/orv_unknown.h"
#include "kba/vector/render/orv_path.h"
#include "platform/com/guid.h"

DEFINE_GUID(IID_IOrvPathCreator, 0xC5AFE473, 0x5203, 0x11D2, 0x99, 0x7E, 0x00, 0x4F, 0x49, 0x03, 0xAB, 0x62);

// Drawing calls start a figure at (0, 0) when none is open. Results: 0 done, 1 nothing there.
struct IOrvPathCreator : IUnknown {
  // Finishes an open figure first.
  virtual HRESULT MoveTo(int x, int y) = 0;
  virtual HRESULT LineTo(int x, int y) = 0;
  virtual HRESULT BezierTo(int x1, int y1, int x2, int y2, int x3, int y3) = 0;
  virtual HRESULT PolylineTo(const POINT* points, uint32_t count) = 0;
  // At least 2 points, else E_INVALIDARG with nothing changed; a figure of its own.
  virtual HRESULT Polyline(const POINT* points, uint32_t count) = 0;
  // A multiple of 3 points, else E_INVALIDARG (after the figure was started).
  virtual HRESULT PolyBezierTo(const POINT* points, uint32_t count) = 0;
  // A start point and whole triples, more than 3 points; a figure of its own.
  virtual HRESULT PolyBezier(const POINT* points, uint32_t count) = 0;
  // The open figure becomes a polyline of the current path with the flags word; 1 when none is
  // open.
  virtual HRESULT CloseFigure(int flags) = 0;
  // The current path's figures become one poly-polyline; 1 when it has none.
  virtual HRESULT EndPath() = 0;
  // Ends the path and frees every finished poly-polyline; 1 when there was none.
  virtual HRESULT Clear() = 0;
  // The finished poly-polylines; E_UNEXPECTED while a path is being built.
  virtual HRESULT GetCount(int* count) = 0;
  // Ends the path; the oldest `count` poly-polylines go to the caller, the others are freed.
  virtual HRESULT Detach(tagMEGAPPLINE_RT** mppls, uint32_t count) = 0;
  // Ends the path; every finished poly-polyline moves into a new path.
  virtual HRESULT CreatePath(IOrvPath** path) = 0;
};

// A new empty creator with one reference; E_OUTOFMEMORY.
HRESULT CreatePathCreator(IOrvPathCreator** out);
