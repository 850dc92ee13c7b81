// SPDX-License-Identifier: GPL-3.0-or-later
// The text layout engine's object: the characters, lines and paragraph entries of one text, the
// placement it is laid out in, the output it draws into, and the passes that walk the laid-out
// lines (drawing, hit testing, the selection band and the caret). Layout, the passes and the
// editor's positions live in files of their own.
#pragma once

#include <list>
#include <vector>

#include "kba/font_style.h"
#include "kba/orv_document.h"
#include "kba/orv_unknown.h"
#include "kba/text_engine.h"
#include "kba/vector/engine/matrices.h"
#include "kba/vector/render/draw_context.h"
#include "kba/vector/render/orv_path.h"
#include "kba/vector/text/text_editor.h"
#include "kba/vector/text/text_fonts.h"
#include "kba/vector/text/text_typing_style.h"

constexpr char16_t kParagraphMark = 13;
constexpr uint32_t kCharMeasured = 1;

struct TextChar {
  uint32_t style = kNoStyle;
  int32_t advance = 0;
  int32_t kerning = 0;
  int32_t height = 0;
  int32_t ascent = 0;
  int32_t descent = 0;  // negative
  int32_t leading = 0;
  char16_t code = 0;
  uint32_t flags = 0;
  int32_t Room() const { return advance + kerning; }
};
using CharList = std::list<TextChar>;
using CharIt = CharList::iterator;

constexpr uint8_t kLineEndsParagraph = 1;
constexpr uint8_t kLineFits = 2;

struct TextLine {
  CharIt first;
  CharIt last;
  uint32_t count = 0;
  int32_t height = 0;
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t extra = 0;
  std::vector<POINT> positions;
  std::vector<float> angles;
  uint8_t flags = 0;
  bool Fits() const { return flags & kLineFits; }
  bool EndsParagraph() const { return flags & kLineEndsParagraph; }
};

// A place in the text: the line, the index within it, the character it stands before, and
// whether it shows at the end of the previous line.
struct TextPos {
  int line = -1;
  int index = -1;
  TextChar* character = nullptr;
  int after = 0;
  bool operator==(const TextPos&) const = default;
};

// Pass kinds.
constexpr int kPassIdle = 0;
constexpr int kPassDraw = 1;
constexpr int kPassHit = 2;
constexpr int kPassSelect = 3;

struct TextHit {
  int found = 0;
  int run_index = -1;
  int line = -1;
  int index = 0;
  TextChar* character = nullptr;
  POINT point{};
};

struct TextSelBand {
  std::vector<POINT> top;
  std::vector<POINT> bottom;
  uint32_t flags = 0;
};
constexpr uint32_t kBandStartWidened = 1;
constexpr uint32_t kBandEndWidened = 2;
constexpr uint32_t kBandHoldsStart = 4;
constexpr uint32_t kBandHoldsEnd = 8;

// What the editor keeps of the caret and the selection; the passes read it to draw them.
struct TextCaretState {
  int hide_count = 1;
  TextPos caret;
  TextPos anchor;
  int selection = 0;
};

class COrvTextEngine final : public COrvUnknown<IOrvTextEngine, IID_IOrvTextEngine> {
 public:
  COrvTextEngine();
  ~COrvTextEngine() override;

  HRESULT SetDocument(IUnknown* document) override;
  HRESULT RenderRichText(const tagTEXTPLACEMENT* placement, uint32_t rich_text_style, IUnknown* output,
                         REFIID output_iid) override;
  HRESULT AttachOutput(IUnknown* output, REFIID iid) override;
  HRESULT DetachOutput(IUnknown** output, IID* iid) override;
  HRESULT Clear() override;
  HRESULT SetClipToFrame(uint32_t clip) override;
  HRESULT SetPlainMode(uint32_t plain) override;
  HRESULT SetPlacement(const tagTEXTPLACEMENT* placement) override;
  HRESULT BeginParagraph(uint32_t paragraph_style) override;
  HRESULT AddRun(uint32_t text_style, BSTR characters, uint32_t flags) override;
  HRESULT EndParagraph() override { return S_OK; }
  HRESULT Layout() override;
  HRESULT Draw() override;
  HRESULT GetTextInfo(uint32_t* overflow, TEXTINFO* info) override;
  HRESULT GetParagraphInfo(uint32_t paragraph, TEXTPARINFO* info) override;
  HRESULT GetEditor(IOrvTextEditor** editor) override;
  HRESULT ExportRichText(uint32_t* rich_text_style) override;

  // Measure, break and place again after an edit; the frame stays prepared.
  void Relayout();

