// SPDX-License-Identifier: GPL-3.0-or-later
// The draw context's object: its drawing state, its paths and the operations of the interface,
// with the rendering of paths (plain, in outline mode and supersampled) and of bitmaps in files
// of their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kba/vector/objects/style_packs.h"
#include "kba/vector/render/draw_context.h"
#include "kba/vector/render/style_lookup.h"
#include "kba/vector/text/text_fonts.h"

class Supersampler;

// What SaveState keeps: the output, the images, the flags, the four style numbers and the device
// bounds.
struct DrawingState {
  HDC dc = nullptr;
  CExportBase* sink = nullptr;
  HIMAGE target = 0;
  HIMAGE second = 0;
  int value = 0;
  uint32_t flags = 0;
  uint32_t fill = 1;
  uint32_t pen = 0;
  uint32_t third = kNoStyle;
  uint32_t fourth = kNoStyle;
  RECT device_bounds{};
};

// The packs a fill or stroke draws with; either may be missing.
struct StylePacks {
  StylePacks() = default;
  StylePacks(const StylePacks&) = delete;
  StylePacks& operator=(const StylePacks&) = delete;
  tagFillStylePack fill_pack;
  PenPackHolder pen;
  bool has_fill = false;
  bool has_pen = false;
  tagFillStylePack* Fill() { return has_fill ? &fill_pack : nullptr; }
  tagPenStylePack* Pen() { return has_pen ? &pen.pack : nullptr; }
};

class CDrawContext final : public COrvUnknown<IOrvDrawContext, IID_IOrvDrawContext> {
 public:
  CDrawContext();
  ~CDrawContext() override;
  HRESULT Construct(DWORD flags, HDC dc, IOrvMapper* mapper, IUnknown* document, const RECT* clip,
                    const DeviceRecord* device, HIMAGE target, HIMAGE second, DWORD value, CExportBase* sink);

  HRESULT GetMapper(IOrvMapper** mapper) override;
  HRESULT GetDocument(IOrvDocument** document) override;
  HRESULT GetStyleManager(IOrvStyleManager** manager) override;
  HRESULT GetColorTransform(IOrvColorTransform** transform) override;
  HRESULT GetClipRect(RECT* clip) override;
  HRESULT GetDeviceType(const uint32_t** words) override;
  HRESULT SetRop2(int rop, int* old) override;
  HRESULT SaveState(BOOL save) override;
  HRESULT GetTarget(HDC* dc, HIMAGE* target, HIMAGE* second, int* value) override;
  HRESULT SetTarget(HDC dc, HIMAGE target, HIMAGE second, int value) override;
  HRESULT GetFlags(uint32_t* flags) override;
  HRESULT SetFlags(uint32_t flags) override;
  HRESULT AddFlags(uint32_t flags) override;
  HRESULT RemoveFlags(uint32_t flags) override;
  HRESULT Transform(const tagTRANSFORMMATRIX2D* pre, const tagTRANSFORMMATRIX2D* post, const POINT* view_delta,
                    const POINT* client_delta, float scale) override;
  HRESULT SelectStyle(uint32_t index, int kind, uint32_t* old) override;
  HRESULT BeginPath() override;
  HRESULT EndPath() override;
  HRESULT AbortPath() override;
  HRESULT ClearPath() override;
  HRESULT FillPath() override { return RenderCurrent(true, false); }
  HRESULT StrokePath() override { return RenderCurrent(false, true); }
  HRESULT StrokeAndFillPath() override { return RenderCurrent(true, true); }
  HRESULT GetPath(IOrvPath** path) override;
  HRESULT SetPath(IOrvPath* path) override;
  HRESULT ReleasePath(IUnknown* object) override;
  HRESULT SetClipPath(IOrvPath* path, int mode) override;
  HRESULT SelectClipPath(int mode) override;
  HRESULT CreatePathCreator(IOrvPathCreator** creator) override;
  HRESULT AddPolyPolyline(const tagMEGAPPLINE_RT* mppl) override;
  HRESULT DrawBitmap(const POINT* quad, uint32_t bitmap_style, uint32_t mode) override;
  HRESULT DrawPlaceholder(const POINT* quad) override;
  HRESULT DrawBlend(tagMEGAPPLINE_RT** mppls, int count, const uint32_t* pens, const uint32_t* fills, int style_count,
                    void* stops, int stop_count, float angle, int steps) override;
  HRESULT DrawTextString(const void* frame, uint32_t character_style, uint32_t paragraph_style,
                         const wchar_t* text) override;
  HRESULT DrawTextContent(const void* frame, uint32_t text_style) override;
  HRESULT DrawGlyphs(const POINT* positions, const float* angles, const wchar_t* text, uint32_t count,
                     uint32_t font_style, float scale, const tagCOLORDATALITE* color) override;
  HRESULT Reserved1() override { return E_NOTIMPL; }
  HRESULT Reserved2() override { return E_NOTIMPL; }
  HRESULT Reserved3() override { return S_OK; }

