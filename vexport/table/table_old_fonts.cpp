// SPDX-License-Identifier: GPL-3.0-or-later
// Tables of the older stream generation carry inline fonts: when the document's load has
// completed, each becomes a text style of the document's store.
#include <new>

#include "vexport/model/document.h"
#include "vexport/model/notify.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/objects/document_identity.h"
#include "vexport/table/table.h"

namespace vexport {

// Tells the table that the document's load has completed.
class CTableSaveLoadNotify : public CSaveLoadNotify {
 public:
  explicit CTableSaveLoadNotify(CTable* table) : table_(table) {}
  void OnLoadCompleted() override {
    CSaveLoadNotify::OnLoadCompleted();
    // The table ends this notification: nothing of it may be touched afterwards.
    table_->ResolveOldFonts();
  }

 private:
  CTable* table_;
};

namespace {

CDoc_IUnknown* OwnerOf(CObjBase* parent) {
  auto* document = dynamic_cast<CKWDoc*>(parent);
  return document != nullptr ? document->GetOwner() : nullptr;
}

}  // namespace

int32_t CTable::AwaitLoadCompletion() {
  CDoc_IUnknown* owner = OwnerOf(Parent());
  if (owner == nullptr) return 0;
  EndAwaitingLoad();
  load_notify_ = new (std::nothrow) CTableSaveLoadNotify(this);
  if (load_notify_ == nullptr) return static_cast<int32_t>(0xC000FFFF);
  owner->AddSaveLoadNotify(load_notify_);
  return 0;
}

void CTable::EndAwaitingLoad() {
  if (load_notify_ == nullptr) return;
  CSaveLoadNotify* notify = load_notify_;
  load_notify_ = nullptr;
  if (CDoc_IUnknown* owner = OwnerOf(Parent())) owner->RemoveSaveLoadNotify(notify);
  notify->Release();
}

void CTable::StyleFromFontTab(const CFontTab& font, int32_t* index) {
  auto* document = dynamic_cast<CKWDoc*>(Parent());
  CTextStyleManager* store = document != nullptr ? document->GetTextStyleManager() : nullptr;
  if (store == nullptr) return;
  // Old-generation indices are all 0 here: the style starts from the plain one.
  auto* style = new (std::nothrow) CTextStyle();
  if (style != nullptr) {
    style->LogFont() = font.font;
    style->SetFaceName(CKString(font.font.lfFaceName));
    style->SetSize(static_cast<float>(font.size));
    style->SetColor(font.color != nullptr ? *font.color : CColor(RGB(0, 0, 0)));
    style->SetParent(document);
    style->MeasureOnScreen();
    uint32_t added = 0;
    if (store->AddStyle(style, &added) != 0) *index = static_cast<int32_t>(added);
  }
  store->Release();
}

void CTable::ResolveOldFonts() {
  if (old_default_font_ != nullptr) {
    StyleFromFontTab(*old_default_font_, &default_style_);
    old_default_font_.reset();
  } else {
    default_style_ = 1;
  }
  for (CRow* row = FirstRow(); row != nullptr; row = static_cast<CRow*>(row->next[kListLinks])) {
    for (CCell* cell = row->FirstCell(); cell != nullptr; cell = cell->Right()) {
      cell->text_style = 0;
      if (cell->old_font == nullptr) continue;
      StyleFromFontTab(*cell->old_font, &cell->text_style);
      cell->old_font.reset();
    }
  }
  EndAwaitingLoad();
}

}  // namespace vexport