  // For the editor and white-box checks.
  CharList& Chars() { return chars_; }
  std::vector<TextLine>& Lines() { return lines_; }
  std::vector<uint32_t>& Paragraphs() { return paragraphs_; }
  IOrvDocument* Document() const { return document_; }
  IOrvStyleManager* Styles() const { return styles_.get(); }
  TextCaretState& CaretState() { return caret_state_; }
  TextTypingStyle& Typing() { return typing_; }
  // The font of a font style (its own description completed from its parents); null for others.
  COrvSmartPtr<IOrvFontStyle> FontOf(uint32_t style) const;
  bool HasDrawContext() const { return out_context_.get() != nullptr; }
  uint32_t PlacementFlags() const { return placement_.flags; }
  int32_t AvailableWidth() const { return width_; }
  // The paragraph entry a line belongs to (by the paragraph ends before it), -1 without entries.
  int ParagraphOfLine(size_t line) const;
  // The start of each character along the line by its paragraph's alignment, before mapping.
  std::vector<int32_t> AlignedStarts(size_t line) const;

  // The passes.
  HRESULT RunPass(int kind, void* data);
  HRESULT DrawRange(int kind, void* data, TextPos start, TextPos end);
  HRESULT DrawSelection(TextPos anchor, TextPos caret);
  HRESULT DrawCaret();
  // Swaps the two so that the first comes first in the text; E_FAIL when a line is not found.
  HRESULT OrderPositions(TextPos& a, TextPos& b) const;
  // The iterator of a position's character within its line.
  static CharIt CharAt(const TextLine& line, int index);

 private:
  struct LineEnd {
    CharIt last;
    bool paragraph_end;
  };
  struct Run {
    uint32_t style;
    size_t start;
    size_t count;
  };

  void ClearText();
  void PrepareFrame();
  void Measure();
  void BreakLines();
  LineEnd FindLineEnd(CharIt start);
  LineEnd OverflowEnd(CharIt start, CharIt at);
  bool MakeLine(CharIt first, CharIt last, bool paragraph_end, float spacing);
  void PlaceLines();
  void PlaceTop();
  void PlaceCentred();
  void PlaceBottom();
  bool BottomFits(const TextLine& line, int32_t o) const;
  bool TopFits(const TextLine& line, int32_t o) const;
  void MarkFits(TextLine& line, bool fits, uint32_t overflow_bit);
  void FinishLine(size_t line, int32_t o);
  void MapOntoPath(TextLine& line, const std::vector<int32_t>& starts);
  int Reference() const { return placement_.flags & kTextReferenceMask; }
  bool Unflipped() const;
  float SpacingOf(size_t paragraph) const;
  uint32_t FlagsOf(int paragraph) const;
  tagMEGAPPLINE_RT Path() const { return mpplMegaPackRecord(path_); }

  // Passes.
  HRESULT DrawTextLine(size_t line, size_t from, size_t to);
  HRESULT DrawRun(double* m, const Run& run, const TextLine& line);
  int32_t LineOffset(const TextLine& line) const;
  bool UsesOutlines(uint32_t fill, uint32_t pen) const;
  void GlyphMatrix(double* m, POINT offset, POINT position, float angle) const;
  void DrawGlyph(const double* m, IOrvFontStyle* font, const TextChar& c, uint32_t fill, uint32_t pen);
  bool HitGlyph(const double* m, IOrvFontStyle* font, const TextChar& c, int index);
  void SelectGlyph(const double* m, IOrvFontStyle* font, const TextChar& c, const TextLine& line);
  void ResolveHit(size_t run_start, size_t line_index);
  void DrawBand();
  void NativeRun(const Run& run, const TextLine& line, int32_t y, uint32_t fill);
  POINT ToDevice(POINT p) const;
  HDC DeviceDC() const;

  COrvTextEditor editor_{this};
  COrvSmartPtr<IOrvPath> out_path_;
  COrvSmartPtr<IOrvDrawContext> out_context_;
  COrvSmartPtr<IOrvPathWithStyles> out_styled_;
  tagTEXTPLACEMENT placement_{};
  uint8_t* path_ = nullptr;  // the engine's own packed baseline
  bool prepared_ = false;
  int pass_ = kPassIdle;
  void* pass_data_ = nullptr;
  tagTRANSFORMMATRIX2D frame_matrix_{};
  int uniform_ = 0;
  float uniform_scale_ = 1;
  float frame_angle_ = 0;
  float direction_[2] = {0, 1};
  int32_t width_ = 0;
  int32_t frame_height_ = 0;
  int32_t total_height_ = 0;
  uint32_t overflow_ = 0;
  int mirrored_ = 0;
  uint32_t longest_ = 0;
  uint32_t clip_ = 1;
  uint32_t plain_ = 0;
  CharList chars_;
  std::vector<TextLine> lines_;
  std::vector<uint32_t> paragraphs_;
  TextCaretState caret_state_;
  mutable TextFonts fonts_;
  COrvSmartPtr<IOrvCharCache> cache_;
  COrvSmartPtr<IOrvStyleManager> styles_;
  IOrvDocument* document_ = nullptr;
  TextTypingStyle typing_{this};  // holds a use in styles_
};