  // For the renderers.
  const DrawingState& State() const { return state_; }
  uint32_t Quality() const { return device_[3] & 0xF; }
  uint32_t RasterMode() const { return (device_[4] >> 16) & 0xFF; }
  uint32_t Factor() const { return device_[4] & 0xFF; }
  IOrvMapper* Mapper() const { return mapper_.get(); }
  IOrvColorTransform* ColorTransform() const { return color_.get(); }
  // The packs of the selected styles: the fill when asked and selected, the pen likewise. (The
  // pen pack points into its holder, which therefore stays where it is.)
  void LookUpPacks(bool fill, bool stroke, StylePacks* packs);
  // Draws the path with the packs on the output, clipped by the clip path.
  void RenderPlain(IOrvPath* path, tagFillStylePack* fill, tagPenStylePack* pen);
  // The path's bounds with the pen (when it draws), in device pixels.
  RECT DeviceBounds(IOrvPath* path, const tagPenStylePack* pen);

 private:
  HRESULT RenderCurrent(bool fill, bool stroke);
  void RenderChosen(IOrvPath* path, tagFillStylePack* fill, tagPenStylePack* pen);
  // One shape of a blend drawn with its packs; 1, so that every shape is drawn.
  static int DrawBlendShape(tagMEGAPPLINE_RT* outline, tagFillStylePack* fill, tagPenStylePack* pen, void* context);
  void RenderOutline(IOrvPath* path);
  // The image into the mapped quad `r` (bounding box `box`): warped into a 24-bit target when the
  // class allows, else through GDI or the sink.
  HRESULT PlaceImage(HIMAGE image, const POINT* r, const RECT& box);
  // The pixels across and down that drawing an image of that depth into the fitted quad `q`
  // (mapped: `r`, its box `box`) keeps of its drawn part of `visible` pixels: the export sink's,
  // else the device pixels the quad covers, and no more than the resolution limit leaves;
  // 0 by 0 when it keeps them all.
  SIZE PixelsKept(const POINT* q, const POINT* r, const RECT& box, SIZE visible, int bits) const;
  // Hands the sink a JPEG file to read with `wanted` pixels, cut and reduced as DrawBitmap does,
  // when it writes the page, into the quad's destination.
  HRESULT PlaceLater(const std::wstring& path, SIZE wanted, const POINT* q, uint32_t mode, const POINT* r,
                     const RECT& box);
  // The rectangle in which the sink takes an image drawn into the mapped quad; false, with the
  // drawing's answer, for a separation plate (refused) and for a quad neither upright nor
  // mirrored (a placeholder drawn).
  bool SinkDestination(const POINT* r, const RECT& box, RECT* destination, HRESULT* answer);
  HRESULT GdiFallback(HIMAGE image, const POINT* r, const RECT& box);
  // The warp's mask over the box within the target: where the output's clip region lets through.
  HIMAGE WarpMaskOver(const RECT& box) const;
  void ApplyClipPath();
  void RecomputeImageFlags();
  // The poly-polyline in device units as floats, or null; freed with Delete.
  tagFMEGAPPLINE_RT* ToDevice(const tagMEGAPPLINE_RT* mppl) const;
  void DrawOne(tagFMEGAPPLINE_RT* device, tagFillStylePack* fill, tagPenStylePack* pen, const RECT* fill_bounds);

  std::vector<DrawingState> saved_;
  DrawingState state_;
  COrvSmartPtr<IOrvDocument> document_;
  COrvSmartPtr<IOrvStyleManager> styles_;
  COrvSmartPtr<IOrvMapper> mapper_;
  COrvSmartPtr<IOrvColorTransform> color_;
  DeviceRecord device_{24, 0, 1, 4, 0, 0};
  RECT clip_{};
  COrvSmartPtr<IOrvPath> current_;
  COrvSmartPtr<IOrvPath> building_;
  COrvSmartPtr<IOrvPath> clip_path_;
  std::unique_ptr<Supersampler> supersampler_;
  // The fonts of the glyph runs drawn through the context.
  TextFonts fonts_;
};
