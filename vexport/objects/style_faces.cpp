// SPDX-License-Identifier: GPL-3.0-or-later
// The style faces' operations: they change the style, tell its owner object, and convert user
// units through the view's mapper.
#include "vexport/model/style_faces.h"

#include <vector>

#include "kba/kim.h"
#include "kba/kim_drawing.h"
#include "platform/gdi/objects.h"
#include "vexport/model/styles.h"
#include "vexport/objects/kw_object.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {

// Implements the fill, pen and shadow faces through which callers read, change and copy an
// object's styles. A property setter checks its input, changes the style and then notifies the
// owner with one of these three kinds. Lengths cross the faces in user units and are kept in
// document units, so the methods dealing with them need a mapper. Colours cross as sized records.
// The copies call the other face's setters one after another and stop at the first failure,
// without undoing the steps already done.
constexpr int32_t kFillChanged = 1;
constexpr int32_t kPenChanged = 2;
constexpr int32_t kShadowChanged = 3;

// A style without an owner, or with one that is not a drawing object, is changed silently: the
// cast gives null and nothing is told.
void Tell(CObjBase* owner, int32_t kind) {
  if (auto* object = dynamic_cast<CKWObject*>(owner)) object->NotifyChange(kind, 0);
}

// Value is deduced from both arguments, so a style's getter has to return exactly the type the out
// pointer points to, or the call does not compile.
template <typename Value>
HRESULT Answer(Value* out, Value value) {
  if (!out) return E_INVALIDARG;
  *out = value;
  return S_OK;
}

HRESULT ReadColor(const tagCOLORDATA* record, uint32_t size, CColor* color) {
  // The size must reach at least to where the name begins, so the fixed part is complete before
  // the colour is built from it.
  if (!record || size < kColorDataNameAt) return E_INVALIDARG;
  *color = CColor(record, size);
  return S_OK;
}

HRESULT WriteColor(const CColor& color, tagCOLORDATA* record, uint32_t size) {
  if (!record) return E_INVALIDARG;
  // A refusal by the colour itself is answered with the same code as a null record.
  return color.FillColorData(record, size) ? S_OK : E_INVALIDARG;
}

// A colour's record, with room for its name.
std::vector<uint8_t> RecordOf(const CColor& color) {
  // Room for the fixed part, the name and one closing byte: a name of length 3 takes four bytes
  // beyond kColorDataNameAt.
  std::vector<uint8_t> record(kColorDataNameAt + color.Name().GetLength() + 1);
  color.FillColorData(reinterpret_cast<tagCOLORDATA*>(record.data()), static_cast<uint32_t>(record.size()));
  return record;
}

// Only a view of the vector's memory, so the vector must outlive the call that gets it. The copies
// therefore keep the record in a local.
const tagCOLORDATA* AsRecord(const std::vector<uint8_t>& record) {
  return reinterpret_cast<const tagCOLORDATA*>(record.data());
}

uint32_t SizeOf(const std::vector<uint8_t>& record) { return static_cast<uint32_t>(record.size()); }

// Runs the steps of a copy in turn until one fails; answers that one's result.
template <typename... Steps>
HRESULT InTurn(Steps... steps) {
  // Starts as success so that the first step runs. If the second of three steps fails, the third
  // is never called and the second's result is returned.
  HRESULT result = S_OK;
  ((SUCCEEDED(result) ? (result = steps(), 0) : 0), ...);
  return result;
}

}  // namespace

// ---- Fill ----

HRESULT XOrvaneFillStyle::SetFillType(int32_t type) {
  // The style is changed before the owner is told, so an owner that looks at it during the
  // notification finds the new value. All the setters that notify keep this order.
  style_->SetType(type);
  Tell(style_->Owner(), kFillChanged);
  return S_OK;
}

HRESULT XOrvaneFillStyle::SetCentreX(int32_t percent) {
  // The cast is needed: the horizontal centre goes through the setter of CStyleWords, while
  // SetAngle uses the SetParamA reached through the fill style itself.
  static_cast<CStyleWords*>(style_)->SetParamA(percent);
  Tell(style_->Owner(), kFillChanged);
  return S_OK;
}

HRESULT XOrvaneFillStyle::SetCentreY(int32_t percent) {
  style_->SetParamC(percent);
  Tell(style_->Owner(), kFillChanged);
  return S_OK;
}

HRESULT XOrvaneFillStyle::SetAngle(int32_t degrees) {
  // Called on the fill style without the cast. GetAngle reads the value back as the second
  // parameter of CStyleWords, not through the fill style's own GetParamB, which holds the steps.
  style_->SetParamA(degrees);
  Tell(style_->Owner(), kFillChanged);
  return S_OK;
}

