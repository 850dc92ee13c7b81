// SPDX-License-Identifier: GPL-3.0-or-later
// The faces through which the page engine reads and changes a drawing object's fill, pen and
// shadow styles. Each face lives inside its style: its reference count only counts, and it
// keeps no style alive. Every setter tells the style's owner object of the change (kind 1 fill,
// 2 pen, 3 shadow); getters answer E_INVALIDARG for a null out pointer. Lengths in user units
// go through a view's mapper, without which those calls answer E_INVALIDARG. Colours travel as
// colour records of `size` bytes, the name read and written within them.
//
// The faces' operations are the objects area's: they reach the owner object and the mapper.
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "vexport/model/color.h"

DEFINE_GUID(IID_IOrvaneFillStyle, 0x250E0A50, 0xFDEA, 0x11D0, 0xB3, 0xF3, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvanePenStyle, 0x250E0A52, 0xFDEA, 0x11D0, 0xB3, 0xF3, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvaneShadowStyle, 0x250E0A53, 0xFDEA, 0x11D0, 0xB3, 0xF3, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);

namespace vexport {

namespace view {
class CScrMapper;
}

class CFillStyle;
class CPenStyle;
class CShadowStyle;

// A width and a height in user units.
struct tagSTYLESIZE {
  double cx;
  double cy;
};

struct IOrvaneFillStyle : IUnknown {
  // Leaving the bitmap type gives the bitmap's use back.
  virtual HRESULT SetFillType(int32_t type) = 0;
  virtual HRESULT SetCentreX(int32_t percent) = 0;
  virtual HRESULT SetCentreY(int32_t percent) = 0;
  virtual HRESULT SetAngle(int32_t degrees) = 0;
  virtual HRESULT SetSteps(int32_t count) = 0;
  virtual HRESULT SetColor(const tagCOLORDATA* record, uint32_t size) = 0;
  // The section becomes the fill's image (null: no image); a tiled fill needs the mapper and the
  // tile size. E_FAIL when the section cannot be taken: it then stays the caller's.
  virtual HRESULT SetBitmap(HBITMAP image, int32_t tiled, const view::CScrMapper* mapper, const tagSTYLESIZE* tile) = 0;
  virtual HRESULT GetFillType(int32_t* type) = 0;
  virtual HRESULT GetCentreX(int32_t* percent) = 0;
  virtual HRESULT GetCentreY(int32_t* percent) = 0;
  virtual HRESULT GetAngle(int32_t* degrees) = 0;
  virtual HRESULT GetSteps(int32_t* count) = 0;
  virtual HRESULT GetColor(tagCOLORDATA* record, uint32_t size) = 0;
  // A section of the caller's holding a copy of the fill's image (null without one); the tile
  // size, when asked (which needs the mapper), for a tiled fill, else 0 and 0.
  virtual HRESULT GetBitmap(HBITMAP* image, int32_t* tiled, const view::CScrMapper* mapper, tagSTYLESIZE* tile) = 0;
  // Stops change without telling the owner.
  virtual HRESULT AddColorStop(const tagCOLORDATA* record, uint32_t size, uint32_t position) = 0;
  virtual HRESULT ClearColorStops() = 0;
  // Type, centre, angle, steps, colour, bitmap and stops into the other fill; the first failing
  // call's result.
  virtual HRESULT CopyTo(const view::CScrMapper* mapper, IOrvaneFillStyle* other) = 0;
};

struct IOrvanePenStyle : IUnknown {
  virtual HRESULT SetPenKind(int32_t kind) = 0;
  virtual HRESULT SetWidth(double width, const view::CScrMapper* mapper) = 0;
  virtual HRESULT SetStartEnd(int32_t code) = 0;
  virtual HRESULT SetEndEnd(int32_t code) = 0;
  virtual HRESULT SetColor(const tagCOLORDATA* record, uint32_t size) = 0;
  virtual HRESULT GetPenKind(int32_t* kind) = 0;
  virtual HRESULT GetWidth(const view::CScrMapper* mapper, double* width) = 0;
  virtual HRESULT GetStartEnd(int32_t* code) = 0;
  virtual HRESULT GetEndEnd(int32_t* code) = 0;
  virtual HRESULT GetColor(tagCOLORDATA* record, uint32_t size) = 0;
  virtual HRESULT CopyTo(const view::CScrMapper* mapper, IOrvanePenStyle* other) = 0;
};

struct IOrvaneShadowStyle : IUnknown {
  virtual HRESULT SetOffsetMode(int32_t mode) = 0;
  virtual HRESULT SetShadowKind(int32_t kind) = 0;
  virtual HRESULT SetOffsetX(const view::CScrMapper* mapper, double value) = 0;
  virtual HRESULT SetOffsetY(const view::CScrMapper* mapper, double value) = 0;
  virtual HRESULT SetTint(int32_t percent) = 0;
  virtual HRESULT SetColor(const tagCOLORDATA* record, uint32_t size) = 0;
  virtual HRESULT GetOffsetMode(int32_t* mode) = 0;
  virtual HRESULT GetShadowKind(int32_t* kind) = 0;
  virtual HRESULT GetOffsetX(const view::CScrMapper* mapper, double* value) = 0;
  virtual HRESULT GetOffsetY(const view::CScrMapper* mapper, double* value) = 0;
  virtual HRESULT GetTint(int32_t* percent) = 0;
  virtual HRESULT GetColor(tagCOLORDATA* record, uint32_t size) = 0;
  virtual HRESULT CopyTo(const view::CScrMapper* mapper, IOrvaneShadowStyle* other) = 0;
};

// The face inside a style: the interface, a count that only counts, the style it belongs to.
template <typename Interface, const IID& kId, typename Style>
class StyleFace : public Interface {
 public:
  explicit StyleFace(Style* style) : style_(style) {}
  StyleFace(const StyleFace&) = delete;
  StyleFace& operator=(const StyleFace&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, kId)) return E_NOINTERFACE;
    *out = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override { return references_ > 0 ? --references_ : 0; }

