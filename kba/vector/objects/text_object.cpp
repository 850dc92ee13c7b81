// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/objects/text_object.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <new>

#include "kba/object_packers.h"
#include "kba/runtime/builtin_objects.h"
#include "kba/text_data.h"
#include "kba/text_engine.h"
#include "kba/vector/geometry/flattening.h"
#include "kba/vector/geometry/outline_edits.h"
#include "kba/vector/geometry/outline_measures.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/objects/object_records.h"
#include "kba/vector/objects/object_undo.h"
#include "kba/vector/objects/shape_panel.h"
#include "kba/vector/objects/rect_union.h"
#include "kba/vector/render/draw_context.h"
#include "kba/vector/styles/style_kinds.h"
#include "kba/vector/styles/style_records_layout.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace {

// Byte offsets in the records: a frame record has its flags before the packed path, while a curve
// record has no flags and starts the path at 76.
constexpr uint32_t kFrameFlagsAt = 76;
constexpr uint32_t kFramePathAt = 80;
constexpr uint32_t kCurvePathAt = 76;
constexpr uint32_t kRecordPlainTextType = 64;
constexpr uint32_t kRecordSetText = 62;
constexpr uint32_t kRecordSetCharset = 63;
constexpr uint32_t kRecordSetFace = 82;
constexpr uint32_t kColorRecordAt = 40;
constexpr uint32_t kNoColorBit = 0x100;
constexpr int32_t kDrawnGrowth = 1000;
// Devices whose kind word carries this bit are interactive screens.
constexpr uint32_t kDeviceInteractive = 0x400;
// Undo step names: a text attribute, the alignment, the line spacing.
constexpr uint32_t kStepTextAttribute = 2290;
constexpr uint32_t kStepAlignment = 2291;
constexpr uint32_t kStepLineSpacing = 2338;

// A packed path begins with its own size in bytes. It is read by memcpy because a path inside a
// record need not be aligned; a null block has size 0.
uint32_t BlockSize(const uint8_t* block) {
  uint32_t size = 0;
  if (block) std::memcpy(&size, block, sizeof size);
  return size;
}

// A copy of the packed path at `at` inside the record, moved to its own block.
uint8_t* CopyPath(const tagORVTRANSPORTHEADER_RT* record, uint32_t at) {
  // The header must fit before its size field can be read. This also keeps record->size - at below
  // from wrapping round.
  if (record->size < at + kMegaPackHeaderSize) return nullptr;
  const auto* block = reinterpret_cast<const uint8_t*>(record) + at;
  const uint32_t size = BlockSize(block);
  // The size the path claims must cover its header and end inside the record. In a record of 300
  // bytes with the path at 80, at most 220 is accepted.
  if (size < kMegaPackHeaderSize || size > record->size - at) return nullptr;
  auto* copy = new (std::nothrow) uint8_t[size];
  if (!copy) return nullptr;
  std::memcpy(copy, block, size);
  // A block that fails the check is freed here, so a caller gets either a checked block that it
  // owns or null.
  if (!mpplMegaPackCheck(copy, size)) {
    delete[] copy;
    return nullptr;
  }
  return copy;
}

// The poly-polyline packed in a new block, or null.
uint8_t* Packed(const tagMEGAPPLINE_RT* mppl) { return mppl ? mpplMegaPackAllocFromMPPL(mppl) : nullptr; }

}  // namespace

// The object holds one use of its text style, taken in SetExtraStyle, and owns the packed path;
// both are given back here.
CTextObj::~CTextObj() {
  if (text_style_ != kNoStyle) {
    if (IOrvStyleManager* manager = StyleManager()) {
      manager->ReleaseUse(text_style_);
      manager->Release();
    }
  }
  delete[] path_;
}

HRESULT CTextObj::GetClassID(GUID* clsid) {
  if (!clsid) return E_INVALIDARG;
  *clsid = CLSID_TextObj;
  return S_OK;
}

HRESULT CTextObj::GetToolClassID(GUID* clsid) {
  if (!clsid) return E_INVALIDARG;
  *clsid = CLSID_TextTool;
  return S_OK;
}

HRESULT CTextObj::CanApplyRecord(uint32_t type, uint32_t options) {
  switch (RecordType(type)) {
    // An older frame record may have options 0 or 2, and a curve record 0, 4, 8 or 12; other bits
    // make the answer S_FALSE.
    case kRecordTextFrameOlder: return (options & ~2u) == 0 ? S_OK : S_FALSE;
    case kRecordTextFrame: return options <= 0xFFFF ? S_OK : S_FALSE;
    case kRecordCurve: return (options & ~0xCu) == 0 ? S_OK : S_FALSE;
    default: return S_FALSE;
  }
}

