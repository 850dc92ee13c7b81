// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/style_undo.h"

#include <new>

#include "vexport/model/node_helpers.h"
#include "vexport/objects/kw_object.h"

namespace vexport {
namespace {

// A copy of the style on the heap, or null for none (or without memory).
template <typename Style>
Style* CopyOf(const Style* style) {
  return style != nullptr ? new (std::nothrow) Style(*style) : nullptr;
}

template <typename Style>
void Drop(Style*& style) {
  if (style != nullptr) style->Release();
  style = nullptr;
}

}  // namespace

CUndoStyle::~CUndoStyle() {
  Drop(fill_);
  Drop(pen_);
  Drop(shadow_);
}

void CUndoStyle::SetFill(int16_t kind, const CFillStyle* fill) {
  kind_ = kind;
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

void CUndoStyle::Apply(tagBOUNDRECT* redraw, int32_t* changed) {
  auto* object = dynamic_cast<CKWObject*>(nodeGetObject(ObjectNode()));
  if (object == nullptr) return;
  // Kinds 1 to 3 need their style; the ramp's kind sets a missing one as none.
  const bool has_style = (kind_ == kStyleUndoFill && fill_ != nullptr) || (kind_ == kStyleUndoPen && pen_ != nullptr) ||
                         (kind_ == kStyleUndoShadow && shadow_ != nullptr) || kind_ == kStyleUndoTransparency;
  if (!has_style) return;
  const UndoLocation where{PageNode(), LayerNode(), ObjectNode()};
  object->GetBoundingRect(redraw);
  switch (kind_) {
    case kStyleUndoFill: object->SetFillStyle(fill_, &where); break;
    case kStyleUndoPen: object->SetPenStyle(pen_, &where); break;
    case kStyleUndoShadow: object->SetShadowStyle(shadow_, &where); break;
    default: object->SetTransparencyStyle(fill_, &where); break;
  }
  object->GetBoundingRect(redraw);
  if (changed != nullptr) *changed = 1;
}

}  // namespace vexport
