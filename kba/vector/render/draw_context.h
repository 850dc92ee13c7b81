// SPDX-License-Identifier: GPL-3.0-or-later
// The draw context: the one object through which drawing objects render. It binds an output (a
// device context, with the image selected into it when there is one, or the export sink), the
// mapper of the view or page, the document whose styles are referred to by number, a colour
// transform and a description of the device. Objects open a path, add poly-polylines in document
// units, close it, select a pen and a fill by style number and ask for fill and stroke; the
// context builds the style packs, maps the geometry to device units and draws it on the device or
// hands it to the sink. A stack of saved drawing states lets a renderer retarget it for a while.
#pragma once

#include <array>
#include <cstdint>

#include "kba/kim.h"
#include "kba/orv_document.h"
#include "kba/vector/model/color_transform.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/objects/device_type.h"
#include "kba/vector/render/orv_path.h"
#include "kba/vector/render/path_creator.h"
#include "platform/com/guid.h"

class CExportBase;

DEFINE_GUID(IID_IOrvDrawContext, 0xC5AFE470, 0x5203, 0x11D2, 0x99, 0x7E, 0x00, 0x4F, 0x49, 0x03, 0xAB, 0x62);

// The whole record: its size (24), the four words and the image resolution limit (pixels per
// inch, 0 for none).
using DeviceRecord = std::array<uint32_t, 6>;

// Rasterisation modes (byte 2 of word 4).
constexpr uint32_t kRasterPlain = 1;
constexpr uint32_t kRasterSupersampled = 2;

// Flags: the low byte is the draw mode (0 normal, 1 outline, others refused by fill and stroke);
// three bits tell the depth of the images.
constexpr uint32_t kDrawModeMask = 0xFF;
constexpr uint32_t kDrawOutline = 1;
constexpr uint32_t kTargetIs24Bit = 0x1000;
constexpr uint32_t kSecondIs24Bit = 0x2000;
constexpr uint32_t kTargetIs1Bit = 0x4000;

// Style selections (SelectStyle's kinds).
constexpr int kSelectPen = 1;
constexpr int kSelectFill = 2;
constexpr int kSelectThird = 3;
constexpr int kSelectFourth = 4;

// Every operation answers 0 done, 1 nothing to return or draw, or an error.
struct IOrvDrawContext : IUnknown {
  virtual HRESULT GetMapper(IOrvMapper** mapper) = 0;
  virtual HRESULT GetDocument(IOrvDocument** document) = 0;
  virtual HRESULT GetStyleManager(IOrvStyleManager** manager) = 0;
  virtual HRESULT GetColorTransform(IOrvColorTransform** transform) = 0;
  // Document units; 1 and all zero without one.
  virtual HRESULT GetClipRect(RECT* clip) = 0;
  // Words 1 to 5 of the device record, valid while the context lives.
  virtual HRESULT GetDeviceType(const uint32_t** words) = 0;
  virtual HRESULT SetRop2(int rop, int* old) = 0;
  // Nonzero pushes the drawing state (and the mapper's and colour transform's), zero pops it;
  // E_FAIL when nothing is saved.
  virtual HRESULT SaveState(BOOL save) = 0;
  virtual HRESULT GetTarget(HDC* dc, HIMAGE* target, HIMAGE* second, int* value) = 0;
  virtual HRESULT SetTarget(HDC dc, HIMAGE target, HIMAGE second, int value) = 0;
  virtual HRESULT GetFlags(uint32_t* flags) = 0;
  virtual HRESULT SetFlags(uint32_t flags) = 0;
  virtual HRESULT AddFlags(uint32_t flags) = 0;
  virtual HRESULT RemoveFlags(uint32_t flags) = 0;
  // Modifies the mapper; a post-matrix also carries the device bounds (their corners' box).
  virtual HRESULT Transform(const tagTRANSFORMMATRIX2D* pre, const tagTRANSFORMMATRIX2D* post, const POINT* view_delta,
                            const POINT* client_delta, float scale) = 0;
  virtual HRESULT SelectStyle(uint32_t index, int kind, uint32_t* old) = 0;
  virtual HRESULT BeginPath() = 0;
  virtual HRESULT EndPath() = 0;
  virtual HRESULT AbortPath() = 0;
  virtual HRESULT ClearPath() = 0;
  virtual HRESULT FillPath() = 0;
  virtual HRESULT StrokePath() = 0;
  virtual HRESULT StrokeAndFillPath() = 0;
  virtual HRESULT GetPath(IOrvPath** path) = 0;
  virtual HRESULT SetPath(IOrvPath* path) = 0;
  virtual HRESULT ReleasePath(IUnknown* object) = 0;
  // Mode 0 only (else E_NOTIMPL); null removes clipping.
  virtual HRESULT SetClipPath(IOrvPath* path, int mode) = 0;
  virtual HRESULT SelectClipPath(int mode) = 0;
  virtual HRESULT CreatePathCreator(IOrvPathCreator** creator) = 0;
  // A copy goes into the path under construction.
  virtual HRESULT AddPolyPolyline(const tagMEGAPPLINE_RT* mppl) = 0;
  virtual HRESULT DrawBitmap(const POINT* quad, uint32_t bitmap_style, uint32_t mode) = 0;
  virtual HRESULT DrawPlaceholder(const POINT* quad) = 0;
  virtual HRESULT DrawBlend(tagMEGAPPLINE_RT** mppls, int count, const uint32_t* pens, const uint32_t* fills,
                            int style_count, void* stops, int stop_count, float angle, int steps) = 0;
  virtual HRESULT DrawTextString(const void* frame, uint32_t character_style, uint32_t paragraph_style,
                                 const wchar_t* text) = 0;
  virtual HRESULT DrawTextContent(const void* frame, uint32_t text_style) = 0;
  virtual HRESULT DrawGlyphs(const POINT* positions, const float* angles, const wchar_t* text, uint32_t count,
                             uint32_t font_style, float scale, const tagCOLORDATALITE* color) = 0;
  virtual HRESULT Reserved1() = 0;
  virtual HRESULT Reserved2() = 0;
  virtual HRESULT Reserved3() = 0;
};

// A context on the device context or the sink for the document (required: it must answer
// IOrvDocument); without a device type the record reads 24, 0, 1, 4, 0, 0 and there is no colour
// transform. The caller owns the one reference; E_OUTOFMEMORY writes nothing.
extern "C" KBA_API HRESULT KvdCreateDrawContext(IOrvDrawContext** out, DWORD flags, HDC dc, IOrvMapper* mapper,
                                                IUnknown* document, const RECT* clip, const tagDEVICETYPE* device,
                                                HIMAGE target, HIMAGE second, DWORD value, CExportBase* sink);
// The same with a whole device record, which may carry a resolution limit.
HRESULT CreateDrawContext(IOrvDrawContext** out, DWORD flags, HDC dc, IOrvMapper* mapper, IUnknown* document,
                          const RECT* clip, const DeviceRecord* device, HIMAGE target, HIMAGE second, DWORD value,
                          CExportBase* sink);
