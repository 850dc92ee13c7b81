// SPDX-License-Identifier: GPL-3.0-or-later
// Text data blocks: the whole text of a text object in one block of paragraphs, their style
// runs and the UTF-16 characters of all runs. Paragraphs name a paragraph style and runs a
// character style by id (-1: none). The block's pointers are absolute addresses inside it, so
// a copied block is re-based before use; bytes from outside are accepted only through the
// checked entry, which computes every pointer from the block's own counts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/export.h"
#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

struct IOrvStyleManager;

#pragma pack(push, 1)
struct tagTEXTRUN_RT {
  uint32_t count;     // characters of the run
  char16_t* chars;    // its first character, null for an empty run
  uint32_t style;     // character style id, -1: the paragraph's font
};
struct tagTEXTPARAGRAPH_RT {
  uint32_t runs;
  uint32_t style;     // paragraph style id, -1: none
  tagTEXTRUN_RT* first_run;
};
struct tagTEXTDATA_RT {
  uint32_t length;    // 24 + 16 x (paragraphs + runs) + 2 x characters
  uint8_t* own;       // the block's address when its pointers were last made valid
  uint32_t paragraphs;
  tagTEXTPARAGRAPH_RT* table;
};
#pragma pack(pop)
static_assert(sizeof(tagTEXTRUN_RT) == 16 && sizeof(tagTEXTPARAGRAPH_RT) == 16 && sizeof(tagTEXTDATA_RT) == 24);

constexpr char16_t kTextParagraphEnd = 13;

extern "C" {
// 24 + 16 x (paragraphs + runs) + 2 x characters.
KBA_API uint32_t textDataCalcSize(uint32_t paragraphs, uint32_t runs, uint32_t characters);
// Sets the header, paragraph 0's run address and run 0's character address; null: nothing.
KBA_API void textDataInit(tagTEXTDATA_RT* block, uint32_t paragraphs, uint32_t runs, uint32_t characters);
// A new block set up as textDataInit, or null.
KBA_API tagTEXTDATA_RT* textDataAlloc(uint32_t paragraphs, uint32_t runs, uint32_t characters);
// Gives paragraph `index` its run count and places it behind the previous paragraph.
KBA_API void textDataAlloc_AssignParagraph(tagTEXTDATA_RT* block, uint32_t index, uint32_t runs);
// Gives a run its character count and places its characters behind the previous run's.
KBA_API void textDataAlloc_AssignStage(tagTEXTDATA_RT* block, uint32_t paragraph, uint32_t run, uint32_t count);
// Re-bases the pointers of a block that was copied or moved. The block is first checked
// against its own length word as textDataCheck does; a block that fails is left as it was.
KBA_API void textDataValidate(tagTEXTDATA_RT* block);
// The one entry for blocks from outside (a record, a package, the clipboard): `size` bytes that
// claim to be a block. They are one when the length word is at most `size` and equals the size
// of the counts the entries give (64-bit arithmetic), and every stored pointer, moved by the
// distance the block moved, lies inside its table, the runs of each paragraph inside the run
// table and the characters of each run inside the character area. Then the pointers are set
// for the block's place and true answered; otherwise nothing changes and false is answered.
KBA_API bool textDataCheck(tagTEXTDATA_RT* block, size_t size);
// A validated copy, or null for null, a block that fails the check, or short memory.
KBA_API tagTEXTDATA_RT* textDataDuplicate(const tagTEXTDATA_RT* block);
KBA_API void textDataFree(tagTEXTDATA_RT* block);
// One AddUse (ReleaseUse) for every paragraph and run style id that is not -1.
KBA_API void textAddRefStyles(IOrvStyleManager* manager, const tagTEXTDATA_RT* block);
KBA_API void textReleaseStyles(IOrvStyleManager* manager, const tagTEXTDATA_RT* block);
// Every CR LF, LF CR, lone CR and lone LF becomes one CR; null for null or short memory.
KBA_API BSTR textStringCnvCRLF2Enter(const wchar_t* text);
// Every CR becomes CR (cr != 0) followed by LF (lf != 0); null for null or short memory.
KBA_API BSTR textStringCnvEnter2CRLF(const wchar_t* text, int cr, int lf);
// 1 when there is no paragraph or every character is a tab, CR, space or no-break space.
KBA_API int textIsEmptyStyleData(const tagTEXTDATA_RT* block);
// The same for a NUL-terminated text; null gives 1.
KBA_API int textIsEmptyText(const wchar_t* text);
// The plain text with CR LF line ends; join != 0 leaves every CR out. Null for null.
KBA_API BSTR textExtractPlainText(const tagTEXTDATA_RT* block, int join);
// The text style's block through the document's style manager, as textExtractPlainText.
KBA_API BSTR textExtractPlainTextFromHSTYLE(IUnknown* document, uint32_t style, int join);
// 1 when the id is -1, anything is missing, or the text style's block is empty.
KBA_API int textIsEmptyStyle(IUnknown* document, uint32_t style);
}