 protected:
  Style* style_;

 private:
  uint32_t references_ = 0;
};

class XOrvaneFillStyle : public StyleFace<IOrvaneFillStyle, IID_IOrvaneFillStyle, CFillStyle> {
 public:
  using StyleFace::StyleFace;
  HRESULT SetFillType(int32_t type) override;
  HRESULT SetCentreX(int32_t percent) override;
  HRESULT SetCentreY(int32_t percent) override;
  HRESULT SetAngle(int32_t degrees) override;
  HRESULT SetSteps(int32_t count) override;
  HRESULT SetColor(const tagCOLORDATA* record, uint32_t size) override;
  HRESULT SetBitmap(HBITMAP image, int32_t tiled, const view::CScrMapper* mapper, const tagSTYLESIZE* tile) override;
  HRESULT GetFillType(int32_t* type) override;
  HRESULT GetCentreX(int32_t* percent) override;
  HRESULT GetCentreY(int32_t* percent) override;
  HRESULT GetAngle(int32_t* degrees) override;
  HRESULT GetSteps(int32_t* count) override;
  HRESULT GetColor(tagCOLORDATA* record, uint32_t size) override;
  HRESULT GetBitmap(HBITMAP* image, int32_t* tiled, const view::CScrMapper* mapper, tagSTYLESIZE* tile) override;
  HRESULT AddColorStop(const tagCOLORDATA* record, uint32_t size, uint32_t position) override;
  HRESULT ClearColorStops() override;
  HRESULT CopyTo(const view::CScrMapper* mapper, IOrvaneFillStyle* other) override;
};

class XOrvanePenStyle : public StyleFace<IOrvanePenStyle, IID_IOrvanePenStyle, CPenStyle> {
 public:
  using StyleFace::StyleFace;
  HRESULT SetPenKind(int32_t kind) override;
  HRESULT SetWidth(double width, const view::CScrMapper* mapper) override;
  HRESULT SetStartEnd(int32_t code) override;
  HRESULT SetEndEnd(int32_t code) override;
  HRESULT SetColor(const tagCOLORDATA* record, uint32_t size) override;
  HRESULT GetPenKind(int32_t* kind) override;
  HRESULT GetWidth(const view::CScrMapper* mapper, double* width) override;
  HRESULT GetStartEnd(int32_t* code) override;
  HRESULT GetEndEnd(int32_t* code) override;
  HRESULT GetColor(tagCOLORDATA* record, uint32_t size) override;
  HRESULT CopyTo(const view::CScrMapper* mapper, IOrvanePenStyle* other) override;
};

class XOrvaneShadowStyle : public StyleFace<IOrvaneShadowStyle, IID_IOrvaneShadowStyle, CShadowStyle> {
 public:
  using StyleFace::StyleFace;
  HRESULT SetOffsetMode(int32_t mode) override;
  HRESULT SetShadowKind(int32_t kind) override;
  HRESULT SetOffsetX(const view::CScrMapper* mapper, double value) override;
  HRESULT SetOffsetY(const view::CScrMapper* mapper, double value) override;
  HRESULT SetTint(int32_t percent) override;
  HRESULT SetColor(const tagCOLORDATA* record, uint32_t size) override;
  HRESULT GetOffsetMode(int32_t* mode) override;
  HRESULT GetShadowKind(int32_t* kind) override;
  HRESULT GetOffsetX(const view::CScrMapper* mapper, double* value) override;
  HRESULT GetOffsetY(const view::CScrMapper* mapper, double* value) override;
  HRESULT GetTint(int32_t* percent) override;
  HRESULT GetColor(tagCOLORDATA* record, uint32_t size) override;
  HRESULT CopyTo(const view::CScrMapper* mapper, IOrvaneShadowStyle* other) override;
};

}  // namespace vexport
