// SPDX-License-Identifier: GPL-3.0-or-later
// The objects face's style accessors: the pen, fill and shadow of the object in a handle, read
// and changed in place. Nothing is recorded for undo and nothing redrawn; the client redraws.
#include "vexport/model/color.h"
#include "vexport/model/objects_face.h"
#include "vexport/model/objects_face_parts.h"
#include "vexport/model/styles.h"
#include "vexport/objects/kw_object.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {

// Reads and writes style fields straight on the object a handle points to, with ObjectOf and
// StyleAccess as the common gate. Setters ask StyleAccess and pass its error code on; getters have
// no error channel, so they ask ObjectOf and answer a marker value when it gives null. Two macros
// generate the accessors that move one plain value, while those that need a mapper, a colour
// decision or a list of stops are written out below them. Lengths are converted to document units
// on the way in and back on the way out.
constexpr int32_t kNoValue = -1;
constexpr uint32_t kNoColor = 0xFFFFFFFFu;
// GetPenWidth has two failure answers: this one when there is no document, and kNoWidth when the
// handle or the mapper is unusable. A client has to test for both before using the width.
constexpr double kNoWidthWithoutDocument = -1.0;
constexpr double kNoWidth = 4294967295.0;

// Shared by the pen, fill and shadow colour getters, so all three answer in the same form.
COLORREF RgbOf(const CColor& color) { return color.GetRGB(1); }

}  // namespace

// Only the object field is read, not the layer, page or node, so a detached object fresh from a
// factory can be styled before it is placed.
CKWObject* CDoc_IOrvaneObjects::ObjectOf(const tagORVPOSITION* object) {
  return link_.Document() != nullptr && object != nullptr ? object->object : nullptr;
}

// Tells apart the two reasons ObjectOf gives null. After S_OK both the handle and its object
// pointer are known to be non-null, which is why the setters dereference them without another
// test.
HRESULT CDoc_IOrvaneObjects::StyleAccess(const tagORVPOSITION* object) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  return ObjectOf(object) != nullptr ? S_OK : E_INVALIDARG;
}

// Each setter below changes one field when the handle allows it; each getter reads one, or
// answers its marker.
#define KELVO_STYLE_SETTER(name, type, style, apply)                            \
  HRESULT CDoc_IOrvaneObjects::name(const tagORVPOSITION* object, type value) { \
    const HRESULT access = StyleAccess(object);                                 \
    if (access != S_OK) return access;                                          \
    auto* target = object->object->style();                                     \
    apply;                                                                      \
    return S_OK;                                                                \
  }
// A missing document and an empty handle give the same marker here. The shadow mode, kind and
// param getters use 0 as theirs, so that answer can also be a real value.
#define KELVO_STYLE_GETTER(name, type, marker, style, read)      \
  type CDoc_IOrvaneObjects::name(const tagORVPOSITION* object) { \
    CKWObject* shape = ObjectOf(object);                         \
    if (shape == nullptr) return static_cast<type>(marker);      \
    const auto* target = shape->style();                         \
    return static_cast<type>(read);                              \
  }

// The last argument of each line is pasted into the macro body, where target is the style and
// value the setter's parameter. The CStyleWords:: prefix selects that class's own member: without
// it SetFillParam1 would make the same call as SetFillParam3, and GetFillParam3 the same as
// GetFillParam4.
KELVO_STYLE_SETTER(SetPenKind, int32_t, GetPenStyle, target->SetKind(value))
KELVO_STYLE_SETTER(SetPenStartEnd, int32_t, GetPenStyle, target->SetParamC(value))
KELVO_STYLE_SETTER(SetPenEndEnd, int32_t, GetPenStyle, target->SetEndKind(value))
KELVO_STYLE_SETTER(SetPenRGB, uint32_t, GetPenStyle, target->SetColor(CColor(value)))
KELVO_STYLE_GETTER(GetPenKind, int32_t, kNoValue, GetPenStyle, target->GetType())
KELVO_STYLE_GETTER(GetPenStartEnd, int32_t, kNoValue, GetPenStyle, target->GetParamC())
KELVO_STYLE_GETTER(GetPenEndEnd, int32_t, kNoValue, GetPenStyle, target->GetParamB())
KELVO_STYLE_GETTER(GetPenRGB, uint32_t, kNoColor, GetPenStyle, RgbOf(target->GetColor()))

