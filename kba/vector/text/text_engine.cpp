// SPDX-License-Identifier: GPL-3.0-or-later
// The text engine's object: its document and outputs, the loading of paragraphs and runs, the
// placement record and its baseline, the one-call render of a rich-text style, the queries and
// the export back to a rich-text style.
#include "kba/vector/text/text_engine.h"

#include <cmath>
#include <cstring>
#include <new>

#include "kba/style_create.h"
#include "kba/text_data.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/geometry/outline_edits.h"
#include "kba/vector/geometry/outline_measures.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/styles/style_kinds.h"
#include "kba/vector/styles/text_data_chars.h"

namespace {

// The subtraction is done in double, so corners that lie far apart do not overflow a 32-bit
// difference.
double Distance(const POINT& a, const POINT& b) { return std::hypot(double(b.x) - a.x, double(b.y) - a.y); }

// trunc(length x value / nominal + 0.5), 0 for a nominal size of 0.
int32_t Scaled(double length, int64_t value, int32_t nominal) {
  // The product is taken in double before the cast. Length 100, value 3 and nominal 7 give 42.86 +
  // 0.5, cut to 43.
  return nominal ? static_cast<int32_t>(length * double(value) / nominal + 0.5) : 0;
}

// An open line of two points, (0,0) and (length,0).
uint8_t* StraightBaseline(int32_t length) {
  // The block has room for one polyline of two points and belongs to the caller. Null means that
  // the allocation failed, which SetPlacement turns into E_OUTOFMEMORY.
  uint8_t* block = mpplMegaPackAlloc(1, 2);
  if (!block) return nullptr;
  POINT points[2] = {{0, 0}, {length, 0}};
  int32_t kinds[2] = {kKindLine, kKindEnd};
  tagMEGAPLINE_RT line{points, kinds, 2, 0};
  mpplMegaPackAlloc_AssignPlineFromMPL(block, 0, &line);
  return block;
}

}  // namespace

COrvTextEngine::COrvTextEngine() {
  cache_.Attach(static_cast<IOrvCharCache*>(KvdGetStockClassObject(CLSID_CharCache, IID_IOrvCharCache, 1)));
}

// The typing style goes first and Clear next, because both give style uses back and need the style
// manager that styles_ still holds. Outputs still attached are released last.
COrvTextEngine::~COrvTextEngine() {
  typing_.Release();
  Clear();
  DetachOutput(nullptr, nullptr);
}

// A failed QueryInterface leaves the engine as it was. If GetStyleManager fails, the new document
// is already bound but styles_ is empty, and BeginParagraph and AddRun then answer E_UNEXPECTED.
// Since document_ is a bare pointer, the caller has to keep the document alive while the engine
// uses it.
HRESULT COrvTextEngine::SetDocument(IUnknown* document) {
  if (!document) return E_INVALIDARG;
  IOrvDocument* doc = nullptr;
  HRESULT result = document->QueryInterface(IID_IOrvDocument, reinterpret_cast<void**>(&doc));
  if (FAILED(result)) return result;
  doc->Release();  // the engine does not keep the document alive
  // The typing style's use belongs to the manager being left.
  typing_.Release();
  document_ = doc;
  typing_.Bind(doc);
  styles_.Clear();
  IOrvStyleManager* manager = nullptr;
  result = doc->GetStyleManager(&manager);
  if (FAILED(result)) return result;
  styles_.Attach(manager);
  return S_OK;
}

// Whatever was attached is released first, even when the new output is then refused, so at most
// one of the three output pointers is set. A null output just detaches.
HRESULT COrvTextEngine::AttachOutput(IUnknown* output, REFIID iid) {
  DetachOutput(nullptr, nullptr);
  if (!output) return S_OK;
  void* made = nullptr;
  if (IsEqualIID(iid, IID_IOrvPath)) {
    const HRESULT result = output->QueryInterface(iid, &made);
    if (SUCCEEDED(result)) out_path_.Attach(static_cast<IOrvPath*>(made));
    return result;
  }
  if (IsEqualIID(iid, IID_IOrvDrawContext)) {
    const HRESULT result = output->QueryInterface(iid, &made);
    if (SUCCEEDED(result)) out_context_.Attach(static_cast<IOrvDrawContext*>(made));
    return result;
  }
  if (IsEqualIID(iid, IID_IOrvPathWithStyles)) {
    const HRESULT result = output->QueryInterface(iid, &made);
    if (SUCCEEDED(result)) out_styled_.Attach(static_cast<IOrvPathWithStyles*>(made));
    return result;
  }
  return E_INVALIDARG;
}