HRESULT XOrvaneFillStyle::SetSteps(int32_t count) {
  style_->SetParamB(count);
  Tell(style_->Owner(), kFillChanged);
  return S_OK;
}

HRESULT XOrvaneFillStyle::SetColor(const tagCOLORDATA* record, uint32_t size) {
  CColor color;
  // Read into a local colour first, so a bad record leaves the style as it was and the owner is
  // not told.
  const HRESULT read = ReadColor(record, size, &color);
  if (FAILED(read)) return read;
  style_->SetColor(&color);
  Tell(style_->Owner(), kFillChanged);
  return S_OK;
}

HRESULT XOrvaneFillStyle::SetBitmap(HBITMAP image, int32_t tiled, const view::CScrMapper* mapper,
                                    const tagSTYLESIZE* tile) {
  // Tiling needs both the tile's size and a mapper to convert it; this is checked before anything
  // is attached or changed.
  if (tiled && (!mapper || !tile)) return E_INVALIDARG;
  HIMAGE attached = 0;
  if (image) {
    // Wraps the caller's bitmap in an image handle. A null bitmap skips this and passes on a zero
    // handle.
    attached = KIMCreateImageAttach(image);
    if (!attached) return E_FAIL;
  }
  style_->SetExtra(1, 0);
  // On success the style keeps the attached image, and the bitmap with it, so the caller must no
  // longer delete it. On failure the bitmap is still the caller's.
  if (!style_->SetBitmap(attached)) {
    KIMDeleteImageDetach(attached);  // the section stays the caller's
    return E_FAIL;
  }
  style_->SetExtra(2, tiled);
  if (tiled) {
    style_->SetExtra(9, 0);
    // The tile arrives in user units and is kept in document units, width by the horizontal scale
    // and height by the vertical one. Without tiling these values are not written.
    style_->SetExtra(7, mapper->absUStoDBx(tile->cx));
    style_->SetExtra(8, mapper->absUStoDBy(tile->cy));
  }
  Tell(style_->Owner(), kFillChanged);
  return S_OK;
}

HRESULT XOrvaneFillStyle::GetFillType(int32_t* type) { return Answer(type, style_->GetType()); }
// The qualified call matches the cast in SetCentreX; dropping the qualifier would pick the fill
// style's own getter.
HRESULT XOrvaneFillStyle::GetCentreX(int32_t* percent) { return Answer(percent, style_->CStyleWords::GetParamA()); }
HRESULT XOrvaneFillStyle::GetCentreY(int32_t* percent) { return Answer(percent, style_->GetParamC()); }
HRESULT XOrvaneFillStyle::GetAngle(int32_t* degrees) { return Answer(degrees, style_->CStyleWords::GetParamB()); }
HRESULT XOrvaneFillStyle::GetSteps(int32_t* count) { return Answer(count, style_->GetParamB()); }
HRESULT XOrvaneFillStyle::GetColor(tagCOLORDATA* record, uint32_t size) {
  return WriteColor(style_->GetColor(), record, size);
}

HRESULT XOrvaneFillStyle::GetBitmap(HBITMAP* image, int32_t* tiled, const view::CScrMapper* mapper,
                                    tagSTYLESIZE* tile) {
  // A mapper is required only when the tile's size is asked for; each of the other results may be
  // left out by passing null.
  if (tile && !mapper) return E_INVALIDARG;
  if (image) {
    const HIMAGE held = style_->GetBitmap();
    // The caller gets a bitmap made from a copy, so deleting it does not touch the image held by
    // the style. Null comes back when there is no image or the copy fails, and the call still
    // succeeds.
    const HIMAGE copy = held ? KIMCreateImageFrom(held, 0) : 0;
    *image = copy ? KIMDeleteImageDetach(copy) : nullptr;
  }
  const bool tiles = style_->GetTiling() != 0;
  if (tiled) *tiled = style_->GetTiling();
  if (tile) {
    *tile = tiles ? tagSTYLESIZE{mapper->absDBtoUSx(style_->GetTileWidth()), mapper->absDBtoUSy(style_->GetTileHeight())}
                  : tagSTYLESIZE{0, 0};
  }
  return S_OK;
}

HRESULT XOrvaneFillStyle::AddColorStop(const tagCOLORDATA* record, uint32_t size, uint32_t position) {
  CColor color;
  const HRESULT read = ReadColor(record, size, &color);
  // The stop is added only when its colour could be read; otherwise the list stays as it is and
  // the read's failure is returned.
  if (SUCCEEDED(read)) style_->AddColorStop(color, position, 0);
  return read;
}

HRESULT XOrvaneFillStyle::ClearColorStops() {
  style_->ClearColorStops();
  return S_OK;
}

