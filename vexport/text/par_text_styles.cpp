// SPDX-License-Identifier: GPL-3.0-or-later
// A paragraph text's style references when it is copied within its document or moves into
// another, and the format read back at a position through the document's object interface.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "vexport/model/document.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/text/par_text.h"
#include "vexport/text/text_format.h"

namespace vexport {
namespace {

// Keeps a paragraph text's style indices usable when its document changes, and reads back the
// format at a position. OnDocumentChange either takes one more store reference for every use of a
// style (mode 0) or replaces each index by the one the target document returns (mode 1).
// GetTextFormat combines two sources: the character before the position gives font, colour and
// size, and that character's paragraph gives flags, indents and spacing. The constants are the
// slots read through Spacing.
constexpr int32_t kIndentFirst = 0, kIndentLeft = 1, kIndentRight = 2, kSpaceBefore = 3, kSpaceAfter = 4;

// Releases the style store on every way out of the scope; a null store is allowed and skipped.
struct StoreHolder {
  CTextStyleManager* store;
  ~StoreHolder() {
    if (store) store->Release();
  }
};

}  // namespace

void CParText::OnDocumentChange(int32_t mode, CKWDoc* from, CKWDoc* to) {
  if (mode == 0) {
    if (chars_.Count() == 0) return;
    StoreHolder store{Document() ? Document()->GetTextStyleManager() : nullptr};
    if (store.store) {
      const std::shared_lock lock(chars_.Lock());
      // References are counted per use, not per distinct style: three characters and one paragraph
      // that all name style 5 add 3 + 2 = 5 references to it.
      for (int32_t i = 0; i < chars_.Count(); ++i) store.store->AddRefItem(static_cast<uint32_t>(chars_.At(i).style));
      for (int32_t p = 0; p < paragraph_count_; ++p) {
        store.store->AddRefItem(static_cast<uint32_t>(paragraphs_[static_cast<size_t>(p)].paragraph_style));
        store.store->AddRefItem(static_cast<uint32_t>(paragraphs_[static_cast<size_t>(p)].second_style));
      }
    }
  } else if (mode == 1 && to != nullptr) {
    // Each style keeps its name in the document it moves to.
    for (int32_t p = 0; p < paragraph_count_; ++p) {
      TextPara& record = paragraphs_[static_cast<size_t>(p)];
      record.paragraph_style = to->TakeTextStyle(from, record.paragraph_style, nullptr);
      record.second_style = to->TakeTextStyle(from, record.second_style, nullptr);
    }
    // Mode 1 writes into the characters and so needs the exclusive lock; mode 0 only reads them
    // and shares it.
    const std::unique_lock lock(chars_.Lock());
    for (int32_t i = 0; i < chars_.Count(); ++i) {
      TextChar& c = chars_.At(i);
      c.style = to->TakeTextStyle(from, c.style, nullptr);
    }
  }
  layout_valid = 0;
  CKWObject4P::OnDocumentChange(mode, from, to);
}

int32_t CParText::GetTextFormat(const view::CScrMapper* mapper, int32_t position, TextFormat* record) {
  if (record == nullptr || chars_.Count() == 0) return kNoFormat;
  // A caret takes the format of the character to its left. With 4 characters, position 0 reads
  // character 0, position 3 reads 2, and 9 is held to 3.
  const int32_t before = std::clamp(position - 1, 0, chars_.Count() - 1);
  const CTextStyle* style = StyleAt(static_cast<uint32_t>(chars_.At(before).style));
  if (style == nullptr) return kNoFormat;
  layout_valid = 0;
  const view::CScrMapper& m = mapper ? *mapper : *MapperInUse();
  // Copies the LOGFONTA fields before the face name in one block, so the record must begin with
  // the same layout. The face follows separately into zeroed bytes, one short of the field, and so
  // stays terminated.
  std::memcpy(record, &style->LogFont(), offsetof(LOGFONTA, lfFaceName));
  std::memset(record->face, 0, sizeof record->face);
  std::strncpy(record->face, style->FaceName(), sizeof record->face - 1);
  record->colour = style->Color().GetRGB(1);
  record->size = style->Size();
  // Before any layout there are no lines to search, so the first paragraph stands in.
  const CTextStyle* paragraph = LineCount() == 0 ? ParagraphStyle(0) : ParagraphStyle(FindLine(before)->paragraph_index);
  // Font, colour and size are already filled here; the record is complete only when the result is
  // 0.
  if (paragraph == nullptr) return kNoFormat;
  record->flags = static_cast<int32_t>(paragraph->Flags());
  record->option = paragraph->Option();
  record->first_indent = m.absDBtoUSx(paragraph->Spacing(kIndentFirst));
  record->left_indent = m.absDBtoUSx(paragraph->Spacing(kIndentLeft));
  record->right_indent = m.absDBtoUSx(paragraph->Spacing(kIndentRight));
  record->space_before = m.absDBtoUSy(paragraph->Spacing(kSpaceBefore));
  record->space_after = m.absDBtoUSy(paragraph->Spacing(kSpaceAfter));
  record->line_spacing = paragraph->LineSpacing();
  return 0;
}

}  // namespace vexport