// With an `output` pointer the held reference passes to the caller, who must release it; with null
// it is released here. When nothing is attached, neither `output` nor `iid` is written.
HRESULT COrvTextEngine::DetachOutput(IUnknown** output, IID* iid) {
  const auto hand = [&](IUnknown* held, const IID& id) {
    if (!held) return;
    if (output) {
      *output = held;
      if (iid) *iid = id;
    } else {
      held->Release();
    }
  };
  hand(out_path_.Detach(), IID_IOrvPath);
  hand(out_context_.Detach(), IID_IOrvDrawContext);
  hand(out_styled_.Detach(), IID_IOrvPathWithStyles);
  return S_OK;
}

// Each paragraph entry and each character holds one use of its style, except those with kNoStyle.
// The uses are given back before the lists are emptied, since the lists are the only record here
// of what is owed.
void COrvTextEngine::ClearText() {
  if (styles_) {
    for (uint32_t style : paragraphs_) {
      if (style != kNoStyle) styles_->ReleaseUse(style);
    }
    for (const TextChar& c : chars_) {
      if (c.style != kNoStyle) styles_->ReleaseUse(c.style);
    }
  }
  paragraphs_.clear();
  lines_.clear();
  chars_.clear();
}

// Resets the text, the baseline, the frame and the caret, but keeps the document, the style
// manager, the attached output and the clip and plain settings. Clearing prepared_ is what lets a
// later Layout run again.
HRESULT COrvTextEngine::Clear() {
  caret_state_ = TextCaretState{};
  delete[] path_;
  path_ = nullptr;
  placement_ = tagTEXTPLACEMENT{};
  prepared_ = false;
  pass_ = kPassIdle;
  pass_data_ = nullptr;
  frame_matrix_ = tagTRANSFORMMATRIX2D{};
  uniform_ = 0;
  uniform_scale_ = 1;
  frame_angle_ = 0;
  direction_[0] = 0;
  direction_[1] = 1;
  width_ = frame_height_ = total_height_ = 0;
  overflow_ = 0;
  mirrored_ = 0;
  longest_ = 0;
  ClearText();
  return S_OK;
}

HRESULT COrvTextEngine::SetClipToFrame(uint32_t clip) {
  clip_ = clip;
  return S_OK;
}

HRESULT COrvTextEngine::SetPlainMode(uint32_t plain) {
  if (plain_ == plain) return S_FALSE;
  plain_ = plain;
  return S_OK;
}

// Clear also drops the text, so the placement has to be set before the paragraphs and runs are
// added. The baseline is duplicated because PrepareFrame changes it in place.
HRESULT COrvTextEngine::SetPlacement(const tagTEXTPLACEMENT* placement) {
  if (!placement) return E_INVALIDARG;
  Clear();
  std::memcpy(&placement_, placement, sizeof placement_);
  const int32_t length = static_cast<int32_t>(Distance(placement_.p0, placement_.p1) + 0.5);
  path_ = placement_.baseline ? mpplMegaPackDuplicate(placement_.baseline) : StraightBaseline(length);
  if (!path_) return E_OUTOFMEMORY;
  // Only when both nominal sizes are zero are they taken from the corners: p0 (0,0) and p1
  // (300,400) give a width of 500. If just one is zero it stays so, and Scaled answers 0 for that
  // direction.
  if (!placement_.width && !placement_.height) {
    placement_.width = length;
    placement_.height = static_cast<int32_t>(Distance(placement_.p0, placement_.p3) + 0.5);
  }
  return S_OK;
}