KELVO_STYLE_SETTER(SetFillType, int32_t, GetFillStyle, target->SetType(value))
KELVO_STYLE_SETTER(SetFillParam1, int32_t, GetFillStyle, target->CStyleWords::SetParamA(value))
KELVO_STYLE_SETTER(SetFillParam2, int32_t, GetFillStyle, target->SetParamC(value))
KELVO_STYLE_SETTER(SetFillParam3, int32_t, GetFillStyle, target->SetParamA(value))
KELVO_STYLE_SETTER(SetFillParam4, int32_t, GetFillStyle, target->SetParamB(value))
KELVO_STYLE_GETTER(GetFillType, int32_t, kNoValue, GetFillStyle, target->GetType())
KELVO_STYLE_GETTER(GetFillParam1, int32_t, kNoValue, GetFillStyle, target->GetParamA())
KELVO_STYLE_GETTER(GetFillParam2, int32_t, kNoValue, GetFillStyle, target->GetParamC())
KELVO_STYLE_GETTER(GetFillParam3, int32_t, kNoValue, GetFillStyle, target->CStyleWords::GetParamB())
KELVO_STYLE_GETTER(GetFillParam4, int32_t, kNoValue, GetFillStyle, target->GetParamB())
KELVO_STYLE_GETTER(GetFillRGB, uint32_t, kNoColor, GetFillStyle, RgbOf(target->GetColor()))

KELVO_STYLE_SETTER(SetShadowMode, int32_t, GetShadowStyle, target->SetOffsetMode(value))
KELVO_STYLE_SETTER(SetShadowKind, int32_t, GetShadowStyle, target->SetShadowKind(value))
KELVO_STYLE_SETTER(SetShadowParam, int32_t, GetShadowStyle, target->SetTint(value))
KELVO_STYLE_SETTER(SetShadowRGB, uint32_t, GetShadowStyle, target->SetColor(CColor(value)))
KELVO_STYLE_GETTER(GetShadowMode, int32_t, 0, GetShadowStyle, target->GetOffsetMode())
KELVO_STYLE_GETTER(GetShadowKind, int32_t, 0, GetShadowStyle, target->GetShadowKind())
KELVO_STYLE_GETTER(GetShadowParam, int32_t, 0, GetShadowStyle, target->GetTint())
KELVO_STYLE_GETTER(GetShadowRGB, uint32_t, kNoColor, GetShadowStyle, RgbOf(target->GetColor()))

#undef KELVO_STYLE_SETTER
#undef KELVO_STYLE_GETTER

HRESULT CDoc_IOrvaneObjects::SetPenWidth(const tagORVPOSITION* object, double width, view::CScrMapper* mapper) {
  const HRESULT access = StyleAccess(object);
  if (access != S_OK) return access;
  // The mapper is required here, whereas the shadow offset setters fall back to document units
  // without one.
  if (mapper == nullptr) return E_INVALIDARG;
  // The pen keeps its width in ParamA, converted on the horizontal scale; GetPenWidth reads the
  // same field and converts back on the same scale, so the two must change together.
  object->object->GetPenStyle()->SetParamA(mapper->absUStoDBx(width));
  return S_OK;
}

double CDoc_IOrvaneObjects::GetPenWidth(const tagORVPOSITION* object, view::CScrMapper* mapper) {
  // Must come before ObjectOf, whose null would hide the missing document and give kNoWidth
  // instead.
  if (link_.Document() == nullptr) return kNoWidthWithoutDocument;
  CKWObject* shape = ObjectOf(object);
  if (shape == nullptr || mapper == nullptr) return kNoWidth;
  return mapper->absDBtoUSx(shape->GetPenStyle()->GetParamA());
}

