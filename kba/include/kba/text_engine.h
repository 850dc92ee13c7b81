// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's rich-text layout engine: paragraphs of styled runs of UTF-16 characters laid
// out in a text frame or along a path, glyph by glyph on the document's font styles, and handed
// to one output (a path, a path with styles or a draw context). Its queries report how the text
// fits; its export turns the text back into a rich-text style.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/object_packers.h"
#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

DEFINE_GUID(IID_IOrvTextEngine, 0xC5AFE474, 0x5203, 0x11D2, 0x99, 0x7E, 0x00, 0x4F, 0x49, 0x03, 0xAB, 0x62);
DEFINE_GUID(IID_IOrvTextEditor, 0xC5AFE475, 0x5203, 0x11D2, 0x99, 0x7E, 0x00, 0x4F, 0x49, 0x03, 0xAB, 0x62);

// Placement flags the engine reads.
constexpr uint32_t kTextReferenceMask = 0xF;        // 0 baseline, 1 ascent line, 2 middle, 3 descent line
constexpr uint32_t kTextVerticalMask = 0xF0;        // 0x00 top, 0x10 centred, 0x20 bottom
constexpr uint32_t kTextVerticalCentred = 0x10;
constexpr uint32_t kTextVerticalBottom = 0x20;
constexpr uint32_t kTextOrientationMask = 0xF00;    // 0 along the path, 0x100 upright, 0x200/0x300 slanted
constexpr uint32_t kTextWhiteBoxes = 0x01000000;
constexpr uint32_t kTextLinesOnly = 0x02000000;
constexpr uint32_t kTextOutlinesOnly = 0x08000000;
constexpr uint32_t kTextUpsideDown = 0x10000000;
constexpr uint32_t kTextFrameText = 0x20000000;
constexpr uint32_t kTextMirrored = 0x40000000;
constexpr uint32_t kTextBelowTop = 0x80000000;

// Overflow flags.
constexpr uint32_t kTextOverflowTop = 1;
constexpr uint32_t kTextOverflowBottom = 2;

struct TEXTINFO {
  uint32_t size;  // 36
  uint32_t lines;
  uint32_t paragraph_marks;
  int32_t first_shown;  // -1 when none
  int32_t last_shown;
  int32_t advance;  // frame units
  int32_t height;
  int32_t advance_scaled;  // document units
  int32_t height_scaled;
};
struct TEXTPARINFO {
  uint32_t size;  // 28
  uint32_t lines;
  int32_t first_line;  // -1 when none
  int32_t last_line;
  int32_t advance;
  int32_t advance_scaled;
  uint32_t flags;  // the paragraph style's flags word
};
static_assert(sizeof(TEXTINFO) == 36 && sizeof(TEXTPARINFO) == 28);

// The editing face of an engine: a caret and a selection over its laid-out lines. Extend keeps
// or widens the selection; a move answers 1 when nothing would change.
struct IOrvTextEditor : IUnknown {
  virtual HRESULT ShowCaret(BOOL show) = 0;
  virtual HRESULT GetCaretChar(void** character) = 0;
  virtual HRESULT SetCaretToChar(void* character, BOOL extend) = 0;
  virtual HRESULT SetCaretToPoint(POINT point, BOOL extend) = 0;
  virtual HRESULT CharLeft(BOOL extend) = 0;
  virtual HRESULT CharRight(BOOL extend) = 0;
  virtual HRESULT WordLeft(BOOL extend) = 0;
  virtual HRESULT WordRight(BOOL extend) = 0;
  virtual HRESULT LineUp(BOOL extend) = 0;
  virtual HRESULT LineDown(BOOL extend) = 0;
  virtual HRESULT LineStart(BOOL extend) = 0;
  virtual HRESULT LineEnd(BOOL extend) = 0;
  virtual HRESULT TextStart(BOOL extend) = 0;
  virtual HRESULT TextEnd(BOOL extend) = 0;
  virtual HRESULT ParagraphUp(BOOL extend) = 0;
  virtual HRESULT ParagraphDown(BOOL extend) = 0;
  virtual HRESULT Copy(BOOL query) = 0;
  virtual HRESULT Cut(BOOL query) = 0;
  virtual HRESULT Paste(BOOL query) = 0;
  virtual HRESULT Collapse() = 0;
  virtual HRESULT SelectAll() = 0;
  virtual HRESULT SelectLine() = 0;
  virtual HRESULT Backspace(uint32_t count) = 0;
  virtual HRESULT DeleteForward(uint32_t count) = 0;
  virtual HRESULT InsertParagraphBreak() = 0;
  virtual HRESULT InsertText(BSTR text) = 0;
  virtual HRESULT InsertChar(wchar_t character) = 0;
  virtual HRESULT SetParagraphStyle(uint32_t style) = 0;
  virtual HRESULT SetAlignment(uint32_t value) = 0;
  virtual HRESULT SetLineSpacing(float spacing) = 0;
  virtual HRESULT ApplyTypingStyle() = 0;
  virtual HRESULT SetFontFlags(uint32_t bits) = 0;
  virtual HRESULT ClearFontFlags(uint32_t bits) = 0;
  virtual HRESULT SetFontSize(float points) = 0;
  virtual HRESULT SetFontFace(uint32_t font_id) = 0;
  virtual HRESULT SetCharset(uint8_t charset) = 0;
  virtual HRESULT ApplyToolFill() = 0;
  virtual HRESULT ApplyToolPen() = 0;
};

struct IOrvTextEngine : IUnknown {
  virtual HRESULT SetDocument(IUnknown* document) = 0;
  virtual HRESULT RenderRichText(const tagTEXTPLACEMENT* placement, uint32_t rich_text_style, IUnknown* output,
                                 REFIID output_iid) = 0;
  virtual HRESULT AttachOutput(IUnknown* output, REFIID iid) = 0;
  virtual HRESULT DetachOutput(IUnknown** output, IID* iid) = 0;
  virtual HRESULT Clear() = 0;
  virtual HRESULT SetClipToFrame(uint32_t clip) = 0;
  virtual HRESULT SetPlainMode(uint32_t plain) = 0;
  virtual HRESULT SetPlacement(const tagTEXTPLACEMENT* placement) = 0;
  virtual HRESULT BeginParagraph(uint32_t paragraph_style) = 0;
  virtual HRESULT AddRun(uint32_t text_style, BSTR characters, uint32_t flags) = 0;
  virtual HRESULT EndParagraph() = 0;
  virtual HRESULT Layout() = 0;
  virtual HRESULT Draw() = 0;
  virtual HRESULT GetTextInfo(uint32_t* overflow, TEXTINFO* info) = 0;
  virtual HRESULT GetParagraphInfo(uint32_t paragraph, TEXTPARINFO* info) = 0;
  virtual HRESULT GetEditor(IOrvTextEditor** editor) = 0;
  virtual HRESULT ExportRichText(uint32_t* rich_text_style) = 0;
};

// A new engine with one reference; E_OUTOFMEMORY with *out null.
extern "C" KBA_API HRESULT KvdCreateTextEngine(IOrvTextEngine** out);
