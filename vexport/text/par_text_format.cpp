// SPDX-License-Identifier: GPL-3.0-or-later
// Formats applied to the selection of a paragraph text: every change builds new unnamed styles
// from the characters' own (an equal stored style is reused) and moves the characters'
// references to them; stored styles are never edited. The command codes of in-place editing.
#include <algorithm>
#include <memory>

#include "platform/ui/clipboard.h"
#include "vexport/model/document.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/text/par_text.h"

namespace vexport {
namespace {

// Turns formatting commands of in-place editing into new character styles. OnCommand maps a code
// to an action; the character toggles go through ToggleCharAttribute, which alters a copy of the
// current style and passes its index with a one-bit mask to ApplyStyle. That method restyles the
// selection between saving the old lines and re-flowing them. The style store is counted: a method
// holds it while it works, and a character holds one use of its style.
constexpr uint32_t kMaskFace = 0x01, kMaskSize = 0x02, kMaskWeight = 0x04, kMaskItalic = 0x08;
constexpr uint32_t kMaskUnderline = 0x10, kMaskStrikeOut = 0x20, kMaskColour = 0x40, kMaskFlags = 0x80;
// A weight above 500 counts as bold. The toggle writes a value on either side of that limit, so a
// second toggle reverses the first: 400 becomes 800, then 200.
constexpr LONG kBoldThreshold = 500, kBold = 800, kLight = 200;

// Copies into `to` the attributes of `from` that the mask names.
void CopyAttributes(CTextStyle& to, const CTextStyle& from, uint32_t mask) {
  LOGFONTA& font = to.LogFont();
  const LOGFONTA& source = from.LogFont();
  // The face moves as a group, because GDI matches a font by character set, precision and pitch as
  // well as by name.
  if (mask & kMaskFace) {
    to.SetFaceName(from.FaceName());
    font.lfCharSet = source.lfCharSet;
    font.lfOutPrecision = source.lfOutPrecision;
    font.lfClipPrecision = source.lfClipPrecision;
    font.lfQuality = source.lfQuality;
    font.lfPitchAndFamily = source.lfPitchAndFamily;
    std::copy(std::begin(source.lfFaceName), std::end(source.lfFaceName), std::begin(font.lfFaceName));
  }
  if (mask & kMaskSize) to.SetSize(from.Size());
  if (mask & kMaskWeight) font.lfWeight = source.lfWeight;
  if (mask & kMaskItalic) font.lfItalic = source.lfItalic;
  if (mask & kMaskUnderline) font.lfUnderline = source.lfUnderline;
  if (mask & kMaskStrikeOut) font.lfStrikeOut = source.lfStrikeOut;
  if (mask & kMaskColour) to.SetColor(from.Color());
  if (mask & kMaskFlags) to.SetFlags(from.Flags());
}

}  // namespace

void ReleaseStore::operator()(CTextStyleManager* store) const { store->Release(); }

// Attributes outside the mask stay the character's own: a size change over bold and plain letters
// leaves both weights as they were.
void CParText::ApplyStyle(uint32_t style_index, uint32_t mask) {
  const int32_t low = std::clamp(std::min(selection_start, selection_end), 0, CharCount());
  const int32_t high = std::clamp(std::max(selection_start, selection_end), 0, CharCount());
  CKWDoc* document = Document();
  const std::unique_ptr<CTextStyleManager, ReleaseStore> held(document ? document->GetTextStyleManager() : nullptr);
  CTextStyleManager* store = held.get();
  if (low == high || store == nullptr) return;
  const CTextStyle* given = store->GetStyle(style_index);
  if (given == nullptr) return;
  std::unique_ptr<CTextStyle> last_built;  // the values of the style last added
  uint32_t reused = 0;
  SaveLineState();
  {
    const std::unique_lock lock(chars_.Lock());
    for (int32_t i = low; i < high; ++i) {
      TextChar& c = chars_.At(i);
      const CTextStyle* own = store->GetStyle(static_cast<uint32_t>(c.style));
      auto copy = std::make_unique<CTextStyle>(" ", own ? *own : *given);
      CopyAttributes(*copy, *given, mask);
      // A run of equal results shares one index: ten alike characters cost one AddStyle and nine
      // AddRefItem calls. The comparison needs a separate copy, since the built object was handed
      // to the store.
      if (reused != 0 && CTextStyle::IsEqual(*copy, *last_built)) {
        store->AddRefItem(reused);
      } else {
        last_built = std::make_unique<CTextStyle>(" ", *copy);
        uint32_t index = 0;
        // AddStyle's own use serves this character, so no AddRefItem follows. If it fails, the
        // characters already done keep the new style, the rest their old one, and the layout below
        // still runs.
        if (!store->AddStyle(copy.release(), &index) || index == 0) break;
        reused = index;
        store->GetStyle(index)->MeasureOnScreen();
      }
      // The old use is dropped after the new one is taken; were both the same index, the other
      // order could end its last use.
      store->ReleaseItem(static_cast<uint32_t>(c.style));
      c.style = static_cast<int32_t>(reused);
      MeasureChar(c, nullptr, store);
    }
  }
  if (reused != 0) current_style = static_cast<int32_t>(reused);
  pending_code = 0;
  length_delta = 0;
  // The count is unchanged but widths may differ, so the bound makes the re-flow reach the end of
  // the selection. It takes the characters' lock itself, hence the scope closed above.
  RelayoutFrom(low, high);
  if (editing_) {
    RedrawInEdit();
    UpdateCaret();
  }
  UpdateStatus();
}

// The new value comes from the current style, not from each character, so a mixed selection
// becomes uniform: with a bold current style, all of it turns light.
void CParText::ToggleCharAttribute(int32_t kind) {
  CKWDoc* document = Document();
  const std::unique_ptr<CTextStyleManager, ReleaseStore> held(document ? document->GetTextStyleManager() : nullptr);
  CTextStyleManager* store = held.get();
  const CTextStyle* current = store ? store->GetStyle(static_cast<uint32_t>(current_style)) : nullptr;
  if (current == nullptr) return;
  auto copy = std::make_unique<CTextStyle>(" ", *current);
  LOGFONTA& font = copy->LogFont();
  uint32_t mask = 0;
  switch (kind) {
    case 1:
      font.lfWeight = font.lfWeight > kBoldThreshold ? kLight : kBold;
      mask = kMaskWeight;
      break;
    case 2:
      font.lfItalic = !font.lfItalic;
      mask = kMaskItalic;
      break;
    case 4:
      font.lfStrikeOut = !font.lfStrikeOut;
      mask = kMaskStrikeOut;
      break;
    case 8:
      font.lfUnderline = !font.lfUnderline;
      mask = kMaskUnderline;
      break;
    default: return;
  }
  uint32_t index = 0;
  if (!store->AddStyle(copy.release(), &index) || index == 0) return;
  CTextStyle* stored = store->GetStyle(index);
  stored->MeasureOnScreen();
  CTextStyle* shown = document->GetCurrentTextStyle();
  if (shown != nullptr) shown->Assign(*stored);
  current_style = static_cast<int32_t>(index);
  suppress_highlight = 0;
  // With nothing selected the style waits for what is typed next: it keeps the store's use.
  const bool selected = selection_start != selection_end;
  ApplyStyle(index, mask);
  // ApplyStyle took separate uses for the characters, so the one from AddStyle can go. It had to
  // last until now, because ApplyStyle reads the style by this index.
  if (selected) store->ReleaseItem(index);
  if (shown != nullptr) AfterStyleChange(*shown);
}

void CParText::UpdateStatus() {
  CKWDoc* document = Document();
  const CTextStyle* style = StyleAt(static_cast<uint32_t>(current_style));
  if (document == nullptr || style == nullptr) return;
  if (CTextStyle* shown = document->GetCurrentTextStyle()) shown->Assign(*style);
  // What the host shows as the current format follows the caret's style and paragraph.
  const LOGFONTA& font = style->LogFont();
  CKWDoc::TextAttributes& attributes = document->CurrentTextAttributes();
  attributes.bold = font.lfWeight > kBoldThreshold ? 1 : 0;
  attributes.italic = font.lfItalic ? 1 : 0;
  attributes.underline = font.lfUnderline ? 1 : 0;
  attributes.strike_out = font.lfStrikeOut ? 1 : 0;
  const CTextLine* line = GetLine(current_line);
  if (line == nullptr || line->pending_style == 0) {
    const CTextStyle* paragraph = line ? ParagraphStyle(line->paragraph_index) : ParagraphStyle(0);
    if (paragraph != nullptr) {
      // The style index goes to the document only if the paragraph's style has a name other than
      // the single space of unnamed styles.
      if (!(paragraph->Name() == " ")) document->SetCurrentTextStyle(static_cast<uint32_t>(current_style));
      attributes.alignment = paragraph->Flags();
    }
  }
  // Columns count from one: caret 12 in a line starting at 10 is column 3.
  const int32_t column = line ? caret - line->FirstChar() + 1 : 1;
  document->ShowTextPosition(current_line + 1, column);
}

int32_t CParText::OnCommand(int32_t code) {
  modified_in_edit_ = 1;
  switch (code) {
    case 1: ToggleCharAttribute(1); break;
    case 2: ToggleCharAttribute(2); break;
    case 3: ToggleCharAttribute(8); break;
    case 4: ToggleCharAttribute(4); break;
    case 10: SetAlignment(0x1000); break;
    case 11: SetAlignment(0x8000); break;
    case 12: SetAlignment(0x2000); break;
    case 13: SetAlignment(0x4000); break;
    case 20: ApplyCurrentStyle(kMaskFace); break;
    case 21: ApplyCurrentStyle(kMaskSize); break;
    case 22:
    case 40: case 41: case 42: case 43: case 44: case 45: case 46: case 47: case 48: case 49:
      SetParagraphStyle();
      break;
    case 30: CopySelection(); break;
    case 31:
      // A failed copy leaves the selected text in place.
      if (CopySelection()) DeleteSelection();
      break;
    case 32:
      DeleteSelection();
      Paste();
      break;
    case 34:
      selection_start = 0;
      selection_end = caret = last_highlight = CharCount();
      selecting = selection_active = 1;
      break;
    case 50:
      anchor = caret;
      OnChar(kNoBreakSpace, 1, 0);
      break;
    default: return 0;
  }
  if (editing_) {
    RedrawInEdit();
    UpdateCaret();
  }
  UpdateStatus();
  return 1;
}

int32_t CParText::IsCommandEnabled(int32_t code) const {
  if (code == 30 || code == 31) return selection_start != selection_end ? 1 : 0;
  // One of the three formats is enough. Registering a known name again returns the same format
  // number.
  if (code == 32) {
    return IsClipboardFormatAvailable(RegisterClipboardFormatW(L"KelvoText")) || IsClipboardFormatAvailable(CF_TEXT) ||
                   IsClipboardFormatAvailable(RegisterClipboardFormatW(L"Rich Text Format"))
               ? 1
               : 0;
  }
  return 1;
}

}  // namespace vexport