// The placement borrows path_ as its baseline, so it is good only until path_ is replaced. The
// corner frame_[2] is not passed on.
void CTextObj::Placement(tagTEXTPLACEMENT* placement) const {
  tagTEXTPLACEMENT p{};
  p.flags = flags_;
  p.baseline = path_;
  p.p0 = frame_[0];
  p.p1 = frame_[1];
  p.p3 = frame_[3];
  p.width = nominal_width_;
  p.height = nominal_height_;
  // Callers pass an uninitialised struct. Copying a zeroed local over it makes the fields not set
  // here reach the engine as zero.
  std::memcpy(placement, &p, sizeof p);
}

// The path object is created before the text is laid out, so *paths can be set even when a failure
// is returned, and the caller releases it in both cases. Without a text style the result is an
// empty path object, and overflow keeps the caller's value.
HRESULT CTextObj::GetTextPaths(IOrvPathWithStyles** paths, uint32_t* overflow) {
  *paths = nullptr;
  if (!document_) return E_UNEXPECTED;
  IOrvTextEngine* engine = nullptr;
  HRESULT result = KvdCreateTextEngine(&engine);
  if (FAILED(result)) return result;
  result = CreatePathWithStyles(paths, document_);
  if (SUCCEEDED(result)) result = engine->SetDocument(document_);
  if (SUCCEEDED(result) && text_style_ != kNoStyle) {
    tagTEXTPLACEMENT placement;
    Placement(&placement);
    result = engine->RenderRichText(&placement, text_style_, *paths, IID_IOrvPathWithStyles);
    if (overflow) engine->GetTextInfo(overflow, nullptr);
  }
  engine->Release();
  return result;
}

// path_ is kept in the frame's nominal coordinates, and the matrix of the placement takes it to
// document coordinates. The result is a separate poly-polyline that the caller frees with
// mtFreeMegaline, and null when there is no path or the transform fails.
tagMEGAPPLINE_RT* CTextObj::DocumentPath() const {
  if (!path_) return nullptr;
  tagTEXTPLACEMENT placement;
  Placement(&placement);
  tagTRANSFORMMATRIX2D matrix{};
  textPrepareFrameMatrix(&placement, &matrix, nullptr, nullptr, nullptr);
  tagMEGAPPLINE_RT nominal = mpplMegaPackRecord(path_);
  tagMEGAPPLINE_RT* out = nullptr;
  return SUCCEEDED(mtTransformMegaline(&nominal, &out, &matrix)) ? out : nullptr;
}

void CTextObj::RecalcBounds() {
  geometry_bounds_ = drawn_bounds_ = RECT{};
  IOrvPathWithStyles* paths = nullptr;
  uint32_t overflow = 0;
  // When the layout fails the drawn bounds stay empty, and the frame's box stands in for them
  // below.
  if (SUCCEEDED(GetTextPaths(&paths, &overflow)) && paths) paths->GetBounds(&drawn_bounds_);
  if (paths) paths->Release();
  // The baseline and its copy along the height edge, in document coordinates.
  RECT frame_box{};
  if (tagMEGAPPLINE_RT* path = DocumentPath()) {
    RECT box{};
    GetMPPLineBoundRect(path, &box, 0);
    JoinRect(&frame_box, box);
    // The same path is reused for the copy, so its first box has to be taken before the move. With
    // frame_[0] = (100, 100) and frame_[3] = (100, 2100) the shift is (0, 2000).
    tagTRANSFORMMATRIX2D shift{1, 0, 0, 1, double(frame_[3].x - frame_[0].x), double(frame_[3].y - frame_[0].y)};
    mtTransformMegalineInplace(path, &shift);
    GetMPPLineBoundRect(path, &box, 0);
    JoinRect(&frame_box, box);
    mtFreeMegaline(path);
  }
  // With the kTextFrameText flag the geometry is the extent of the text alone; otherwise it is the
  // frame joined with the text, which may reach beyond it. Text that draws nothing falls back to
  // the frame in both cases, so the object can still be found and selected by its bounds.
  if ((flags_ & kTextFrameText) && !IsEmptyRect(drawn_bounds_)) {
    geometry_bounds_ = drawn_bounds_;
  } else {
    geometry_bounds_ = frame_box;
    if (IsEmptyRect(drawn_bounds_)) {
      drawn_bounds_ = geometry_bounds_;
    } else {
      JoinRect(&geometry_bounds_, drawn_bounds_);
    }
  }
  const bool overflows = overflow & (kTextOverflowTop | kTextOverflowBottom);
  const bool empty_text = document_ && textIsEmptyStyle(document_, text_style_);
  marker_ = overflows || empty_text;
  // Overflow wins over emptiness: empty_ picks the grey marker in DrawMarker, and an overflowing
  // text gets the red one.
  empty_ = !overflows && empty_text;
  // The marker is drawn along the frame's baselines.
  if (marker_) JoinRect(&drawn_bounds_, frame_box);
  // The growth comes last, after all joins. An empty box must be skipped, since growing it would
  // turn it into a real box 2000 units wide around the origin.
  if (!IsEmptyRect(drawn_bounds_)) {
    drawn_bounds_.left -= kDrawnGrowth;
    drawn_bounds_.top -= kDrawnGrowth;
    drawn_bounds_.right += kDrawnGrowth;
    drawn_bounds_.bottom += kDrawnGrowth;
  }
}

