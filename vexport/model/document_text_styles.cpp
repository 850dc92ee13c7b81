// SPDX-License-Identifier: GPL-3.0-or-later
// The document's link to its shared text-style store, the default style it puts there, and
// the current text style with the text attributes that follow it, the styles objects bring
// from another document, and the identity of the document's text copies.
#include <memory>
#include <new>
#include <random>

#include "platform/gdi/objects.h"
#include "vexport/model/color.h"
#include "vexport/model/document.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/view/font_checks.h"

namespace vexport {
namespace {

// Ties the document to a reference-counted text-style store and keeps a working copy of the
// current style beside it. Styles enter the store through CreateDefaultTextStyle and
// TakeTextStyle, which hand back the index the store gave them. SetCurrentTextStyle copies a
// stored style into the working copy and derives the text attributes from it, while
// GetCurrentTextStyle makes that copy on first use.
constexpr BYTE kCentralEuropeanCharSet = 238;

// The document's store with the reference it hands out, given back at the end of the scope.
using HeldStore = std::unique_ptr<CTextStyleManager, void (*)(CTextStyleManager*)>;
// GetTextStyleManager adds a reference for its caller; the holder's deleter gives it back on every
// way out of the scope.
HeldStore StoreOf(CKWDoc* document) {
  return HeldStore(document != nullptr ? document->GetTextStyleManager() : nullptr, [](CTextStyleManager* store) {
    if (store != nullptr) store->Release();
  });
}

}  // namespace

CTextStyleManager* CKWDoc::GetTextStyleManager() {
  if (text_styles_ != nullptr) text_styles_->AddRef();
  return text_styles_;
}

void CKWDoc::SetTextStyleManager(CTextStyleManager* store) {
  // The new store is referenced before the old one is released, so setting the same store again
  // cannot destroy it in between.
  if (store != nullptr) store->AddRef();
  if (text_styles_ != nullptr) text_styles_->Release();
  text_styles_ = store;
}

uint32_t CKWDoc::CreateDefaultTextStyle() {
  if (text_styles_ == nullptr) return 0;
  auto* style = new (std::nothrow) CTextStyle();
  if (style == nullptr) return 0;
  style->SetName(CKString("IDS_TEXT_DEFAULTSTYLENAME"));
  // The description of the font the face gets, its face included.
  if (const HFONT font = view::CreateFontChecked(36, 0, 0, 0, 400, 0, 0, 0, "Times New Roman")) {
    GetObjectA(font, sizeof(LOGFONTA), &style->LogFont());
    ::DeleteObject(font);
  }
  CKString face(style->LogFont().lfFaceName);
  // A font realised with the Central European character set gets a suffixed face name, here Times
  // New Roman CE.
  if (style->LogFont().lfCharSet == kCentralEuropeanCharSet) face += " CE";
  style->SetFaceName(face);
  CColor black(RGB(0, 0, 0));
  black.SetName(CKString("IDS_TEXT_COLORNAME"));
  style->SetColor(black);
  // The same bit that SetCurrentTextStyle tests first when it picks the alignment.
  style->SetFlags(0x1000);
  style->SetSize(36.0f);
  style->MeasureOnScreen();
  uint32_t index = 0;
  return text_styles_->AddStyle(style, &index) != 0 ? index : 0;
}

CTextStyle* CKWDoc::GetCurrentTextStyle() {
  if (current_text_style_ != nullptr) return current_text_style_;
  // Index 0 stands for no choice yet and becomes 1, the first style asked for.
  if (text_style_index_ == 0) text_style_index_ = 1;
  current_text_style_ = new (std::nothrow) CTextStyle();
  if (current_text_style_ != nullptr && text_styles_ != nullptr) {
    // The contents are copied, so changes to the current style do not reach the store's entry.
    if (const CTextStyle* stored = text_styles_->GetStyle(text_style_index_)) current_text_style_->Assign(*stored);
  }
  return current_text_style_;
}

int32_t CKWDoc::SetCurrentTextStyle(uint32_t index) {
  text_style_index_ = index;
  if (current_text_style_ == nullptr) current_text_style_ = new (std::nothrow) CTextStyle();
  if (current_text_style_ == nullptr) return 1;
  // If the store has no style at this index, the working copy keeps what it held and the
  // attributes below are derived from that.
  const CTextStyle* stored = text_styles_ != nullptr ? text_styles_->GetStyle(index) : nullptr;
  if (stored != nullptr) current_text_style_->Assign(*stored);
  const LOGFONTA& font = current_text_style_->LogFont();
  // Weight 400 gives 0 and weight 700 gives 1.
  text_attributes_.bold = font.lfWeight > 500 ? 1 : 0;
  text_attributes_.italic = font.lfItalic;
  text_attributes_.underline = font.lfUnderline;
  text_attributes_.strike_out = font.lfStrikeOut;
  const uint32_t flags = current_text_style_->Flags();
  // The first bit found wins: flags 0x3000 give 0x1000, and flags with none of the three give
  // 0x4000.
  text_attributes_.alignment = (flags & 0x1000) ? 0x1000 : (flags & 0x2000) ? 0x2000 : (flags & 0x8000) ? 0x8000 : 0x4000;
  return 1;
}

int32_t CKWDoc::TakeTextStyle(CKWDoc* from, int32_t index, const char* name) {
  // With no store to copy into, the caller's index comes back unchanged.
  if (text_styles_ == nullptr) return index;
  const HeldStore source = StoreOf(from);
  const CTextStyle* style = source ? source->GetStyle(static_cast<uint32_t>(index)) : nullptr;
  // A style the source cannot supply is replaced by a newly constructed one. A given name
  // overrides the style's own.
  CTextStyle* copy = style == nullptr ? new (std::nothrow) CTextStyle()
                                      : new (std::nothrow) CTextStyle(name ? CKString(name) : style->Name(), *style);
  uint32_t taken = 0;
  if (copy != nullptr) {
    copy->SetParent(this);
    if (text_styles_->AddStyle(copy, &taken) == 0) taken = 0;
    if (CTextStyle* stored = text_styles_->GetStyle(taken)) stored->MeasureOnScreen();
  }
  // The source's item is released only after the copy has been made from it, and also when the
  // copy failed.
  if (source) source->ReleaseItem(static_cast<uint32_t>(index));
  return static_cast<int32_t>(taken);
}

uint32_t CKWDoc::CopyIdentity() {
  // Zero marks an identity not drawn yet, so a drawn zero is thrown away. Once set, the value
  // stays the same for later calls.
  if (copy_identity_ == 0) {
    std::random_device source;
    while (copy_identity_ == 0) copy_identity_ = source();
  }
  return copy_identity_;
}

}  // namespace vexport
