// SPDX-License-Identifier: GPL-3.0-or-later
// Text put into a paragraph text through the document's object interface, in a style made from
// a format record or inherited from its neighbour, and the format read back at a position.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/ui/user.h"
#include "vexport/model/document.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/text/par_text.h"
#include "vexport/text/text_format.h"

namespace vexport {
namespace {

// Inserts text in a single style, built from a format record or copied from a neighbouring
// character. InsertText finds, stores and measures that style; InsertMeasured then adds the
// characters and settles the paragraph record. The layout is only marked stale here, so an editing
// caller must run the relayout itself.
constexpr int32_t kIndentFirst = 0, kIndentLeft = 1, kIndentRight = 2, kSpaceBefore = 3, kSpaceAfter = 4;

}  // namespace

std::unique_ptr<CTextStyle> StyleFromFormat(const TextFormat& format, const view::CScrMapper& mapper) {
  auto style = std::make_unique<CTextStyle>();
  LOGFONTA& font = style->LogFont();
  // The numeric font fields are copied as one block, so the format record must begin with the same
  // layout as LOGFONTA. The face name is copied apart to guarantee its terminating zero.
  std::memcpy(&font, &format, offsetof(LOGFONTA, lfFaceName));
  char face[32];
  std::memcpy(face, format.face, sizeof face);
  face[31] = '\0';
  style->SetFaceName(face);
  CColor colour(format.colour);
  style->SetColor(colour);
  style->SetFlags(static_cast<uint32_t>(format.flags));
  style->SetOption(format.option);
  style->SetSpacing(kIndentFirst, mapper.absUStoDBx(format.first_indent));
  style->SetSpacing(kIndentLeft, mapper.absUStoDBx(format.left_indent));
  style->SetSpacing(kIndentRight, mapper.absUStoDBx(format.right_indent));
  style->SetSpacing(kSpaceBefore, mapper.absUStoDBy(format.space_before));
  style->SetSpacing(kSpaceAfter, mapper.absUStoDBy(format.space_after));
  style->SetLineSpacing(format.line_spacing);
  style->SetSize(format.size);
  return style;
}

int32_t CParText::InsertText(const view::CScrMapper* mapper, const char* text, const TextFormat* format,
                             int32_t position) {
  if (mapper) mapper_ = mapper;
  CKWDoc* document = Document();
  CTextStyleManager* store = document ? document->GetTextStyleManager() : nullptr;
  if (store == nullptr) return kNoFormat;
  std::unique_ptr<CTextStyle> style;
  {
    const std::unique_lock lock(chars_.Lock());
    if (format) {
      style = StyleFromFormat(*format, *MapperInUse());
    } else {
      const CTextStyle* source = nullptr;
      if (store->GetCount() > 0 && chars_.Count() > 0) {
        // Text takes the style of the character before it: position 5 looks at character 4. At
        // position 0 the clamp gives the first character instead.
        const int32_t neighbour = std::clamp(position - 1, 0, chars_.Count() - 1);
        source = store->GetStyle(static_cast<uint32_t>(chars_.At(neighbour).style));
      }
      if (source == nullptr) source = store->GetStyle(document->GetCurrentTextStyleIndex());
      if (source == nullptr) {
        store->Release();
        return kNoFormat;
      }
      style = std::make_unique<CTextStyle>(source->Name(), *source);
    }
  }
  uint32_t index = 0;
  CTextStyle* handed = style.release();
  if (!store->AddStyle(handed, &index) || index == 0) {
    store->Release();
    return kNoFormat;
  }
  // The style is fetched again by index, because the store may have kept an equal one in place of
  // the object handed over.
  CTextStyle* stored = store->GetStyle(index);
  stored->MeasureOnScreen();
  InsertMeasured(text ? text : "", static_cast<int32_t>(index), position, *store);
  store->Release();
  return 0;
}

void CParText::InsertMeasured(const char* text, int32_t index, int32_t position, CTextStyleManager& store) {
  const std::unique_lock lock(chars_.Lock());
  current_paragraph_ = std::clamp(current_paragraph_, 0, paragraph_count_ - 1);
  if (paragraph_count_ < 2 || chars_.Count() == 0) {
    // The single paragraph takes the new style for both of its fields, so the old pair of uses is
    // returned first. The use from AddStyle keeps the new index alive meanwhile.
    if (paragraph_refs_) {
      store.ReleaseItem(static_cast<uint32_t>(paragraphs_[0].paragraph_style));
      store.ReleaseItem(static_cast<uint32_t>(paragraphs_[0].second_style));
    }
    paragraphs_[0] = TextPara{index, index, 0};
    store.AddRefItem(static_cast<uint32_t>(index));
    store.AddRefItem(static_cast<uint32_t>(index));
    paragraph_refs_ = 1;
    current_paragraph_ = 0;
    paragraph_count_ = 1;
  } else if (LineCount() > 0) {
    current_paragraph_ = FindLine(position - 1)->paragraph_index;
  }
  const size_t length = std::strlen(text);
  const int32_t at = std::clamp(position, 0, chars_.Count());
  for (size_t j = 0; j < length; ++j) {
    TextChar record;
    // The cast keeps bytes above 0x7F positive: 0xE9 is stored as 233, not as -23.
    record.character = static_cast<uint8_t>(text[j]);
    record.style = index;
    MeasureChar(record, nullptr, &store);
    chars_.Insert(at + static_cast<int32_t>(j), record);
    // AddStyle's use covers the first character, so "abc" adds two more. For empty text no
    // character takes that use, and it is released below.
    if (j > 0) store.AddRefItem(static_cast<uint32_t>(index));
  }
  current_style = index;
  if (length == 0) store.ReleaseItem(static_cast<uint32_t>(index));
  needs_relayout = 1;
  layout_valid = 0;
  frame_valid = 0;
}

}  // namespace vexport