HRESULT CTextObj::Rebuild() {
  RecalcBounds();
  return S_OK;
}

// Runs for older frame records. The text is laid out without a target, just to be measured; the
// baseline is fitted to the widest paragraph, and a second layout on the new baseline shows
// whether the frame has to grow in height.
void CTextObj::FitToText() {
  if (!document_ || !path_ || text_style_ == kNoStyle) return;
  IOrvTextEngine* engine = nullptr;
  if (FAILED(KvdCreateTextEngine(&engine))) return;
  engine->SetDocument(document_);
  tagTEXTPLACEMENT placement;
  Placement(&placement);
  engine->RenderRichText(&placement, text_style_, nullptr, IID_IOrvPath);
  TEXTINFO info{};
  info.size = sizeof info;
  engine->GetTextInfo(nullptr, &info);
  // The widest paragraph and its alignment.
  int32_t widest = 0;
  uint32_t alignment = 0;
  // The marks stand between paragraphs, so 2 marks mean the 3 paragraphs 0 to 2, and the loop
  // includes the last value.
  for (uint32_t p = 0; p <= info.paragraph_marks; ++p) {
    TEXTPARINFO paragraph{};
    paragraph.size = sizeof paragraph;
    // Among paragraphs of equal width the first one keeps its say on the alignment.
    if (FAILED(engine->GetParagraphInfo(p, &paragraph)) || paragraph.advance_scaled <= widest) continue;
    widest = paragraph.advance_scaled;
    alignment = paragraph.flags & 0xF;
  }
  tagMEGAPPLINE_RT* path = DocumentPath();
  if (path) {
    // The allowance depends on the flag. With a widest paragraph of 12000, a baseline of 10000 and
    // the flag clear, e is 2500 and half is 1251. Alignment 0 puts 2500 at the end, 1 puts it at
    // the start, and 2 to 4 put 1251 at both ends, so the text keeps its anchor. e is negative
    // when the baseline is longer than the text plus the allowance.
    const int32_t e = widest - mpplLength(path) + ((flags_ & kTextFrameText) ? 6000 : 500);
    const int32_t half = e / 2 + 1;
    const int32_t start = alignment == 1 ? e : (alignment >= 2 && alignment <= 4) ? half : 0;
    const int32_t end = alignment == 1 ? 0 : (alignment >= 2 && alignment <= 4) ? half : e;
    if (tagMEGAPPLINE_RT* extended = mpplExtend(path, -1, start, end)) {
      tagTRANSFORMMATRIX2D inverse{};
      // The ends were moved in document coordinates, so the path goes back to nominal ones before
      // it is packed. If a step fails, the old path_ stays.
      if (textPrepareInvFrameMatrix(&placement, &inverse)) {
        mtTransformMegalineInplace(extended, &inverse);
        if (uint8_t* packed = Packed(extended)) {
          // placement.baseline still points at this block, so the placement has to be filled again
          // before the next layout.
          delete[] path_;
          path_ = packed;
        }
      }
      mtFreeMegaline(extended);
    }
    mtFreeMegaline(path);
  }
  // A text taller than the frame makes the frame taller along its height edge.
  Placement(&placement);
  engine->Clear();
  engine->RenderRichText(&placement, text_style_, nullptr, IID_IOrvPath);
  engine->GetTextInfo(nullptr, &info);
  engine->Release();
  // A frame that is already tall enough is left alone; this step never makes it lower.
  if (info.height_scaled > nominal_height_) {
    const double dx = frame_[3].x - frame_[0].x, dy = frame_[3].y - frame_[0].y;
    const double length = std::hypot(dx, dy);
    nominal_height_ = info.height_scaled;
    if (length > 0) {
      // The corner moves along the existing edge, which keeps its direction: from (0, 0) and (0,
      // 3000) a height of 4500 gives (0, 4500). frame_[2] is then derived from the other three
      // corners, so the frame stays a parallelogram. An edge without length has no direction, and
      // its corners stay.
      frame_[3] = POINT{static_cast<LONG>(frame_[0].x + dx / length * info.height_scaled + 0.5),
                        static_cast<LONG>(frame_[0].y + dy / length * info.height_scaled + 0.5)};
      frame_[2] = POINT{frame_[1].x + frame_[3].x - frame_[0].x, frame_[1].y + frame_[3].y - frame_[0].y};
    }
  }
}