HRESULT CDoc_IOrvaneObjects::SetFillRGB(const tagORVPOSITION* object, uint32_t rgb) {
  const HRESULT access = StyleAccess(object);
  if (access != S_OK) return access;
  const CColor color(rgb);
  // For a paragraph text the characters take the colour and the fill style is not touched here;
  // for other kinds the helper answers false and the fill takes it. With RGB(255, 0, 0) a text
  // frame gets red letters, a rectangle a red fill.
  if (!SetFrameTextColor(object->object, rgb)) object->object->GetFillStyle()->SetColor(&color);
  return S_OK;
}

HRESULT CDoc_IOrvaneObjects::AddFillStop(const tagORVPOSITION* object, uint32_t rgb, int32_t position) {
  const HRESULT access = StyleAccess(object);
  if (access != S_OK) return access;
  // The position is not range-checked, and the cast turns -1 into 4294967295, so callers must pass
  // a non-negative one.
  object->object->GetFillStyle()->AddColorStop(CColor(rgb), static_cast<uint32_t>(position), 0);
  return S_OK;
}

// AddFillStop only adds, so replacing a set of stops means calling this first and then adding the
// new ones.
HRESULT CDoc_IOrvaneObjects::ClearFillStops(const tagORVPOSITION* object) {
  const HRESULT access = StyleAccess(object);
  if (access != S_OK) return access;
  object->object->GetFillStyle()->ClearColorStops();
  return S_OK;
}

namespace {

// An offset in the mapper's horizontal unit, or in document units (truncated) without a mapper.
int32_t OffsetInDocument(const view::CScrMapper* mapper, double offset) {
  // The cast drops the fraction towards zero: 12.9 becomes 12 and -12.9 becomes -12. Without a
  // mapper the offset must fit in an int32_t.
  return mapper != nullptr ? mapper->absUStoDBx(offset) : static_cast<int32_t>(offset);
}

}  // namespace

HRESULT CDoc_IOrvaneObjects::SetShadowOffsetX(const tagORVPOSITION* object, view::CScrMapper* mapper, double offset) {
  const HRESULT access = StyleAccess(object);
  if (access != S_OK) return access;
  object->object->GetShadowStyle()->SetXOffset(OffsetInDocument(mapper, offset));
  return S_OK;
}

HRESULT CDoc_IOrvaneObjects::SetShadowOffsetY(const tagORVPOSITION* object, view::CScrMapper* mapper, double offset) {
  const HRESULT access = StyleAccess(object);
  if (access != S_OK) return access;
  // The vertical offset uses the horizontal scale as well, and GetShadowOffsetY converts back with
  // absDBtoUSx to match.
  object->object->GetShadowStyle()->SetYOffset(OffsetInDocument(mapper, offset));
  return S_OK;
}

double CDoc_IOrvaneObjects::GetShadowOffsetX(const tagORVPOSITION* object, view::CScrMapper* mapper) {
  CKWObject* shape = ObjectOf(object);
  // A null mapper gives 0.0, although the setter accepts one: 12.9 set without a mapper is stored
  // as 12, and can be read back only through a mapper, in its unit.
  return shape != nullptr && mapper != nullptr ? mapper->absDBtoUSx(shape->GetShadowStyle()->GetXOffset()) : 0.0;
}

double CDoc_IOrvaneObjects::GetShadowOffsetY(const tagORVPOSITION* object, view::CScrMapper* mapper) {
  CKWObject* shape = ObjectOf(object);
  // The answer 0.0 may mean no document, no object, no mapper or a real offset of zero.
  return shape != nullptr && mapper != nullptr ? mapper->absDBtoUSx(shape->GetShadowStyle()->GetYOffset()) : 0.0;
}

}  // namespace vexport
