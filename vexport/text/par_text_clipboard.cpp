// SPDX-License-Identifier: GPL-3.0-or-later
// The selection on the clipboard: plain text, and the suite's own block that keeps every
// character's metrics and style. A pasted own block is checked against its size before any of
// its counts, records or style indices are used.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/ui/bell.h"
#include "platform/ui/clipboard.h"
#include "platform/win/clock.h"
#include "platform/win/global_memory.h"
#include "vexport/model/document.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/text/par_text.h"
#include "vexport/text/rtf_writer.h"

namespace vexport {
namespace {

// Turns the selection into clipboard blocks and turns a clipboard block back into characters at
// the caret. Copying flattens characters, the distinct styles they use and a map from store index
// to style record into one byte vector, and leaves the copy stamp in the document as well. Pasting
// reads that vector back: identity and stamp decide whether the style indices are used as they are
// or the styles are rebuilt in this document's store. Checks and style creation come before the
// first insertion, so a refusal leaves the text as it was. After it, the line snapshot, the length
// delta and the caret feed the relayout.
constexpr int32_t kOwnVersion = 2;
// The block is header, characters, styles, then map. Three characters in two styles take 20 + 96 +
// 1224 + 16 = 1356 bytes, with styles at 116 and the map at 1340.
constexpr size_t kHeaderSize = 20, kCharSize = 32, kStyleSize = 612, kMapSize = 8;
constexpr size_t kNameSize = 255, kFaceSize = 257;
// Offsets inside one style record. The name fills 0 to 254 and the face 255 to 511; the font's 60
// bytes end where the colour starts, and five spacings of 4 bytes run from 584 to 603. Writer and
// reader share these, so changing one changes the block's format.
constexpr size_t kFontAt = 512, kColourAt = 572, kFlagsAt = 576, kOptionAt = 580, kSpacingAt = 584;
constexpr size_t kLineSpacingAt = 604, kSizeAt = 608;
constexpr int kSpacings = 5;

void Put32(std::vector<uint8_t>& bytes, size_t at, int32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
int32_t Get32(const uint8_t* bytes, size_t at) {
  int32_t value = 0;
  std::memcpy(&value, bytes + at, 4);
  return value;
}
// Copies at most room - 1 bytes, so a longer text is cut and the field's last byte keeps the zero
// the block was created with.
void PutText(std::vector<uint8_t>& bytes, size_t at, size_t room, const char* text) {
  std::strncpy(reinterpret_cast<char*>(bytes.data() + at), text, room - 1);
}
// The length is bounded by the field, so a text without a closing zero is not read into the next
// field.
CKString GetText(const uint8_t* bytes, size_t at, size_t room) {
  const char* text = reinterpret_cast<const char*>(bytes + at);
  return CKString(text, static_cast<int>(strnlen(text, room)));
}

void PutStyle(std::vector<uint8_t>& bytes, size_t at, const CTextStyle& style) {
  PutText(bytes, at, kNameSize, style.Name());
  PutText(bytes, at + kNameSize, kFaceSize, style.FaceName());
  std::memcpy(bytes.data() + at + kFontAt, &style.LogFont(), sizeof(LOGFONTA));
  Put32(bytes, at + kColourAt, static_cast<int32_t>(style.Color().GetRGB(1)));
  Put32(bytes, at + kFlagsAt, static_cast<int32_t>(style.Flags()));
  Put32(bytes, at + kOptionAt, style.Option());
  for (int i = 0; i < kSpacings; ++i) Put32(bytes, at + kSpacingAt + 4 * static_cast<size_t>(i), style.Spacing(i));
  const float line_spacing = style.LineSpacing(), size = style.Size();
  std::memcpy(bytes.data() + at + kLineSpacingAt, &line_spacing, 4);
  std::memcpy(bytes.data() + at + kSizeAt, &size, 4);
}

// The new style has no owner yet; the caller passes it on to the store.
CTextStyle* GetStyle(const uint8_t* bytes) {
  auto* style = new CTextStyle();
  style->SetName(GetText(bytes, 0, kNameSize));
  style->SetFaceName(GetText(bytes, kNameSize, kFaceSize));
  std::memcpy(&style->LogFont(), bytes + kFontAt, sizeof(LOGFONTA));
  // The font bytes come straight from the block and may lack a terminator, so one is forced here.
  style->LogFont().lfFaceName[sizeof style->LogFont().lfFaceName - 1] = '\0';
  const CColor colour(static_cast<COLORREF>(Get32(bytes, kColourAt)));
  style->SetColor(colour);
  style->SetFlags(static_cast<uint32_t>(Get32(bytes, kFlagsAt)));
  style->SetOption(Get32(bytes, kOptionAt));
  for (int i = 0; i < kSpacings; ++i) style->SetSpacing(i, Get32(bytes, kSpacingAt + 4 * static_cast<size_t>(i)));
  float line_spacing = 0, size = 0;
  std::memcpy(&line_spacing, bytes + kLineSpacingAt, 4);
  std::memcpy(&size, bytes + kSizeAt, 4);
  style->SetLineSpacing(line_spacing);
  style->SetSize(size);
  return style;
}

// A clipboard block holding a copy of the bytes; null when memory runs out.
HGLOBAL BlockOf(const void* bytes, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block == nullptr) return nullptr;
  std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  return block;
}

// Registering the same name again yields the same id, so copy and paste agree without storing it.
UINT OwnFormat() { return RegisterClipboardFormatW(L"KelvoText"); }

}  // namespace

std::vector<uint8_t> CParText::OwnFormatBlock(int32_t from, int32_t to) {
  const int32_t low = std::clamp(std::min(from, to), 0, CharCount());
  const int32_t high = std::clamp(std::max(from, to), 0, CharCount());
  std::vector<int32_t> styles;
  for (int32_t i = low; i < high; ++i) styles.push_back(chars_.At(i).style);
  // Sorting first lets unique drop every repeat: styles 7, 3, 7 become 3, 7 and give the map
  // entries 0 to 3 and 1 to 7. The character records still hold 7, 3, 7.
  std::sort(styles.begin(), styles.end());
  styles.erase(std::unique(styles.begin(), styles.end()), styles.end());
  const size_t n = static_cast<size_t>(high - low), m = styles.size();
  std::vector<uint8_t> bytes(kHeaderSize + kCharSize * n + (kStyleSize + kMapSize) * m, 0);
  const uint32_t stamp = GetTickCount();
  CKWDoc* document = Document();
  const uint32_t identity = document != nullptr ? document->CopyIdentity() : 0;
  // The document remembers just the latest stamp, so a block from an earlier copy no longer
  // matches and its styles are made anew on paste.
  if (document != nullptr) document->SetLastCopyStamp(stamp);
  Put32(bytes, 0, kOwnVersion);
  Put32(bytes, 4, static_cast<int32_t>(n));
  Put32(bytes, 8, static_cast<int32_t>(m));
  Put32(bytes, 12, static_cast<int32_t>(identity));
  Put32(bytes, 16, static_cast<int32_t>(stamp));
  for (size_t i = 0; i < n; ++i) std::memcpy(&bytes[kHeaderSize + kCharSize * i], &chars_.At(low + static_cast<int32_t>(i)), kCharSize);
  const size_t styles_at = kHeaderSize + kCharSize * n, map_at = styles_at + kStyleSize * m;
  for (size_t j = 0; j < m; ++j) {
    // A style no longer in the store leaves its record zeroed, while its map entry is still
    // written, keeping records and map in step.
    if (const CTextStyle* style = StyleAt(static_cast<uint32_t>(styles[j]))) PutStyle(bytes, styles_at + kStyleSize * j, *style);
    Put32(bytes, map_at + kMapSize * j, static_cast<int32_t>(j));
    Put32(bytes, map_at + kMapSize * j + 4, styles[j]);
  }
  return bytes;
}

int32_t CParText::CopySelection() {
  // The selection is tested first, so an empty one never opens the clipboard or clears its
  // contents.
  if (selection_start == selection_end || !OpenClipboard(edit_window_)) return 0;
  EmptyClipboard();
  const int32_t low = std::min(selection_start, selection_end), high = std::max(selection_start, selection_end);
  std::string plain;
  for (int32_t i = std::max(low, 0); i < std::min(high, CharCount()); ++i) plain += static_cast<char>(chars_.At(i).character);
  if (HGLOBAL block = BlockOf(plain.c_str(), plain.size() + 1)) SetClipboardData(CF_TEXT, block);
  const std::vector<uint8_t> own = OwnFormatBlock(low, high);
  if (HGLOBAL block = BlockOf(own.data(), own.size())) SetClipboardData(OwnFormat(), block);
  CRtfWriter rtf;
  if (rtf.Build(*this, low, high)) {
    if (HGLOBAL block = BlockOf(rtf.Text().c_str(), rtf.GetLength())) {
      SetClipboardData(RegisterClipboardFormatW(L"Rich Text Format"), block);
    }
  }
  CloseClipboard();
  return 1;
}

int32_t CParText::PasteOwnFormat(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size < kHeaderSize || Get32(bytes, 0) < kOwnVersion) return kNotOwnFormat;
  const int64_t n = Get32(bytes, 4), m = Get32(bytes, 8);
  // The sum is done in 64 bits, where 32-bit counts cannot overflow it. A larger block is accepted
  // because GlobalSize may report more than was asked for.
  if (n < 0 || m < 0 || static_cast<uint64_t>(kHeaderSize + kCharSize * n + (kStyleSize + kMapSize) * m) > size) {
    return kRefused;
  }
  CKWDoc* document = Document();
  // The holder gives the store's use back on every return below.
  const std::unique_ptr<CTextStyleManager, ReleaseStore> held(document ? document->GetTextStyleManager() : nullptr);
  CTextStyleManager* store = held.get();
  if (store == nullptr) return kRefused;
  const size_t styles_at = kHeaderSize + kCharSize * static_cast<size_t>(n);
  const size_t map_at = styles_at + kStyleSize * static_cast<size_t>(m);
  std::map<int32_t, int32_t> source_record;  // source style index -> style record
  for (int64_t j = 0; j < m; ++j) {
    const int32_t record = Get32(bytes, map_at + kMapSize * static_cast<size_t>(j));
    // The record number later becomes an offset into the style records, so it must lie below their
    // count.
    if (record < 0 || record >= m) return kRefused;
    source_record[Get32(bytes, map_at + kMapSize * static_cast<size_t>(j) + 4)] = record;
  }
  // Both must match before source indices are taken as indices into this document's store.
  const bool same = static_cast<uint32_t>(Get32(bytes, 12)) == document->CopyIdentity() &&
                    static_cast<uint32_t>(Get32(bytes, 16)) == document->LastCopyStamp();
  std::vector<TextChar> records;
  for (int64_t i = 0; i < n; ++i) {
    TextChar c;
    std::memcpy(&c, bytes + kHeaderSize + kCharSize * static_cast<size_t>(i), kCharSize);
    // A zero character ends the text early, so fewer than n characters may be inserted.
    if (c.character == 0) break;
    // Even in the same document a style may have left the store since the copy, so its index is
    // looked up again.
    if (source_record.count(c.style) == 0 || (same && StyleAt(static_cast<uint32_t>(c.style)) == nullptr)) return kRefused;
    records.push_back(c);
  }
  std::map<int32_t, int32_t> mapped;  // source style index -> index in this document's store
  if (!same) {
    for (const auto& [source, record] : source_record) {
      CTextStyle* style = GetStyle(bytes + styles_at + kStyleSize * static_cast<size_t>(record));
      style->MeasureOnScreen();
      uint32_t index = 0;
      if (!store->AddStyle(style, &index) || index == 0) {
        // Gives back the styles already added, so a failure halfway leaves none of their uses
        // behind.
        for (const auto& [from, made] : mapped) store->ReleaseItem(static_cast<uint32_t>(made));
        return kRefused;
      }
      store->GetStyle(index)->MeasureOnScreen();
      mapped[source] = static_cast<int32_t>(index);
    }
  }
  const int32_t at = std::clamp(caret, 0, CharCount());
  bool returns = false;
  std::map<int32_t, int32_t> uses;
  // Must precede the insertion, since the relayout compares against the lines as they were.
  SaveLineState();
  {
    const std::unique_lock lock(chars_.Lock());
    for (size_t i = 0; i < records.size(); ++i) {
      TextChar c = records[i];
      if (!same) c.style = mapped[c.style];
      // A newly added style comes with one use, which its first character takes over. Three
      // characters in new style 5 therefore add two uses; in the same document each character adds
      // its own.
      if (same || uses[c.style]++ > 0) store->AddRefItem(static_cast<uint32_t>(c.style));
      returns = returns || c.character == kCarriageReturn;
      chars_.Insert(at + static_cast<int32_t>(i), c);
    }
  }
  // Styles that no inserted character took, such as those used only after a zero character, lose
  // the use they were added with.
  for (const auto& [source, index] : mapped) {
    if (uses[index] == 0) store->ReleaseItem(static_cast<uint32_t>(index));
  }
  const int32_t inserted = static_cast<int32_t>(records.size());
  length_delta = inserted;
  if (returns) paragraph_changed_ = 1;
  // With the caret at 10 and four characters inserted, the relayout gets edit position 10, bound
  // 14 and delta 4.
  caret = at + inserted;
  anchor = caret;
  modified_in_edit_ = 1;
  RelayoutFrom(at, caret);
  return inserted;
}