HRESULT CTextObj::LoadFrameRecord(const tagORVTRANSPORTHEADER_RT* record) {
  if (record->size < kFramePathAt) return E_INVALIDARG;
  RecordDataUndo(0);
  LoadFrame(record);
  flags_ = RecordGet<uint32_t>(record, kFrameFlagsAt);
  delete[] path_;
  path_ = CopyPath(record, kFramePathAt);
  if (!path_) return E_OUTOFMEMORY;
  // The bounds are emptied so that the test below can tell whether they have been worked out anew
  // in the meantime, as SetExtraStyle does, and a second layout is saved.
  geometry_bounds_ = RECT{};
  // The styles come after the frame and the path, because setting the text style lays the text out
  // along both.
  ApplyStyleRefs(record);
  if (RecordType(record->type) == kRecordTextFrameOlder) {
    FitToText();
    // FitToText may have changed the path and the frame, so bounds worked out before it no longer
    // hold.
    geometry_bounds_ = RECT{};
  }
  if (IsEmptyRect(geometry_bounds_)) RecalcBounds();
  NotifyChanged();
  return S_OK;
}

HRESULT CTextObj::LoadCurveRecord(const tagORVTRANSPORTHEADER_RT* record) {
  RecordDataUndo(0);
  // The new path is copied and checked before path_ is touched, so a record that fails here leaves
  // the old baseline in place.
  uint8_t* copy = CopyPath(record, kCurvePathAt);
  if (!copy) return E_OUTOFMEMORY;
  tagTEXTPLACEMENT placement;
  Placement(&placement);
  tagTRANSFORMMATRIX2D inverse{};
  tagMEGAPPLINE_RT document = mpplMegaPackRecord(copy);
  // A curve record has its path in document coordinates, the way PackRecord writes it. The inverse
  // of the current frame takes it to the nominal ones that path_ is kept in.
  if (textPrepareInvFrameMatrix(&placement, &inverse)) mtTransformMegalineInplace(&document, &inverse);
  delete[] path_;
  path_ = copy;
  RecalcBounds();
  NotifyChanged();
  return S_OK;
}

// Runs one change on the text style through EditStyleData, then works out the bounds and notifies.
// Two results are kept apart: result for the edit itself and operated for the change made inside
// it. A step name of 0 records no undo, and an object without a text style answers S_OK with
// nothing done.
template <typename Operation>
HRESULT CTextObj::ApplyTextOperation(uint32_t step_name, Operation operation) {
  if (text_style_ == kNoStyle) return S_OK;
  IOrvStyleManager* manager = StyleManager();
  if (!manager) return E_UNEXPECTED;
  // The step lives until the function returns, so the undo data, the edit and the new bounds all
  // fall inside it.
  std::unique_ptr<ObjectUndoStep> step(step_name ? new ObjectUndoStep(document_, step_name) : nullptr);
  if (step_name) RecordDataUndo(0);
  uint32_t id = text_style_;
  HRESULT operated = S_OK;
  const HRESULT result = EditStyleData(manager, &id, [&](IOrvStyle* style, void*) {
    void* object = nullptr;
    operated = style->QueryInterface(IID_IOrvTextStyle, &object);
    if (FAILED(operated)) return;
    operated = operation(*static_cast<IOrvTextStyle*>(object));
    static_cast<IOrvTextStyle*>(object)->Release();
  });
  // The edit may put another style index into id, so it is stored before the results are tested;
  // otherwise a failed operation could leave the object with an outdated index.
  text_style_ = id;
  manager->Release();
  if (FAILED(result)) return result;
  if (FAILED(operated)) return operated;
  RecalcBounds();
  NotifyChanged();
  return S_OK;
}

HRESULT CTextObj::SetText(const tagORVTRANSPORTHEADER_RT* record) {
  // The characters end at the record's end even without a terminator.
  const auto* units = reinterpret_cast<const uint8_t*>(record) + kRecordPayloadAt;
  std::wstring text;
  // The loop stops at a zero unit or where fewer than two bytes are left, so an odd last byte is
  // ignored. memcpy reads each unit without needing alignment.
  for (uint32_t at = kRecordPayloadAt; at + 2 <= record->size; at += 2, units += 2) {
    char16_t unit = 0;
    std::memcpy(&unit, units, 2);
    if (!unit) break;
    text.push_back(unit);
  }
  return ApplyTextOperation(0, [&](IOrvTextStyle& style) { return style.SetText(text.c_str()); });
}

