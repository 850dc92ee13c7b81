// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/text_data.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kba/styles.h"
#include "kba/vector/styles/style_targets.h"
#include "kba/vector/styles/text_data_chars.h"

namespace {

// Lays out, checks, copies and reads text blocks, each one allocation holding a header, a
// paragraph table, a run table and then UTF-16 characters. The tables hold absolute addresses, so
// a copied or moved block goes through textDataCheck, which tests each address as an offset from
// the recorded own address and then rewrites it for the new place. A new block comes from
// textDataAlloc and is filled by the two assign functions in ascending order, since addresses
// derive from the entry before. The style, emptiness and plain-text functions follow the addresses
// unchecked, so they need a block that is valid where it lies.
constexpr size_t kHeaderSize = sizeof(tagTEXTDATA_RT);
// Serves for paragraph and run entries alike. The tables are also indexed through their struct
// types, so both structs must stay 16 bytes wide.
constexpr size_t kEntrySize = 16;

uint8_t* Bytes(tagTEXTDATA_RT* block) { return reinterpret_cast<uint8_t*>(block); }
uint64_t Address(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

// The distance of a stored address from the block's recorded own address, which is its offset
// inside the block when the block was last valid.
uint64_t OffsetOf(const void* stored, const uint8_t* own) { return Address(stored) - Address(own); }

// Whether `count` entries of `width` bytes at `offset` lie inside [begin, end) on the grid of
// entries that starts at begin.
bool Inside(uint64_t offset, uint64_t count, uint64_t width, uint64_t begin, uint64_t end) {
  // An address below the block wraps to a huge offset and fails `offset <= end`. Dividing the
  // space left avoids overflow in count * width. With begin 40, end 72 and width 16, offset 56 has
  // room for one entry, so a count of 2 fails.
  return offset >= begin && offset <= end && (offset - begin) % width == 0 && count <= (end - offset) / width;
}

struct Layout {
  uint64_t runs_begin;  // offset of the run table
  uint64_t runs;        // entries in it
  uint64_t chars_begin;
};

// Counts the runs and characters the entries give and checks the paragraph and run addresses
// against the regions of that layout; touches nothing.
bool CheckLayout(tagTEXTDATA_RT* block, uint64_t length, Layout& layout) {
  const uint64_t paragraphs = block->paragraphs;
  // Needs length >= kHeaderSize, which textDataCheck tests first; otherwise the subtraction would
  // wrap. Passing this also keeps length - runs_begin from wrapping below.
  if (paragraphs > (length - kHeaderSize) / kEntrySize) return false;
  layout.runs_begin = kHeaderSize + kEntrySize * paragraphs;
  if (paragraphs > 0 && OffsetOf(block->table, block->own) != kHeaderSize) return false;
  auto* table = reinterpret_cast<tagTEXTPARAGRAPH_RT*>(Bytes(block) + kHeaderSize);
  layout.runs = 0;
  for (uint64_t i = 0; i < paragraphs; ++i) layout.runs += table[i].runs;
  if (layout.runs > (length - layout.runs_begin) / kEntrySize) return false;
  layout.chars_begin = layout.runs_begin + kEntrySize * layout.runs;
  for (uint64_t i = 0; i < paragraphs; ++i) {
    // The address of an empty entry is never followed, so its value is not judged; Rebase replaces
    // it with null.
    if (table[i].runs == 0) continue;
    if (!Inside(OffsetOf(table[i].first_run, block->own), table[i].runs, kEntrySize, layout.runs_begin,
                layout.chars_begin)) {
      return false;
    }
  }
  auto* runs = reinterpret_cast<tagTEXTRUN_RT*>(Bytes(block) + layout.runs_begin);
  uint64_t chars = 0;
  for (uint64_t j = 0; j < layout.runs; ++j) {
    if (runs[j].count == 0) continue;
    chars += runs[j].count;
    if (!Inside(OffsetOf(runs[j].chars, block->own), runs[j].count, sizeof(char16_t), layout.chars_begin, length)) {
      return false;
    }
  }
  // The characters must end exactly at the block's length. One paragraph with runs of 3 and 4
  // characters needs header + 16 + 32 + 14 bytes, neither more nor less.
  return layout.chars_begin + sizeof(char16_t) * chars == length;
}

// Sets every address from the offsets the check accepted; empty entries get null.
void Rebase(tagTEXTDATA_RT* block, const Layout& layout) {
  // The old own address is kept for the whole rewrite because every stored address is still
  // relative to it; block->own changes last.
  uint8_t* const own = block->own;
  uint8_t* const base = Bytes(block);
  auto* table = reinterpret_cast<tagTEXTPARAGRAPH_RT*>(base + kHeaderSize);
  for (uint32_t i = 0; i < block->paragraphs; ++i) {
    table[i].first_run = table[i].runs == 0 ? nullptr
                                            : reinterpret_cast<tagTEXTRUN_RT*>(base + OffsetOf(table[i].first_run, own));
  }
  auto* runs = reinterpret_cast<tagTEXTRUN_RT*>(base + layout.runs_begin);
  for (uint64_t j = 0; j < layout.runs; ++j) {
    runs[j].chars = runs[j].count == 0 ? nullptr : reinterpret_cast<char16_t*>(base + OffsetOf(runs[j].chars, own));
  }
  block->table = table;
  block->own = base;
}

// Calls `visit` with every paragraph and then its runs.
template <typename Visit>
void ForEachStyle(const tagTEXTDATA_RT* block, Visit visit) {
  for (uint32_t i = 0; i < block->paragraphs; ++i) {
    const tagTEXTPARAGRAPH_RT& paragraph = block->table[i];
    visit(paragraph.style);
    for (uint32_t j = 0; j < paragraph.runs; ++j) visit(paragraph.first_run[j].style);
  }
}

template <typename Visit>
void ForEachChar(const tagTEXTDATA_RT* block, Visit visit) {
  for (uint32_t i = 0; i < block->paragraphs; ++i) {
    const tagTEXTPARAGRAPH_RT& paragraph = block->table[i];
    for (uint32_t j = 0; j < paragraph.runs; ++j) {
      const tagTEXTRUN_RT& run = paragraph.first_run[j];
      for (uint32_t k = 0; k < run.count; ++k) visit(run.chars[k]);
    }
  }
}

// Tab, carriage return, space and no-break space. A line feed (10) counts as text.
bool IsBlank(uint32_t c) { return c == 9 || c == 13 || c == 32 || c == 160; }

BSTR ToSystemString(const std::wstring& text) {
  return SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
}

// The block of a text style; null for any other style, whose data is no text block, or none.
tagTEXTDATA_RT* BlockOfStyle(IOrvStyle* style) {
  // The class is compared before GetData because the data pointer is untyped and may be cast to a
  // text block for this class only.
  CLSID clsid{};
  if (!style || FAILED(style->GetClassID(&clsid)) || !IsEqualCLSID(clsid, CLSID_TextStyle)) return nullptr;
  void* data = nullptr;
  return SUCCEEDED(style->GetData(&data)) ? static_cast<tagTEXTDATA_RT*>(data) : nullptr;
}

}  // namespace

// One paragraph, two runs and five characters give the header + 48 + 10 bytes.
uint32_t textDataCalcSize(uint32_t paragraphs, uint32_t runs, uint32_t characters) {
  return kHeaderSize + kEntrySize * (paragraphs + runs) + sizeof(char16_t) * characters;
}

// Sets only the first paragraph's run address and the first run's character address; the assign
// functions derive the later ones. It clears nothing, so counts and styles keep what the memory
// held.
void textDataInit(tagTEXTDATA_RT* block, uint32_t paragraphs, uint32_t runs, uint32_t characters) {
  if (!block) return;
  block->length = textDataCalcSize(paragraphs, runs, characters);
  block->own = Bytes(block);
  block->paragraphs = paragraphs;
  block->table = reinterpret_cast<tagTEXTPARAGRAPH_RT*>(Bytes(block) + kHeaderSize);
  auto* run_table = reinterpret_cast<tagTEXTRUN_RT*>(block->table + paragraphs);
  if (paragraphs > 0) block->table[0].first_run = run_table;
  if (runs > 0) run_table[0].chars = reinterpret_cast<char16_t*>(run_table + runs);
}

tagTEXTDATA_RT* textDataAlloc(uint32_t paragraphs, uint32_t runs, uint32_t characters) {
  // The trailing () zeroes the block, so entries not yet assigned have zero counts and null
  // addresses. A failed allocation passes through textDataInit and comes back as null.
  auto* bytes = new (std::nothrow) uint8_t[textDataCalcSize(paragraphs, runs, characters)]();
  auto* block = reinterpret_cast<tagTEXTDATA_RT*>(bytes);
  textDataInit(block, paragraphs, runs, characters);
  return block;
}

// Call in ascending index order, after the previous paragraph's runs have their counts, since both
// addresses are read from them. If paragraph 0 has runs of 3 and 4 characters, paragraph 1 starts
// at run 2 and character 7.
void textDataAlloc_AssignParagraph(tagTEXTDATA_RT* block, uint32_t index, uint32_t runs) {
  if (!block || index >= block->paragraphs) return;
  tagTEXTPARAGRAPH_RT& paragraph = block->table[index];
  paragraph.runs = runs;
  if (index == 0) return;
  const tagTEXTPARAGRAPH_RT& previous = block->table[index - 1];
  paragraph.first_run = previous.first_run + previous.runs;
  if (previous.runs == 0 || runs == 0) return;
  const tagTEXTRUN_RT& last = previous.first_run[previous.runs - 1];
  paragraph.first_run->chars = last.chars + last.count;
}

// `run` must be below the paragraph's run count; only the block and paragraph index are tested.
// Run 0 keeps the character address it already has, and later runs start where the one before
// ends, so counts are given in order.
void textDataAlloc_AssignStage(tagTEXTDATA_RT* block, uint32_t paragraph, uint32_t run, uint32_t count) {
  if (!block || paragraph >= block->paragraphs) return;
  tagTEXTRUN_RT* entry = block->table[paragraph].first_run + run;
  entry->count = count;
  if (run == 0) return;
  const tagTEXTRUN_RT& previous = entry[-1];
  entry->chars = count == 0 ? nullptr : previous.chars + previous.count;
}

// `size` is the memory available and may exceed the block's recorded length. Addresses are
// rewritten only after the whole layout passes, so a rejected block is left unchanged.
bool textDataCheck(tagTEXTDATA_RT* block, size_t size) {
  if (!block || size < kHeaderSize || block->length < kHeaderSize || block->length > size) return false;
  Layout layout{};
  if (!CheckLayout(block, block->length, layout)) return false;
  Rebase(block, layout);
  return true;
}

// Takes the block's own length as the available size and drops the result, so a caller cannot tell
// whether the addresses were renewed.
void textDataValidate(tagTEXTDATA_RT* block) {
  if (block) textDataCheck(block, block->length);
}

tagTEXTDATA_RT* textDataDuplicate(const tagTEXTDATA_RT* block) {
  if (!block || block->length < kHeaderSize) return nullptr;
  auto* bytes = new (std::nothrow) uint8_t[block->length];
  if (!bytes) return nullptr;
  // The copied addresses still point into the source, and so does the copied own address. The
  // check turns them into offsets and rebases them onto the copy.
  std::memcpy(bytes, block, block->length);
  auto* copy = reinterpret_cast<tagTEXTDATA_RT*>(bytes);
  if (textDataCheck(copy, copy->length)) return copy;
  delete[] bytes;
  return nullptr;
}

// Matches the byte array made by textDataAlloc and textDataDuplicate; null is allowed.
void textDataFree(tagTEXTDATA_RT* block) { delete[] Bytes(block); }

// Adds one use per occurrence, so a style named by three runs gets three uses. textReleaseStyles
// walks the same way and must see the same styles for the counts to balance.
void textAddRefStyles(IOrvStyleManager* manager, const tagTEXTDATA_RT* block) {
  if (!manager || !block) return;
  ForEachStyle(block, [&](uint32_t id) {
    if (id != kNoStyle) manager->AddUse(id);
  });
}

void textReleaseStyles(IOrvStyleManager* manager, const tagTEXTDATA_RT* block) {
  if (!manager || !block) return;
  ForEachStyle(block, [&](uint32_t id) {
    if (id != kNoStyle) manager->ReleaseUse(id);
  });
}

BSTR textStringCnvCRLF2Enter(const wchar_t* text) {
  if (!text) return nullptr;
  std::wstring out;
  for (const wchar_t* c = text; *c; ++c) {
    if (*c != L'\r' && *c != L'\n') {
      out.push_back(*c);
      continue;
    }
    // A carriage return and line feed in either order make one break, while two equal characters
    // make two: "\r\n\r\n" gives "\r\r". Reading c[1] stays within the text because the terminator
    // follows at the latest.
    const wchar_t partner = *c == L'\r' ? L'\n' : L'\r';
    if (c[1] == partner) ++c;
    out.push_back(L'\r');
  }
  return ToSystemString(out);
}

// `cr` and `lf` choose what replaces each carriage return; with both zero, "a\rb" becomes "ab".
// Line feeds already present pass through.
BSTR textStringCnvEnter2CRLF(const wchar_t* text, int cr, int lf) {
  if (!text) return nullptr;
  std::wstring out;
  for (const wchar_t* c = text; *c; ++c) {
    if (*c != L'\r') {
      out.push_back(*c);
      continue;
    }
    if (cr) out.push_back(L'\r');
    if (lf) out.push_back(L'\n');
  }
  return ToSystemString(out);
}

int textIsEmptyStyleData(const tagTEXTDATA_RT* block) {
  if (!block) return 1;
  bool empty = true;
  ForEachChar(block, [&](char16_t c) { empty = empty && IsBlank(c); });
  return empty ? 1 : 0;
}

int textIsEmptyText(const wchar_t* text) {
  if (!text) return 1;
  for (const wchar_t* c = text; *c; ++c) {
    if (!IsBlank(static_cast<uint32_t>(*c))) return 0;
  }
  return 1;
}

// With `join`, paragraph ends are dropped and the paragraphs run together; otherwise each
// paragraph ends with one, added where the block lacks it. The caller frees the returned string.
BSTR textExtractPlainText(const tagTEXTDATA_RT* block, int join) {
  if (!block) return nullptr;
  std::vector<char16_t> units;
  for (uint32_t i = 0; i < block->paragraphs; ++i) {
    const tagTEXTPARAGRAPH_RT& paragraph = block->table[i];
    const size_t start = units.size();
    for (uint32_t j = 0; j < paragraph.runs; ++j) {
      const tagTEXTRUN_RT& run = paragraph.first_run[j];
      for (uint32_t k = 0; k < run.count; ++k) {
        if (!join || run.chars[k] != kTextParagraphEnd) units.push_back(run.chars[k]);
      }
    }
    // The size comparison comes first because, for an empty paragraph, back() would see the
    // previous paragraph's end or an empty vector.
    if (!join && (units.size() == start || units.back() != kTextParagraphEnd)) units.push_back(kTextParagraphEnd);
  }
  std::wstring plain;
  // Converting after all units are gathered lets a surrogate pair split between two runs become
  // one character.
  KvdAppendUtf16(plain, units.data(), units.size());
  BSTR joined = SysAllocStringLen(plain.data(), static_cast<uint32_t>(plain.size()));
  if (!joined) return nullptr;
  BSTR converted = textStringCnvEnter2CRLF(joined, 1, 1);
  SysFreeString(joined);
  return converted;
}

BSTR textExtractPlainTextFromHSTYLE(IUnknown* document, uint32_t style, int join) {
  IOrvStyle* text = KvdStyleOf(document, style);
  // The block belongs to the style, so the style is released only after the text has been
  // extracted.
  BSTR plain = textExtractPlainText(BlockOfStyle(text), join);
  if (text) text->Release();
  return plain;
}

// A missing style, or one that is not a text style, counts as empty.
int textIsEmptyStyle(IUnknown* document, uint32_t style) {
  IOrvStyle* text = KvdStyleOf(document, style);
  const tagTEXTDATA_RT* block = BlockOfStyle(text);
  const int empty = block ? textIsEmptyStyleData(block) : 1;
  if (text) text->Release();
  return empty;
}