int32_t CParText::Paste() {
  if (!OpenClipboard(edit_window_)) return 0;
  int32_t result = kNotOwnFormat;
  if (HANDLE own = IsClipboardFormatAvailable(OwnFormat()) ? GetClipboardData(OwnFormat()) : nullptr) {
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(own));
    result = PasteOwnFormat(bytes, bytes ? GlobalSize(own) : 0);
    GlobalUnlock(own);
  }
  // Only a missing, unreadable or older block falls back to plain text; a refused one inserts
  // nothing.
  if (result == kNotOwnFormat) {
    HANDLE plain = IsClipboardFormatAvailable(CF_TEXT) ? GetClipboardData(CF_TEXT) : nullptr;
    if (plain == nullptr) {
      MessageBeep(0xFFFFFFFF);
    } else {
      const auto* text = static_cast<const char*>(GlobalLock(plain));
      // The bytes are copied while the memory is locked, as the pointer is not valid after the
      // unlock. The length stops at the first zero or the block's end.
      const std::string bytes(text, text ? strnlen(text, GlobalSize(plain)) : 0);
      GlobalUnlock(plain);
      mapper_ = edit_mapper_ ? edit_mapper_ : mapper_;
      if (!bytes.empty() && EditInsert(std::clamp(caret, 0, CharCount()), bytes.c_str()) == 0) modified_in_edit_ = 1;
    }
  }
  // Reached on each path after a successful open; until then other programs cannot open the
  // clipboard.
  CloseClipboard();
  return 1;
}

}  // namespace vexport