HRESULT CTextObj::ApplyColorRecord(const tagORVTRANSPORTHEADER_RT* record) {
  if (record->size < kColorRecordAt + sizeof(tagCOLORDATALITE)) return E_INVALIDARG;
  RecordDataUndo(0);
  // The low byte picks the target, 1 for the outline and 2 for the fill, and bit 0x100 passes a
  // null colour. Options of 0x101 thus call SetOutlineColor with null.
  const uint32_t options = RecordGet<uint32_t>(record, kRecordPayloadAt);
  const tagCOLORDATALITE color = RecordGet<tagCOLORDATALITE>(record, kColorRecordAt);
  const tagCOLORDATALITE* colour = (options & kNoColorBit) ? nullptr : &color;
  switch (options & 0xFF) {
    case 1: return ApplyTextOperation(kStepTextAttribute, [&](IOrvTextStyle& s) { return s.SetOutlineColor(colour); });
    case 2: return ApplyTextOperation(kStepTextAttribute, [&](IOrvTextStyle& s) { return s.SetFillColor(colour); });
    default: return E_UNEXPECTED;
  }
}

HRESULT CTextObj::ApplyStylesRecord(const tagORVTRANSPORTHEADER_RT* record) {
  // Fill and pen references go into the text style, each in an undo step of its own. The whole
  // record then goes to the base class, which sees the same references again.
  for (uint32_t i = 0; i < record->count; ++i) {
    const StyleRef ref = RecordStyleRef(record, i);
    if (ref.kind == kStyleKindFill) {
      ApplyTextOperation(kStepTextAttribute, [&](IOrvTextStyle& s) { return s.SetFillStyle(ref.id); });
    } else if (ref.kind == kStyleKindPen) {
      ApplyTextOperation(kStepTextAttribute, [&](IOrvTextStyle& s) { return s.SetOutlineStyle(ref.id); });
    }
  }
  return CStdShapeObj4P::ApplyRecord(record);
}

HRESULT CTextObj::ApplyPickedStyle(uint32_t kind) {
  uint32_t picked = kNoStyle;
  const HRESULT found = PickStyleThroughHost(document_, kind, &picked);
  // S_FALSE is passed on as well, and OnPropertyChanged takes it to mean that there is nothing to
  // update.
  if (found != S_OK) return found;
  // The text style takes nothing of the picked style; the step still runs on a copy of the text.
  const HRESULT result = ApplyTextOperation(kStepTextAttribute, [](IOrvTextStyle&) { return S_OK; });
  if (IOrvStyleManager* manager = StyleManager()) {
    // The use that came with the picked style is given back, because the object does not keep that
    // style.
    manager->ReleaseUse(picked);
    manager->Release();
  }
  return result;
}

HRESULT CTextObj::OnPropertyChanged(uint32_t kind, intptr_t, IOrvUIManager* manager, uint32_t group,
                                    uint32_t control, int* changed, RECT* invalid) {
  ShapePanel panel{};
  if (kind != kPanelValueChanged || !FindShapePanel(manager, &panel) || panel.group != group) return S_FALSE;
  // This must be a copy: the operations below recalculate drawn_bounds_, and the area to redraw
  // has to cover both the old and the new place.
  RECT before = drawn_bounds_;
  HRESULT result = S_FALSE;
  int32_t number = 0;
  double real = 0;
  // The alignment controls in their order: left, right, centred, justified, justified to the end.
  constexpr uint32_t kAlignments[5] = {0, 1, 3, 2, 4};
  // The table turns a button's position into an alignment code: control 61 is index 2 and gives
  // code 3, centred.
  if (control >= 59 && control <= 63) {
    const uint32_t code = kAlignments[control - 59];
    result = ApplyTextOperation(kStepAlignment, [&](IOrvTextStyle& s) { return s.SetAlignment(code); });
  } else if (control == 50 || control == 58) {
    // The host's picked style of kind 16 (control 50) or 17 (control 58).
    result = ApplyPickedStyle(control == 50 ? 16 : 17);
    if (result == S_FALSE) return S_FALSE;
  } else if (control == 136 && SUCCEEDED(panel.Get(control, &real))) {
    result = ApplyTextOperation(kStepLineSpacing, [&](IOrvTextStyle& s) { return s.SetLineSpacing(float(real)); });
  } else if (control == 53 && SUCCEEDED(panel.Get(control, &real))) {
    // Control 53 lies inside the range 51 to 57 tested next, so it has to be caught first: its
    // value is read as a real number, the others as integers.
    result = ApplyTextOperation(kStepTextAttribute, [&](IOrvTextStyle& s) { return s.SetFontSize(float(real)); });
  } else if (control >= 51 && control <= 57 && SUCCEEDED(panel.Get(control, &number))) {
    result = ApplyTextOperation(kStepTextAttribute, [&](IOrvTextStyle& s) {
      switch (control) {
        case 51: return s.SetFaceByIndex(static_cast<uint32_t>(number));
        case 52: return s.SetCharSet(static_cast<uint32_t>(number) & 0xFF);
        case 54: return s.SetBold(number & 1);
        case 55: return s.SetItalic(number & 1);
        case 56: return s.SetUnderline(number & 1);
        default: return s.SetStrikeout(number & 1);
      }
    });
  } else {
    return S_FALSE;
  }
  if (FAILED(result)) return result;
  if (invalid) {
    JoinRect(invalid, before);
    JoinRect(invalid, drawn_bounds_);
  }
  if (changed) *changed = 1;
  // S_FALSE is the answer after a successful change too; the caller learns of the change through
  // changed and invalid.
  return S_FALSE;
}