// Goes through the other face's public setters only, so the target may be any implementation of
// the interface. A null mapper is refused at the bitmap step, because a tile is asked for there;
// type, centre, angle, steps and colour have been passed on by then.
HRESULT XOrvaneFillStyle::CopyTo(const view::CScrMapper* mapper, IOrvaneFillStyle* other) {
  if (!other) return E_INVALIDARG;
  const CFillStyle& fill = *style_;
  const std::vector<uint8_t> color = RecordOf(fill.GetColor());
  HBITMAP image = nullptr;
  int32_t tiled = 0;
  tagSTYLESIZE tile{0, 0};
  const HRESULT result = InTurn([&] { return other->SetFillType(fill.GetType()); },
                                [&] { return other->SetCentreX(fill.CStyleWords::GetParamA()); },
                                [&] { return other->SetCentreY(fill.GetParamC()); },
                                [&] { return other->SetAngle(fill.CStyleWords::GetParamB()); },
                                [&] { return other->SetSteps(fill.GetParamB()); },
                                [&] { return other->SetColor(AsRecord(color), SizeOf(color)); },
                                [&] { return GetBitmap(&image, &tiled, mapper, &tile); },
                                [&] {
                                  // The bitmap from GetBitmap belongs to this function until the
                                  // target accepts it. A refusal leaves it here, so it is deleted
                                  // at once.
                                  const HRESULT set = other->SetBitmap(image, tiled, mapper, &tile);
                                  if (FAILED(set) && image) DeleteObject(image);
                                  // Cleared in both cases, as the bitmap is now either the
                                  // target's or gone, and the check after the steps must not
                                  // delete it a second time.
                                  image = nullptr;
                                  return set;
                                },
                                [&] { return other->ClearColorStops(); });
  if (image) DeleteObject(image);
  if (FAILED(result)) return result;
  // Reached only when the target's own stops have been cleared, so the stops are added to an empty
  // list in their present order. A failure midway leaves the earlier ones in the target.
  for (uint32_t i = 0; i < fill.GetColorStopCount(); ++i) {
    const std::vector<uint8_t> stop = RecordOf(fill.GetColorStops()[i].color);
    const HRESULT added = other->AddColorStop(AsRecord(stop), SizeOf(stop), fill.GetColorStops()[i].position);
    if (FAILED(added)) return added;
  }
  return S_OK;
}

// ---- Pen ----

HRESULT XOrvanePenStyle::SetPenKind(int32_t kind) {
  style_->SetKind(kind);
  Tell(style_->Owner(), kPenChanged);
  return S_OK;
}

HRESULT XOrvanePenStyle::SetWidth(double width, const view::CScrMapper* mapper) {
  if (!mapper) return E_INVALIDARG;
  // The width is converted with the horizontal scale, and GetWidth uses the same one, so that the
  // two match.
  style_->SetParamA(mapper->absUStoDBx(width));
  Tell(style_->Owner(), kPenChanged);
  return S_OK;
}

HRESULT XOrvanePenStyle::SetStartEnd(int32_t code) {
  style_->SetParamC(code);
  Tell(style_->Owner(), kPenChanged);
  return S_OK;
}

HRESULT XOrvanePenStyle::SetEndEnd(int32_t code) {
  style_->SetEndKind(code);
  Tell(style_->Owner(), kPenChanged);
  return S_OK;
}

HRESULT XOrvanePenStyle::SetColor(const tagCOLORDATA* record, uint32_t size) {
  CColor color;
  // As with the fill, an unreadable record ends the call before the style or its owner is touched.
  const HRESULT read = ReadColor(record, size, &color);
  if (FAILED(read)) return read;
  style_->SetColor(color);
  Tell(style_->Owner(), kPenChanged);
  return S_OK;
}

HRESULT XOrvanePenStyle::GetPenKind(int32_t* kind) { return Answer(kind, style_->GetType()); }
HRESULT XOrvanePenStyle::GetWidth(const view::CScrMapper* mapper, double* width) {
  if (!mapper) return E_INVALIDARG;
  return Answer(width, mapper->absDBtoUSx(style_->GetParamA()));
}
HRESULT XOrvanePenStyle::GetStartEnd(int32_t* code) { return Answer(code, style_->GetParamC()); }
// The line's end is set by SetEndKind but read as the second parameter, whereas its start uses the
// third for both.
HRESULT XOrvanePenStyle::GetEndEnd(int32_t* code) { return Answer(code, style_->GetParamB()); }
HRESULT XOrvanePenStyle::GetColor(tagCOLORDATA* record, uint32_t size) {
  return WriteColor(style_->GetColor(), record, size);
}

