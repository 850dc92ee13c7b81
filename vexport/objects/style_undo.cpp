// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/style_undo.h"

#include <new>

#include "vexport/model/node_helpers.h"
#include "vexport/objects/art_text.h"
#include "vexport/objects/kw_object.h"

namespace vexport {
namespace {

// A copy of the style on the heap, or null for none (or without memory).
template <typename Style>
Style* CopyOf(const Style* style) {
  // The copy is the record's own, so later changes to the object's style do not alter what undo
  // brings back.
  return style != nullptr ? new (std::nothrow) Style(*style) : nullptr;
}

template <typename Style>
void Drop(Style*& style) {
  // Clears the pointer after the release, so dropping the same slot twice does no harm.
  if (style != nullptr) style->Release();
  style = nullptr;
}

}  // namespace

CUndoStyle::~CUndoStyle() {
  // Each setter empties only its own slot, so more than one may be filled by now.
  Drop(fill_);
  Drop(pen_);
  Drop(shadow_);
}

void CUndoStyle::SetFill(int16_t kind, const CFillStyle* fill) {
  kind_ = kind;
  // The old copy goes before the new one is made, so the argument must not be the record's own
  // fill.
  Drop(fill_);
  fill_ = CopyOf(fill);
}

void CUndoStyle::SetPen(const CPenStyle* pen) {
  kind_ = kStyleUndoPen;
  Drop(pen_);
  pen_ = CopyOf(pen);
}

void CUndoStyle::SetShadow(const CShadowStyle* shadow) {
  kind_ = kStyleUndoShadow;
  Drop(shadow_);
  shadow_ = CopyOf(shadow);
}

// Whether the record keeps the style its kind sets: kinds 1 to 9 need theirs, the ramp's kind
// passes a missing one on as none.
bool CUndoStyle::HasStyle() const {
  if (kind_ == kStyleUndoTransparency) return true;
  if (kind_ < kStyleUndoFill || kind_ > kStyleUndoTextShadow) return false;
  // Fill, pen and shadow repeat in threes: kind 5 gives (5 - 1) % 3 = 1 and needs a pen. A copy
  // that failed for lack of memory is caught here too, so Apply does not take it for a style to
  // remove.
  switch ((kind_ - 1) % 3) {
    case 0: return fill_ != nullptr;
    case 1: return pen_ != nullptr;
    default: return shadow_ != nullptr;
  }
}

// The artistic text's own setter of the kind (4 to 9).
void CUndoStyle::ApplyToArtText(CArtText* text, const UndoLocation* where) const {
  switch (kind_) {
    case kStyleUndoPathFill: text->SetPathFillStyle(fill_, where); break;
    case kStyleUndoPathPen: text->SetPathPenStyle(pen_, where); break;
    case kStyleUndoPathShadow: text->SetPathShadowStyle(shadow_, where); break;
    case kStyleUndoTextFill: text->SetTextFillStyle(fill_, where); break;
    case kStyleUndoTextPen: text->SetTextPenStyle(pen_, where); break;
    default: text->SetTextShadowStyle(shadow_, where); break;
  }
}

void CUndoStyle::Apply(tagBOUNDRECT* redraw, int32_t* changed) {
  auto* object = dynamic_cast<CKWObject*>(nodeGetObject(ObjectNode()));
  if (object == nullptr || !HasStyle()) return;
  const bool own_kind = kind_ >= kStyleUndoPathFill && kind_ <= kStyleUndoTextShadow;
  auto* text = dynamic_cast<CArtText*>(object);
  // The kinds meant for artistic text do nothing on another object, and this is decided before the
  // redraw area is touched.
  if (own_kind && text == nullptr) return;
  const UndoLocation where{PageNode(), LayerNode(), ObjectNode()};
  // Asked on both sides of the change, as a new pen or shadow can alter the extent.
  object->GetBoundingRect(redraw);
  switch (kind_) {
    case kStyleUndoFill: object->SetFillStyle(fill_, &where); break;
    case kStyleUndoPen: object->SetPenStyle(pen_, &where); break;
    case kStyleUndoShadow: object->SetShadowStyle(shadow_, &where); break;
    case kStyleUndoTransparency: object->SetTransparencyStyle(fill_, &where); break;
    // Only the artistic text's kinds arrive here, since HasStyle turned away values out of range
    // and text was checked above.
    default: ApplyToArtText(text, &where); break;
  }
  object->GetBoundingRect(redraw);
  if (changed != nullptr) *changed = 1;
}

}  // namespace vexport