HRESULT CTextObj::ApplyRecord(const tagORVTRANSPORTHEADER_RT* record) {
  // The record is checked before its type or payload is read, since the handlers below take
  // offsets from it.
  if (!RecordSound(record)) return E_INVALIDARG;
  switch (RecordType(record->type)) {
    case kRecordCurve: return LoadCurveRecord(record);
    case kRecordTextFrame:
    case kRecordTextFrameOlder: return LoadFrameRecord(record);
    case kRecordSetText: return SetText(record);
    case kRecordSetCharset: {
      const uint8_t charset = RecordGet<uint8_t>(record, kRecordPayloadAt);
      return ApplyTextOperation(kStepTextAttribute, [&](IOrvTextStyle& s) { return s.SetCharSet(charset); });
    }
    case kRecordSetFace: {
      const char* face = reinterpret_cast<const char*>(record) + kRecordPayloadAt;
      // The name may fill the record without a terminator, so its length is limited to the bytes
      // left and the string gets a terminator of its own.
      const std::string bounded(face, strnlen(face, record->size - kRecordPayloadAt));
      return ApplyTextOperation(kStepTextAttribute, [&](IOrvTextStyle& s) { return s.SetFaceName(bounded.c_str()); });
    }
    case kRecordApplyColor: return ApplyColorRecord(record);
    case kRecordApplyStyles: return ApplyStylesRecord(record);
    default: return CStdShapeObj4P::ApplyRecord(record);
  }
}

uint32_t CTextObj::PathSize() const { return BlockSize(path_); }

// The caller frees the string with SysFreeString. Null means that there is no document, no text
// style or no text extracted.
BSTR CTextObj::PlainText() const {
  return document_ && text_style_ != kNoStyle ? textExtractPlainTextFromHSTYLE(document_, text_style_, 0) : nullptr;
}

HRESULT CTextObj::GetRecordSize(uint32_t type, uint32_t* size, int no_styles) {
  if (!size) return E_INVALIDARG;
  uint32_t count = 0;
  CountStyleRefs(&count);
  // A reference takes 8 bytes, 4 for the style index and 4 for its kind, as WriteStyleRefs lays
  // them out: three references add 24.
  const uint32_t styles = no_styles ? 0 : 8 * count;
  switch (RecordType(type)) {
    case 0:
    case kRecordTextFrame:
      if (!path_) return E_FAIL;
      *size = kFramePathAt + PathSize() + styles;
      return S_OK;
    case kRecordCurve:
      if (!path_) return E_FAIL;
      *size = kCurvePathAt + PathSize() + styles;
      return S_OK;
    case kRecordPlainTextType: {
      // The text has to be extracted just to be measured. A record takes 38 bytes and two for each
      // character, so 5 characters give 48.
      BSTR text = PlainText();
      if (!text) return E_FAIL;
      *size = 38 + 2 * SysStringLen(text);
      SysFreeString(text);
      return S_OK;
    }
    default: return E_NOTIMPL;
  }
}