HRESULT XOrvanePenStyle::CopyTo(const view::CScrMapper* mapper, IOrvanePenStyle* other) {
  if (!other) return E_INVALIDARG;
  const CPenStyle& pen = *style_;
  const std::vector<uint8_t> color = RecordOf(pen.GetColor());
  // Filled by the second step and used by the third, which capture it by reference. The width
  // takes this way through user units because the other face accepts no document units. A null
  // mapper therefore stops the copy after the pen's kind.
  double width = 0;
  return InTurn([&] { return other->SetPenKind(pen.GetType()); }, [&] { return GetWidth(mapper, &width); },
                [&] { return other->SetWidth(width, mapper); }, [&] { return other->SetStartEnd(pen.GetParamC()); },
                [&] { return other->SetEndEnd(pen.GetParamB()); },
                [&] { return other->SetColor(AsRecord(color), SizeOf(color)); });
}

// ---- Shadow ----

HRESULT XOrvaneShadowStyle::SetOffsetMode(int32_t mode) {
  style_->SetOffsetMode(mode);
  Tell(style_->Owner(), kShadowChanged);
  return S_OK;
}

HRESULT XOrvaneShadowStyle::SetShadowKind(int32_t kind) {
  style_->SetShadowKind(kind);
  Tell(style_->Owner(), kShadowChanged);
  return S_OK;
}

HRESULT XOrvaneShadowStyle::SetOffsetX(const view::CScrMapper* mapper, double value) {
  if (!mapper) return E_INVALIDARG;
  // Converted horizontally here and vertically in SetOffsetY; the getters use the matching axis,
  // so the offsets come back right when the two scales differ.
  style_->SetXOffset(mapper->absUStoDBx(value));
  Tell(style_->Owner(), kShadowChanged);
  return S_OK;
}

HRESULT XOrvaneShadowStyle::SetOffsetY(const view::CScrMapper* mapper, double value) {
  if (!mapper) return E_INVALIDARG;
  style_->SetYOffset(mapper->absUStoDBy(value));
  Tell(style_->Owner(), kShadowChanged);
  return S_OK;
}

HRESULT XOrvaneShadowStyle::SetTint(int32_t percent) {
  style_->SetTint(percent);
  Tell(style_->Owner(), kShadowChanged);
  return S_OK;
}

HRESULT XOrvaneShadowStyle::SetColor(const tagCOLORDATA* record, uint32_t size) {
  CColor color;
  // The style's colour is replaced only after the whole record has been accepted.
  const HRESULT read = ReadColor(record, size, &color);
  if (FAILED(read)) return read;
  style_->SetColor(color);
  Tell(style_->Owner(), kShadowChanged);
  return S_OK;
}

HRESULT XOrvaneShadowStyle::GetOffsetMode(int32_t* mode) { return Answer(mode, style_->GetOffsetMode()); }
HRESULT XOrvaneShadowStyle::GetShadowKind(int32_t* kind) { return Answer(kind, style_->GetShadowKind()); }
// The mapper is checked first and the out pointer inside Answer, so the conversion never runs
// without a mapper.
HRESULT XOrvaneShadowStyle::GetOffsetX(const view::CScrMapper* mapper, double* value) {
  if (!mapper) return E_INVALIDARG;
  return Answer(value, mapper->absDBtoUSx(style_->GetXOffset()));
}
HRESULT XOrvaneShadowStyle::GetOffsetY(const view::CScrMapper* mapper, double* value) {
  if (!mapper) return E_INVALIDARG;
  return Answer(value, mapper->absDBtoUSy(style_->GetYOffset()));
}
HRESULT XOrvaneShadowStyle::GetTint(int32_t* percent) { return Answer(percent, style_->GetTint()); }
HRESULT XOrvaneShadowStyle::GetColor(tagCOLORDATA* record, uint32_t size) {
  return WriteColor(style_->GetColor(), record, size);
}

HRESULT XOrvaneShadowStyle::CopyTo(const view::CScrMapper* mapper, IOrvaneShadowStyle* other) {
  if (!other) return E_INVALIDARG;
  const CShadowStyle& shadow = *style_;
  const std::vector<uint8_t> color = RecordOf(shadow.GetColor());
  // Each offset is read in user units by one step and handed over by the next, so the order within
  // each pair matters. With a null mapper the copy ends after the mode and the kind.
  double x = 0, y = 0;
  return InTurn([&] { return other->SetOffsetMode(shadow.GetOffsetMode()); },
                [&] { return other->SetShadowKind(shadow.GetShadowKind()); }, [&] { return GetOffsetX(mapper, &x); },
                [&] { return other->SetOffsetX(mapper, x); }, [&] { return GetOffsetY(mapper, &y); },
                [&] { return other->SetOffsetY(mapper, y); }, [&] { return other->SetTint(shadow.GetTint()); },
                [&] { return other->SetColor(AsRecord(color), SizeOf(color)); });
}

}  // namespace vexport
