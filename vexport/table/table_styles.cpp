// SPDX-License-Identifier: GPL-3.0-or-later
// The table's text styles: its default style made from the document's current one, new styles
// for a font, colour or size change and for the current style applied to the selection, the
// styles' uses when the table is copied or moves between documents, and the current cell's
// format shown as the document's current text attributes.
#include <cstring>
#include <new>

#include "vexport/model/document.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/table/table.h"

namespace vexport {
namespace {

// The document's store with the reference it hands out, given back at the end of the scope.
struct StoreOf {
  explicit StoreOf(CKWDoc* document) : store(document != nullptr ? document->GetTextStyleManager() : nullptr) {}
  ~StoreOf() {
    if (store != nullptr) store->Release();
  }
  // A copy would release the same store reference a second time.
  StoreOf(const StoreOf&) = delete;
  StoreOf& operator=(const StoreOf&) = delete;
  CTextStyleManager* store;
};

const CKString kUnnamed(" ");

}  // namespace

uint32_t CTable::AddToStore(CTextStyle* style, bool measure) {
  auto* document = dynamic_cast<CKWDoc*>(Parent());
  StoreOf held(document);
  if (style == nullptr) return 0;
  // The caller hands the style over, so without a store it has to be released here. An answer of 0
  // means that nothing was stored, and callers treat 0 as no style.
  if (held.store == nullptr) {
    style->Release();
    return 0;
  }
  style->SetParent(document);
  if (measure) style->MeasureOnScreen();
  uint32_t index = 0;
  return held.store->AddStyle(style, &index) != 0 ? index : 0;
}

void CTable::MakeDefaultStyle() {
  auto* document = dynamic_cast<CKWDoc*>(Parent());
  const CTextStyle* current = document != nullptr ? document->GetCurrentTextStyle() : nullptr;
  if (current == nullptr) return;
  default_style_ = static_cast<int32_t>(AddToStore(new (std::nothrow) CTextStyle(kUnnamed, *current), true));
}

void CTable::ReleaseDefaultStyle() {
  StoreOf held(dynamic_cast<CKWDoc*>(Parent()));
  if (held.store != nullptr) held.store->ReleaseItem(static_cast<uint32_t>(default_style_));
  default_style_ = 0;
}

template <typename Change>
void CTable::Restyle(int32_t* index, bool from_current, Change change) {
  auto* document = dynamic_cast<CKWDoc*>(Parent());
  StoreOf held(document);
  if (held.store == nullptr) return;
  // A cell at 0 has no style of its own and borrows the table's default as the source. That
  // default's use belongs to the table, so it must not be released for the cell. With default 4
  // and new style 9, a cell at 0 becomes 9 and 4 keeps its use; a cell at 7 becomes 9 and 7 loses
  // one.
  const bool keeps_old = *index == 0;
  if (keeps_old) *index = default_style_;
  const CTextStyle* source =
      from_current ? document->GetCurrentTextStyle() : held.store->GetStyle(static_cast<uint32_t>(*index));
  CTextStyle* style = source != nullptr ? new (std::nothrow) CTextStyle(kUnnamed, *source) : new (std::nothrow) CTextStyle();
  if (style == nullptr) return;
  // The change is made on a new copy, because other cells may share the stored style under the
  // same index.
  change(*style);
  const uint32_t added = AddToStore(style, false);
  if (added == 0) return;
  // The old style is given up only after its copy is stored, so a failed add does not cost the
  // cell the style it had.
  if (!keeps_old && *index != 0) held.store->ReleaseItem(static_cast<uint32_t>(*index));
  *index = static_cast<int32_t>(added);
}

void CTable::SetStyleFont(int32_t* index) {
  // Nothing is left to change: the copy of the document's current style brings its size and colour
  // along with the font.
  Restyle(index, true, [](CTextStyle&) {});
}

void CTable::SetStyleColor(const CColor& colour, int32_t* index) {
  Restyle(index, false, [&colour](CTextStyle& style) { style.SetColor(colour); });
}

void CTable::SetStyleSize(float size, int32_t* index) {
  Restyle(index, false, [size](CTextStyle& style) { style.SetSize(size); });
}

void CCell::SetCellFont() {
  row->table->SetStyleFont(&text_style);
  // Must follow the style change, which writes the new index into text_style for the editor to
  // use.
  if (row->table->EditorActive()) row->table->ApplyEditorFormat(text_style);
}

void CCell::SetCellSize(float size) {
  row->table->SetStyleSize(size, &text_style);
  if (row->table->EditorActive()) row->table->ApplyEditorFormat(text_style);
}

void CCell::SetCellColor(const CColor& colour) {
  row->table->SetStyleColor(colour, &text_style);
  if (row->table->EditorActive()) row->table->ApplyEditorFormat(text_style);
}

void CTable::ApplyCurrentStyle() {
  auto* document = dynamic_cast<CKWDoc*>(Parent());
  StoreOf held(document);
  const CTextStyle* current = document != nullptr ? document->GetCurrentTextStyle() : nullptr;
  if (held.store == nullptr || current == nullptr) return;
  const auto added = [this, current]() -> uint32_t {
    auto* style = new (std::nothrow) CTextStyle();
    if (style != nullptr) style->Assign(*current);
    return AddToStore(style, false);
  };
  if (mouse_mode_ == 6) {
    // The new style is stored before the old default is released, so on failure the table keeps
    // the default it had.
    const uint32_t index = added();
    if (index == 0) return;
    ReleaseDefaultStyle();
    default_style_ = static_cast<int32_t>(index);
    return;
  }
  // One stored style for both sets: its first cell takes the store's use, the others add one.
  uint32_t index = 0;
  for (TableSet* set : {&extending_, &selected_}) {
    for (C_T* part = set->cells.Head(); part != nullptr; part = set->cells.Next(part)) {
      const bool first = index == 0;
      // The style is made only when a first cell turns up, so empty sets add nothing to the store,
      // and a failure returns before a cell has changed. With one extending and two selected
      // cells, the first takes the use that came with the new style and the other two add one
      // each, three in all.
      if (first && (index = added()) == 0) return;
      static_cast<CCell*>(part)->SetTextStyle(static_cast<int32_t>(index), held.store, !first);
    }
  }
}

template <typename Visit>
void CTable::ForEachCellStyle(Visit visit) {
  for (CRow* row = FirstRow(); row != nullptr; row = static_cast<CRow*>(row->next[kListLinks])) {
    for (CCell* cell = row->FirstCell(); cell != nullptr; cell = cell->Right()) {
      // The visitor gets the address of the index so that it can replace it, as a move to another
      // document does. Cells that rely on the default are passed over.
      if (cell->text_style != 0) visit(&cell->text_style);
    }
  }
}

void CTable::OnDocumentChange(int32_t mode, CKWDoc* from, CKWDoc* to) {
  if (mode == 0) {
    StoreOf held(dynamic_cast<CKWDoc*>(Parent()));
    if (held.store != nullptr) {
      // In this mode the indexes stay as they are and only gain a use in the parent document's
      // store.
      held.store->AddRefItem(static_cast<uint32_t>(default_style_));
      ForEachCellStyle([&held](int32_t* index) { held.store->AddRefItem(static_cast<uint32_t>(*index)); });
    }
  } else if (mode == 1 && to != nullptr) {
    // The styles come into the other document unnamed.
    const auto move = [from, to](int32_t* index) { *index = to->TakeTextStyle(from, *index, kUnnamed); };
    // An index has meaning only in its own document's store, so each one is replaced by what the
    // target document answers; 0 stays 0.
    if (default_style_ != 0) move(&default_style_);
    ForEachCellStyle(move);
  }
  CKWObject4P::OnDocumentChange(mode, from, to);
}

void CTable::SyncTextAttributes() {
  auto* document = dynamic_cast<CKWDoc*>(Parent());
  CTextStyle* current = document != nullptr ? document->GetCurrentTextStyle() : nullptr;
  // Without a current cell, or with one that has no style of its own, StyleOf is asked for 0.
  const CTextStyle* style = StyleOf(current_ != nullptr ? current_->text_style : 0);
  if (current == nullptr || style == nullptr) return;
  current->SetFaceName(style->FaceName());
  std::memcpy(current->LogFont().lfFaceName, style->LogFont().lfFaceName, sizeof style->LogFont().lfFaceName);
  current->SetSize(style->Size());
  const LOGFONTA& font = style->LogFont();
  CKWDoc::TextAttributes& attributes = document->CurrentTextAttributes();
  // A weight of exactly 500 is not bold; the 800 and 200 that CFontTab::Load sets fall on either
  // side.
  attributes.bold = font.lfWeight > 500 ? 1 : 0;
  attributes.italic = font.lfItalic;
  attributes.underline = font.lfUnderline;
  attributes.strike_out = font.lfStrikeOut;
  const int32_t alignment = current_ != nullptr ? current_->horizontal : 0;
  // Right (2) and centre (6) have their own codes, and everything else, including no current cell,
  // is shown as left.
  attributes.alignment = alignment == 2 ? 0x2000 : alignment == 6 ? 0x8000 : 0x1000;
}

}  // namespace vexport