HRESULT CTextObj::PackRecord(uint32_t type, uint32_t capacity, tagORVTRANSPORTHEADER_RT* record, int no_styles) {
  if (!record) return E_INVALIDARG;
  uint32_t size = 0;
  // The size comes from GetRecordSize, so an unsupported type or a lacking path is turned down
  // there, before the caller's buffer is written.
  const HRESULT sized = GetRecordSize(type, &size, no_styles);
  if (FAILED(sized)) return sized;
  const uint32_t kind = RecordType(type);
  if (capacity < size) return kind == kRecordPlainTextType ? E_FAIL : E_INVALIDARG;
  // The zeros also end a plain text: the loop below writes the characters without a terminator.
  std::memset(record, 0, size);
  auto* bytes = reinterpret_cast<uint8_t*>(record);
  uint32_t count = 0;
  CountStyleRefs(&count);
  if (kind == kRecordPlainTextType) {
    WriteRecordHeader(record, size, 0, 0, kRecordPlainTextType, 0, 1);
    BSTR text = PlainText();
    const uint32_t length = SysStringLen(text);
    for (uint32_t i = 0; i < length; ++i) {
      const char16_t unit = static_cast<char16_t>(text[i]);
      std::memcpy(bytes + kRecordPayloadAt + 2 * i, &unit, 2);
    }
    SysFreeString(text);
    return S_OK;
  }
  if (kind == kRecordCurve) {
    WriteRecordHeader(record, kCurvePathAt, PathSize(), count, kRecordCurve, 0, no_styles);
    // A curve record is independent of the frame, so the path is packed in document coordinates,
    // not in the nominal ones of path_.
    tagMEGAPPLINE_RT* document = DocumentPath();
    uint8_t* block = Packed(document);
    mtFreeMegaline(document);
    if (!block) return E_OUTOFMEMORY;
    // The path lies unaligned in the record: copied there and given the addresses of its place.
    std::memcpy(bytes + kCurvePathAt, block, BlockSize(block));
    mpplMegaPackRebaseCopy(bytes + kCurvePathAt, block);
    delete[] block;
    return S_OK;
  }
  // Type 0 ends up here too and is written as a text frame record.
  WriteRecordHeader(record, kFramePathAt, PathSize(), count, kRecordTextFrame, 0, no_styles);
  PackFrame(record);
  RecordPut<uint32_t>(record, kFrameFlagsAt, flags_);
  std::memcpy(bytes + kFramePathAt, path_, PathSize());
  // The copied bytes still have the addresses of path_, so they are rebased to their place in the
  // record; path_ itself is unchanged.
  mpplMegaPackRebaseCopy(bytes + kFramePathAt, path_);
  return S_OK;
}

HRESULT CTextObj::GetBounds(RECT* bounds, uint32_t selector) {
  if (!bounds) return E_INVALIDARG;
  // Selectors other than the geometry one get the drawn bounds. The rectangle is written or joined
  // even when the geometry is empty, and the return value alone reports that.
  const RECT& chosen = (selector & 0xF) == kBoundsGeometry ? geometry_bounds_ : drawn_bounds_;
  if (selector & kBoundsMerge) {
    JoinRect(bounds, chosen);
  } else {
    *bounds = chosen;
  }
  return IsEmptyRect(geometry_bounds_) ? S_FALSE : S_OK;
}

HRESULT CTextObj::HitTest(const POINT* point, int tolerance, uint32_t, int* hit_code) {
  if (!point) return E_INVALIDARG;
  // The test is on the box, not on the letters, so a click between two words hits as well. With
  // sides at 0 and 100 and a tolerance of 5, x from -5 to 105 is accepted.
  const RECT& b = geometry_bounds_;
  if (point->x < b.left - tolerance || point->x > b.right + tolerance || point->y < b.top - tolerance ||
      point->y > b.bottom + tolerance) {
    return S_FALSE;
  }
  if (hit_code) *hit_code = kHitFrame;
  return S_OK;
}

