// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/object_face.h"

#include <cstring>

#include "vexport/objects/art_text.h"
#include "vexport/objects/kw_object.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {

// The engine's code of a stored type code, 0 for a type it has no code for.
int32_t EngineCode(uint32_t type) {
  switch (type) {
    case 8: return 3;
    case 16: return 4;
    case 14: return 5;
    case 18: return 6;
    case 17: return 7;
    case 19: return 8;
    case 9: return 9;
    case 29: return 10;
    case 27: return 11;
    case 20: return 12;
    case 21: return 13;
    case kTypeGroup: return 14;
    case kTypePathGroup: return 15;
    case kTypeBlendGroup: return 16;
    default: return 0;
  }
}

constexpr uint32_t kTypeBitmap = 9, kTypeParagraphText = 19, kTypeMetafile = 29;

// Bitmaps, paragraph texts, metafiles and groups fail this test, so HandOut answers S_FALSE for
// them even if the object holds a style.
bool HasFillAndPen(uint32_t type) {
  return type != kTypeBitmap && type != kTypeParagraphText && type != kTypeMetafile && type != kTypeGroup;
}
// Differs from HasFillAndPen in one type: a bitmap (9) can hand out a shadow though neither fill
// nor pen.
bool HasShadow(uint32_t type) { return type != kTypeParagraphText && type != kTypeMetafile && type != kTypeGroup; }

// The style's face after the object became its owner; S_FALSE with a null face.
template <typename Face, typename Style>
HRESULT HandOut(Face** face, Style* style, CObjBase* owner, bool given) {
  if (face == nullptr) return E_INVALIDARG;
  *face = nullptr;
  // S_FALSE still passes SUCCEEDED, so a caller has to look at the face itself, which was nulled
  // just before, and not only at the result.
  if (!given || style == nullptr) return S_FALSE;
  style->SetOwner(owner);
  *face = style->GetFace();
  return *face != nullptr ? S_OK : S_FALSE;
}

// What a type's flags allow: an artistic text takes any (bit 0 picks its path's style, else its
// letters'); no other type takes flags.
bool FlagsAllow(uint32_t type, int32_t flags) { return type == kTypeArtText || flags == 0; }

// The artistic text whose letter style the flags ask for, or null for the object's own style.
CArtText* LettersAsked(CKWObject* object, int32_t flags) {
  // For an artistic text, flags 0 and 2 pick the letters, 1 and 3 the path. The cast gives null
  // for other objects, which then fall back to their own style.
  return (flags & 1) == 0 ? dynamic_cast<CArtText*>(object) : nullptr;
}

}  // namespace

HRESULT XOrvaneObject::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IOrvaneObject) {
    *object = static_cast<IOrvaneObject*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT XOrvaneObject::GetObjectType(int32_t* code, void* reserved) {
  if (code == nullptr) return E_INVALIDARG;
  // The caller's block must hold 16 bytes; it is cleared even when the type turns out to have no
  // code and the answer is E_FAIL.
  if (reserved != nullptr) std::memset(reserved, 0, 16);
  *code = EngineCode(object_->GetType() & 0xFFFFu);
  return *code != 0 ? S_OK : E_FAIL;
}

HRESULT XOrvaneObject::GetFillStyle(IOrvaneFillStyle** face, int32_t flags) {
  // Only the low 16 bits name the type: 0x1000E is looked up as 14.
  const uint32_t type = object_->GetType() & 0xFFFFu;
  CArtText* text = LettersAsked(object_, flags);
  return HandOut(face, text != nullptr ? text->GetTextFillStyle() : object_->GetFillStyle(), object_,
                 HasFillAndPen(type) && FlagsAllow(type, flags));
}

HRESULT XOrvaneObject::GetPenStyle(IOrvanePenStyle** face, int32_t flags) {
  const uint32_t type = object_->GetType() & 0xFFFFu;
  CArtText* text = LettersAsked(object_, flags);
  return HandOut(face, text != nullptr ? text->GetTextPenStyle() : object_->GetPenStyle(), object_,
                 HasFillAndPen(type) && FlagsAllow(type, flags));
}

HRESULT XOrvaneObject::GetShadowStyle(IOrvaneShadowStyle** face, int32_t flags) {
  const uint32_t type = object_->GetType() & 0xFFFFu;
  CArtText* text = LettersAsked(object_, flags);
  return HandOut(face, text != nullptr ? text->GetTextShadowStyle() : object_->GetShadowStyle(), object_,
                 HasShadow(type) && FlagsAllow(type, flags));
}

HRESULT XOrvaneObject::GetTransparencyStyle(IOrvaneFillStyle** face, int32_t flags) {
  if (face == nullptr) return E_INVALIDARG;
  *face = nullptr;
  // Unlike the other style getters this one tests no type and ignores all flag bits but 0x10.
  // Without a ramp and without that bit the answer is E_FAIL, not S_FALSE.
  if (object_->GetTransparencyStyle() == nullptr && (flags & 0x10) != 0) {
    CFillStyle ramp;
    ramp.SetStartingValues(CColor(RGB(128, 128, 128)));
    // The ramp passed here is a local that ends with the block, so the object is asked for its own
    // one again below, and that one is handed out.
    object_->SetTransparencyStyle(&ramp, nullptr);
    if (object_->GetTransparencyStyle() == nullptr) return E_OUTOFMEMORY;
  }
  CFillStyle* ramp = object_->GetTransparencyStyle();
  if (ramp == nullptr) return E_FAIL;
  ramp->SetOwner(object_);
  *face = ramp->GetFace();
  return *face != nullptr ? S_OK : E_FAIL;
}

HRESULT XOrvaneObject::SetUserData(const void* data, uint32_t size) {
  // Data and size must agree: null with 0 is accepted, while null with 5 or a pointer with 0 is
  // refused.
  if ((data == nullptr) != (size == 0)) return E_INVALIDARG;
  return object_->SetUserData(data, size) ? S_OK : E_OUTOFMEMORY;
}

HRESULT XOrvaneObject::GetUserData(void* buffer, uint32_t* size) {
  if (size == nullptr) return E_INVALIDARG;
  const std::vector<uint8_t>& data = object_->GetUserData();
  *size = static_cast<uint32_t>(data.size());
  if (buffer == nullptr) return S_OK;
  // An empty block answers S_FALSE only when a buffer was given; a mere size query gets S_OK and
  // 0.
  if (data.empty()) return S_FALSE;
  std::memcpy(buffer, data.data(), data.size());
  return S_OK;
}

HRESULT XOrvaneObject::GetBoundingRect(const view::CScrMapper* mapper, double* rect) {
  if (mapper == nullptr || rect == nullptr) return E_INVALIDARG;
  tagBOUNDRECT bounds;
  object_->GetBoundsCopy(&bounds);
  // Both x edges come before both y edges, unlike a RECT, so code that copies these four values
  // into one has to swap the middle two. Each edge is mapped on its own and the results are not
  // sorted.
  rect[0] = mapper->DBtoUSx(bounds.left);
  rect[1] = mapper->DBtoUSx(bounds.right);
  rect[2] = mapper->DBtoUSy(bounds.top);
  rect[3] = mapper->DBtoUSy(bounds.bottom);
  return S_OK;
}

}  // namespace vexport