// Style 0 is refused, while kNoStyle is accepted and takes no use. The use is added after the
// push, so a failed push leaves nothing to give back.
HRESULT COrvTextEngine::BeginParagraph(uint32_t paragraph_style) {
  if (paragraph_style == 0) return E_INVALIDARG;
  if (!styles_) return E_UNEXPECTED;
  try {
    paragraphs_.push_back(paragraph_style);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (paragraph_style != kNoStyle) styles_->AddUse(paragraph_style);
  return S_OK;
}

HRESULT COrvTextEngine::AddRun(uint32_t text_style, BSTR characters, uint32_t) {
  if (!styles_) return E_UNEXPECTED;
  // A run without a style takes the font style of the latest paragraph entry, so BeginParagraph
  // must come first. It fails if that paragraph has no style or its style names no font.
  if (text_style == kNoStyle) {
    if (paragraphs_.empty() || paragraphs_.back() == kNoStyle) return E_FAIL;
    void* object = nullptr;
    if (FAILED(styles_->GetStyle(paragraphs_.back(), &object, IID_IOrvParStyle))) return E_FAIL;
    text_style = static_cast<IOrvParStyle*>(object)->GetFontStyle();
    static_cast<IOrvParStyle*>(object)->Release();
    if (text_style == kNoStyle) return E_FAIL;
  }
  if (!characters) return S_OK;
  const size_t length = SysStringLen(characters);
  // The first call, with no buffer, returns the number of UTF-16 units; the second fills the
  // string.
  std::u16string units(KvdTextToUtf16(characters, length, nullptr, 0), u'\0');
  KvdTextToUtf16(characters, length, units.data(), units.size());
  try {
    // Every UTF-16 unit becomes an entry of its own with its own style use, so a character outside
    // the basic plane takes two. If memory runs out midway, the entries already added stay, each
    // with its use counted.
    for (char16_t unit : units) {
      TextChar c;
      c.style = text_style;
      c.code = unit;
      chars_.push_back(c);
      styles_->AddUse(text_style);
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// Runs once per placement: prepared_ stays set until Clear, which also drops the baseline, so
// another Layout needs SetPlacement and the text again. An engine without characters answers
// S_FALSE before anything else is checked.
HRESULT COrvTextEngine::Layout() {
  if (chars_.empty()) return S_FALSE;
  // A second layout would prepare the frame again on top of the first.
  if (prepared_ || !path_) return E_UNEXPECTED;
  // The breaker and the alignment take every line's style from a paragraph entry.
  if (paragraphs_.empty()) return E_UNEXPECTED;
  uint32_t flags = 0;
  if (out_context_ && SUCCEEDED(out_context_->GetFlags(&flags)) && (flags & kDrawModeMask)) {
    placement_.flags |= kTextOutlinesOnly;
  }
  PrepareFrame();
  prepared_ = true;
  Relayout();
  return S_OK;
}

// Frame text keeps its baseline as given and runs downwards along (0,1). Other text has its
// baseline carried through the frame matrix, and its direction is the unit vector of a transformed
// vertical line. That line is long so that rounding to whole coordinates hardly changes its angle.
void COrvTextEngine::PrepareFrame() {
  textPrepareFrameMatrix(&placement_, &frame_matrix_, &uniform_, &uniform_scale_, &frame_angle_);
  tagMEGAPPLINE_RT path = Path();
  const bool frame_text = placement_.flags & kTextFrameText;
  if (frame_text) {
    frame_height_ = placement_.height;
    direction_[0] = 0;
    direction_[1] = 1;
  } else {
    POINT ends[2] = {{0, 0}, {0, 254000}};
    mtTransformPointInplace(ends, 2, &frame_matrix_);
    const double dx = ends[1].x - ends[0].x, dy = ends[1].y - ends[0].y;
    const int32_t length = static_cast<int32_t>(std::hypot(dx, dy));
    direction_[0] = length ? float(dx / length) : 0.0f;
    direction_[1] = length ? float(dy / length) : 1.0f;
    mtTransformMegalineInplace(&path, &frame_matrix_);
    frame_height_ = static_cast<int32_t>(Distance(placement_.p0, placement_.p3));
  }
  if (placement_.flags & kTextUpsideDown) ReverseMegaPPLine(&path);
  mirrored_ = 0;
  if (!frame_text) {
    const auto sign = [](int32_t v) { return (v > 0) - (v < 0); };
    const POINT& p0 = placement_.p0;
    const POINT& p1 = placement_.p1;
    const POINT& p3 = placement_.p3;
    // The signs show which way the frame turns. With p0 (0,0), p1 (100,0) and p3 (0,50), s is 1;
    // with p3 at (0,-50) it is -1 and the frame is mirrored. The flag is toggled, so one already
    // set is cleared.
    const int s = sign(p3.y - p0.y) * sign(p1.x - p0.x) - sign(p3.x - p0.x) * sign(p1.y - p0.y);
    if (s < 0) {
      mirrored_ = 1;
      placement_.flags ^= kTextMirrored;
    }
  }
  // Measured after the transformation, so this is the baseline's real length and can differ from
  // placement_.width.
  width_ = mpplLength(&path);
}

// The overflow is answered even when `info` is null or has the wrong size. If no line fits,
// first_shown and last_shown stay -1.
HRESULT COrvTextEngine::GetTextInfo(uint32_t* overflow, TEXTINFO* info) {
  if (overflow) *overflow = overflow_;
  if (!info) return S_OK;
  if (info->size != sizeof(TEXTINFO)) return E_INVALIDARG;
  TEXTINFO made{};
  made.size = sizeof made;
  made.lines = static_cast<uint32_t>(lines_.size());
  made.first_shown = made.last_shown = -1;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (!lines_[i].Fits()) continue;
    if (made.first_shown < 0) made.first_shown = static_cast<int32_t>(i);
    made.last_shown = static_cast<int32_t>(i);
  }
  int64_t advance = 0;
  for (const TextChar& c : chars_) {
    advance += c.Room();
    if (c.code == kParagraphMark) ++made.paragraph_marks;
  }
  made.advance = static_cast<int32_t>(advance);
  made.height = total_height_;
  made.advance_scaled = Scaled(Distance(placement_.p0, placement_.p1), advance, placement_.width);
  made.height_scaled = Scaled(Distance(placement_.p0, placement_.p3), total_height_, placement_.height);
  *info = made;
  return S_OK;
}

HRESULT COrvTextEngine::GetParagraphInfo(uint32_t paragraph, TEXTPARINFO* info) {
  if (!info || info->size != sizeof(TEXTPARINFO)) return E_INVALIDARG;
  TEXTPARINFO made{};
  made.size = sizeof made;
  made.first_line = made.last_line = -1;
  uint32_t ends = 0;
  for (size_t i = 0; i < lines_.size() && ends <= paragraph; ++i) {
    if (ends == paragraph) {
      if (made.first_line < 0) made.first_line = static_cast<int32_t>(i);
      made.last_line = static_cast<int32_t>(i);
      ++made.lines;
    }
    if (lines_[i].EndsParagraph()) ++ends;
  }
  int64_t advance = 0;
  uint32_t marks = 0;
  for (const TextChar& c : chars_) {
    if (marks > paragraph) break;
    if (marks == paragraph) advance += c.Room();
    if (c.code == kParagraphMark) ++marks;
  }
  made.advance = static_cast<int32_t>(advance);
  made.advance_scaled = Scaled(Distance(placement_.p0, placement_.p1), advance, placement_.width);
  made.flags = paragraph < paragraphs_.size() ? FlagsOf(static_cast<int>(paragraph)) : 0;
  *info = made;
  return S_OK;
}

HRESULT COrvTextEngine::GetEditor(IOrvTextEditor** editor) {
  if (!editor) return E_INVALIDARG;
  *editor = &editor_;
  editor_.AddRef();
  return S_OK;
}

HRESULT COrvTextEngine::RenderRichText(const tagTEXTPLACEMENT* placement, uint32_t rich_text_style,
                                       IUnknown* output, REFIID output_iid) {
  if (!styles_) return E_UNEXPECTED;
  IOrvStyle* style = nullptr;
  HRESULT result = styles_->GetStyle(rich_text_style, reinterpret_cast<void**>(&style), IID_IOrvStyle);
  if (FAILED(result)) return result;
  CLSID clsid{};
  void* data = nullptr;
  style->GetClassID(&clsid);
  result = IsEqualCLSID(clsid, CLSID_TextStyle) ? style->GetData(&data) : E_INVALIDARG;
  if (SUCCEEDED(result) && !data) result = E_INVALIDARG;
  if (FAILED(result)) {
    style->Release();
    return result;
  }
  const auto* block = static_cast<const tagTEXTDATA_RT*>(data);
  AttachOutput(output, output_iid);
  // This clears the engine's earlier text, so it has to precede the first BeginParagraph.
  SetPlacement(placement);
  std::wstring text;
  for (uint32_t p = 0; p < block->paragraphs; ++p) {
    const tagTEXTPARAGRAPH_RT& paragraph = block->table[p];
    BeginParagraph(paragraph.style);
    for (uint32_t r = 0; r < paragraph.runs; ++r) {
      const tagTEXTRUN_RT& run = paragraph.first_run[r];
      text.clear();
      KvdAppendUtf16(text, run.chars, run.count);
      BSTR characters = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
      AddRun(run.style, characters, 0);
      SysFreeString(characters);
    }
    EndParagraph();
  }
  // The block is the style's own data, so the style is held until the last run has been read.
  style->Release();
  Layout();
  Draw();
  DetachOutput(nullptr, nullptr);
  return S_OK;
}

HRESULT COrvTextEngine::ExportRichText(uint32_t* rich_text_style) {
  if (!rich_text_style) return E_INVALIDARG;
  // A block needs at least one paragraph to hold the characters.
  if (paragraphs_.empty() || !styles_) return E_FAIL;
  // The stages of each paragraph: a new one at every change of style and after every mark; a
  // mark closes the stage it ends.
  struct Stage {
    uint32_t style;
    std::u16string codes;
  };
  std::vector<std::vector<Stage>> stages(paragraphs_.size());
  size_t paragraph = 0;
  bool fresh = true;
  for (const TextChar& c : chars_) {
    auto& list = stages[paragraph];
    // A mark joins the open stage whatever its style: "ab" in style 5 and a mark in style 6 make
    // one stage of style 5. A mark alone in its paragraph opens a stage with its own style.
    // `fresh` is tested first because back() needs a non-empty list.
    if (fresh || (list.back().style != c.style && c.code != kParagraphMark)) list.push_back({c.style, {}});
    list.back().codes.push_back(c.code);
    fresh = false;
    // Characters after more marks than there are paragraph entries stay in the last paragraph,
    // which keeps the index inside `stages`.
    if (c.code == kParagraphMark && paragraph + 1 < stages.size()) {
      ++paragraph;
      fresh = true;
    }
  }
  uint32_t runs = 0, count = 0;
  for (auto& list : stages) {
    // An empty paragraph still gets one run, with no characters and kNoStyle. It is added before
    // the totals are taken, because the block is allocated for exactly these counts.
    if (list.empty()) list.push_back({kNoStyle, {}});
    runs += static_cast<uint32_t>(list.size());
    for (const Stage& s : list) count += static_cast<uint32_t>(s.codes.size());
  }
  tagTEXTDATA_RT* block = textDataAlloc(static_cast<uint32_t>(paragraphs_.size()), runs, count);
  if (!block) return E_OUTOFMEMORY;
  for (uint32_t p = 0; p < stages.size(); ++p) {
    textDataAlloc_AssignParagraph(block, p, static_cast<uint32_t>(stages[p].size()));
    block->table[p].style = paragraphs_[p];
    for (uint32_t r = 0; r < stages[p].size(); ++r) {
      const Stage& s = stages[p][r];
      textDataAlloc_AssignStage(block, p, r, static_cast<uint32_t>(s.codes.size()));
      tagTEXTRUN_RT& run = block->table[p].first_run[r];
      run.style = s.style;
      std::copy(s.codes.begin(), s.codes.end(), run.chars);
    }
  }
  const HRESULT result = styleCreateRichText(rich_text_style, styles_.get(), block);
  textDataFree(block);
  return result;
}

extern "C" HRESULT KvdCreateTextEngine(IOrvTextEngine** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  auto* engine = new (std::nothrow) COrvTextEngine;
  if (!engine) return E_OUTOFMEMORY;
  // QueryInterface adds the reference that the caller owns and must release.
  return engine->QueryInterface(IID_IOrvTextEngine, reinterpret_cast<void**>(out));
}