void CTextObj::DrawMarker(IOrvDrawContext* context) {
  const uint32_t* words = nullptr;
  HDC dc = nullptr;
  // The marker is an aid on screen: other devices, such as those used for printing, get none. A
  // failure in one of these queries just leaves it out.
  if (FAILED(context->GetDeviceType(&words)) || !words || !(words[0] & kDeviceInteractive)) return;
  if (FAILED(context->GetTarget(&dc, nullptr, nullptr, nullptr)) || !dc) return;
  IOrvMapper* mapper = nullptr;
  if (FAILED(context->GetMapper(&mapper)) || !mapper) return;
  // The baseline, its copy along the height edge and the two lines joining their ends, in view pixels.
  tagMEGAPPLINE_RT* lower = DocumentPath();
  tagMEGAPPLINE_RT* upper = DocumentPath();
  if (lower && upper) {
    const tagTRANSFORMMATRIX2D shift{1, 0, 0, 1, double(frame_[3].x - frame_[0].x), double(frame_[3].y - frame_[0].y)};
    // The shift is in document units, so it has to come before the mapper turns both paths into
    // view pixels.
    mtTransformMegalineInplace(upper, &shift);
    mapper->TransformMegalineInPlace(lower, nullptr, nullptr, 0);
    mapper->TransformMegalineInPlace(upper, nullptr, nullptr, 0);
    const HPEN pen = CreatePen(PS_DOT, 0, empty_ ? RGB(192, 192, 192) : RGB(255, 0, 0));
    const HGDIOBJ old = SelectObject(dc, pen);
    MSPPOLY flat[2]{};
    MegaPPLineToMSPPOLY(&flat[0], lower);
    MegaPPLineToMSPPOLY(&flat[1], upper);
    for (const MSPPOLY& polygons : flat) {
      const POINT* at = polygons.points;
      // The points of all polylines lie one after another. The step adds the count of the polyline
      // just drawn before i moves on: with counts 4 and 3, the second starts at point 4.
      for (int32_t i = 0; i < polygons.count; at += polygons.counts[i++]) Polyline(dc, at, polygons.counts[i]);
    }
    // The joining lines run between the ends of the first polyline of each path, so both need at
    // least one point.
    if (flat[0].count > 0 && flat[1].count > 0 && flat[0].counts[0] > 0 && flat[1].counts[0] > 0) {
      const POINT first[2] = {flat[0].points[0], flat[1].points[0]};
      const POINT last[2] = {flat[0].points[flat[0].counts[0] - 1], flat[1].points[flat[1].counts[0] - 1]};
      Polyline(dc, first, 2);
      Polyline(dc, last, 2);
    }
    FreeMSPPOLY(flat[0]);
    FreeMSPPOLY(flat[1]);
    // The old pen goes back first, because GDI does not delete a pen that is still selected into a
    // device context.
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  mtFreeMegaline(lower);
  mtFreeMegaline(upper);
  mapper->Release();
}

HRESULT CTextObj::Draw(IOrvDrawContext* context) {
  if (!context) return E_INVALIDARG;
  tagTEXTPLACEMENT placement;
  Placement(&placement);
  uint32_t flags = 0;
  context->GetFlags(&flags);
  // In outline mode only text with the kTextFrameText flag is drawn.
  if ((flags & kDrawModeMask) == kDrawOutline && !(flags_ & kTextFrameText)) return S_FALSE;
  // The marker comes before the text, which is drawn over it, and before the test for a style, so
  // that an object without text can still show its frame.
  if (marker_) DrawMarker(context);
  if (text_style_ == kNoStyle || !path_) return S_FALSE;
  return context->DrawTextContent(&placement, text_style_);
}

HRESULT CTextObj::AddToPath(IUnknown* target) {
  if (!target || !document_) return E_INVALIDARG;
  IOrvTextEngine* engine = nullptr;
  HRESULT result = KvdCreateTextEngine(&engine);
  if (FAILED(result)) return result;
  engine->SetDocument(document_);
  tagTEXTPLACEMENT placement;
  Placement(&placement);
  engine->RenderRichText(&placement, text_style_, target, IID_IOrvPathWithStyles);
  engine->Release();
  IOrvPathWithStyles* paths = nullptr;
  // A target without this interface has already been handed to the engine and needs no styles on
  // its entries, so this is no failure.
  if (FAILED(target->QueryInterface(IID_IOrvPathWithStyles, reinterpret_cast<void**>(&paths)))) return S_OK;
  ORVPATHPOS at = nullptr;
  // The object's shadow and transparency are set on all entries of the target, from the first one
  // on.
  for (HRESULT more = paths->GetFirst(&at); more == S_OK && at; more = paths->GetNext(&at)) {
    paths->SetStyle(at, kEntryFifth, shadow_id_);
    paths->SetStyle(at, kEntrySixth, transparency_id_);
  }
  paths->Release();
  return S_OK;
}

void CTextObj::SetExtraStyle(IOrvStyleManager* manager, uint32_t kind, uint32_t id) {
  if (kind != kStyleKindText || !manager) return;
  // The new use is taken before the old one is released, so setting the same style again never
  // drops its last use. If it cannot be taken, the old style stays.
  if (id != kNoStyle && FAILED(manager->AddUse(id))) return;
  if (text_style_ != kNoStyle) manager->ReleaseUse(text_style_);
  text_style_ = id;
  RecalcBounds();
}

uint32_t CTextObj::CountStyleRefs(uint32_t* count) {
  const uint32_t mask = CStdShapeObj4P::CountStyleRefs(count);
  // The text style is counted even when it is kNoStyle. WriteStyleRefs writes it under the same
  // rule, and the two must agree or the record's arrays would not fit their count.
  ++*count;
  return mask;
}

void CTextObj::WriteStyleRefs(uint32_t* index, tagORVTRANSPORTHEADER_RT* record) {
  CStdShapeObj4P::WriteStyleRefs(index, record);
  // The index and the kind go to the same position in two parallel arrays. If the base class has
  // written two references, *index is 2 and both values lie 8 bytes into their arrays.
  RecordPut<uint32_t>(record, record->ids + 4 * uint64_t{*index}, text_style_);
  RecordPut<uint32_t>(record, record->slots + 4 * uint64_t{*index}, kStyleKindText);
  ++*index;
}

// A failed allocation gives null, which stays null through the cast.
IUnknown* KvdConstructTextObj(int) { return static_cast<IOrvObject*>(new (std::nothrow) CTextObj); }
