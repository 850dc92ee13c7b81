// SPDX-License-Identifier: GPL-3.0-or-later
// Where the flat pieces of a gradient go, in painting order: a device context, a device context
// that fills curved pieces through its path, a device context with each piece cut to an
// outline, or the export sink.
#pragma once

#include <cstdint>

#include "kba/kim_morph.h"
#include "platform/win/types.h"

struct tagMEGAPPLINE_RT;
struct tagFMEGAPPLINE_RT;
class CExportBase;

// Rounds as the gradients do: one half added in double precision, then truncated toward zero.
inline int GradientRound(float v) { return static_cast<int>(static_cast<double>(v) + 0.5); }

class GradientPiecePainter {
 public:
  virtual ~GradientPiecePainter() = default;
  virtual void Piece(const POINT* points, int count, uint32_t color) = 0;
  // A whole small rectangle in one colour, right and bottom left out.
  virtual void Rectangle(const RECT& rect, uint32_t color) = 0;
  // A closed outline with curves (a radial disc); by default its contours flattened, each a piece.
  virtual void Shape(const tagMEGAPPLINE_RT* shape, uint32_t color);
  // A piece of float points; by default rounded as the gradients round.
  virtual void FloatPiece(const tagFPOINT* points, int count, uint32_t color);
  // The filled shape itself, whose flattened first contour is `points`; `edged` draws its edge
  // two units wide in the same colour where the output has pens. By default the points as a piece.
  virtual void ShapeOutline(const tagFMEGAPPLINE_RT* outline, const POINT* points, int count, uint32_t color,
                            bool edged);
};

// Each piece with a solid brush of its colour and the pen selected in the device context.
class DevicePiecePainter : public GradientPiecePainter {
 public:
  explicit DevicePiecePainter(HDC dc) : dc_(dc) {}
  void Piece(const POINT* points, int count, uint32_t color) override;
  void Rectangle(const RECT& rect, uint32_t color) override;
  void ShapeOutline(const tagFMEGAPPLINE_RT* outline, const POINT* points, int count, uint32_t color,
                    bool edged) override;

 protected:
  HDC dc_;
};

// Curved pieces become the device context's path and are filled from it, for devices that keep
// curves (printers and metafiles).
class PathPiecePainter : public DevicePiecePainter {
 public:
  using DevicePiecePainter::DevicePiecePainter;
  void Shape(const tagMEGAPPLINE_RT* shape, uint32_t color) override;
};

// Pieces into the export sink as its fill colour and current path, without an outline.
class SinkPiecePainter : public GradientPiecePainter {
 public:
  explicit SinkPiecePainter(CExportBase* sink);
  void Piece(const POINT* points, int count, uint32_t color) override;
  void Rectangle(const RECT& rect, uint32_t color) override;
  void Shape(const tagMEGAPPLINE_RT* shape, uint32_t color) override;
  void FloatPiece(const tagFPOINT* points, int count, uint32_t color) override;
  void ShapeOutline(const tagFMEGAPPLINE_RT* outline, const POINT* points, int count, uint32_t color,
                    bool edged) override;

 private:
  // The sink's current path replaced by `path` (taken over) and filled.
  void FillAsCurrentPath(tagFMEGAPPLINE_RT* path, uint32_t color);
  CExportBase* sink_;
};

// Each piece intersected with the contours of `clip` (even-odd, every contour filled as closed,
// as a fill fills it) and what remains drawn with a solid brush of its colour and the selected
// pen: devices without paths cannot clip to an outline.
class ClippedPiecePainter : public GradientPiecePainter {
 public:
  ClippedPiecePainter(HDC dc, const tagMEGAPPLINE_RT* clip);
  ~ClippedPiecePainter() override;
  ClippedPiecePainter(const ClippedPiecePainter&) = delete;
  ClippedPiecePainter& operator=(const ClippedPiecePainter&) = delete;
  void Piece(const POINT* points, int count, uint32_t color) override;
  void Rectangle(const RECT& rect, uint32_t color) override;
  void Shape(const tagMEGAPPLINE_RT* shape, uint32_t color) override;

 private:
  HDC dc_;
  tagMEGAPPLINE_RT* clip_;
};

// While it lives, whatever is painted on the device context is held inside the closed contours
// of `outline` (even-odd), as if each piece were intersected with it. Nothing for a null outline.
class ScopedClipOutline {
 public:
  ScopedClipOutline(HDC dc, const tagMEGAPPLINE_RT* outline);
  ~ScopedClipOutline();
  ScopedClipOutline(const ScopedClipOutline&) = delete;
  ScopedClipOutline& operator=(const ScopedClipOutline&) = delete;

 private:
  HDC dc_ = nullptr;
  int saved_ = 0;
};

// The flattened contours of `shape` as figures of the device context's current path.
void AddToDevicePath(HDC dc, const tagMEGAPPLINE_RT* shape);
