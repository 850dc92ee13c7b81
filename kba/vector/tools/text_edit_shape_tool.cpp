// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/text_edit_shape_tool.h"

#include <algorithm>
#include <vector>

#include "kba/engine_services.h"
#include "kba/style_records.h"
#include "kba/tool_events.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/geometry/outline_measures.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/objects/rect_union.h"
#include "kba/vector/render/draw_context.h"
#include "kba/vector/tools/tool_geometry.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"

namespace {

constexpr uint32_t kTextCursor = 1681;
// View-panel items: select all, delete, copy, cut, paste.
constexpr uint32_t kSelectAllItem = 15, kDeleteItem = 17, kCopyItem = 39, kCutItem = 40, kPasteItem = 41;
// Tool-panel formatting items.
constexpr uint32_t kFontFaceItem = 51, kCharsetItem = 52, kFontSizeItem = 53;
// Item 54 stands for bit 1, 55 for 2, 56 for 4 and 57 for 8; FormatCommand shifts by the distance
// from the first.
constexpr uint32_t kFirstFontStyleItem = 54, kLastFontStyleItem = 57;
constexpr uint32_t kFirstAlignmentItem = 59, kLastAlignmentItem = 63;
constexpr uint32_t kLineSpacingItem = 136, kPlainTextItem = 137;
// Indexed by the item's distance from 59. Items 61 and 62 map to 3 and 2, so the order of the
// panel is not that of the values.
constexpr uint32_t kAlignments[] = {0, 1, 3, 2, 4};
// Document events: a view changed its size, drawing suspended and resumed.
constexpr uint32_t kEventDrawingSuspended = 417, kEventDrawingHeld = 418, kEventDrawingResumed = 419;
constexpr uint32_t kShiftBits = kModifierShift | 0x10, kCtrlBits = kModifierLeftCtrl | kModifierRightCtrl;
constexpr wchar_t kNoBreakSpace = 160;

// True for a single segment of two points. The counts are tested first, so the kinds are read only
// when they exist.
bool IsStraight(const tagMEGAPPLINE_RT& path) {
  return path.count == 1 && path.lines[0].count == 2 && path.lines[0].kinds[0] == kKindLine &&
         path.lines[0].kinds[1] == kKindEnd;
}

// A missing line gives an empty rectangle, which lets RebuildLines join both lines without testing
// them.
RECT BoundsOf(const tagMEGAPPLINE_RT* path) {
  RECT box{};
  if (path) GetMPPLineBoundRect(path, &box, 0);
  return box;
}

}  // namespace

CTextEditShapeTool::CTextEditShapeTool() {
  flags_ |= kWantsDoubleClicks;
  cursor_override_ = KvdToolCursor(kTextCursor);
}

// The override has to be called here: by the time the base destructor runs, a virtual call no
// longer reaches this class, and the engine and editor would stay unreleased. Nothing is committed
// on this path.
CTextEditShapeTool::~CTextEditShapeTool() { FreeLines(); }

// Without a host the state is 0, as if no modifier were held.
uint32_t CTextEditShapeTool::Modifiers() const {
  uint32_t state = 0;
  if (host_) host_->GetInputState(&state);
  return state;
}

// Builds the whole editing state from the record: the base's lines, the area, a text engine filled
// with the record's text style, its editor and at last the pictures. The base is passed false
// because the redraws before and after are done here.
HRESULT CTextEditShapeTool::RebuildLines(bool redraw) {
  if (redraw) RedrawMarksInAllViews();
  HRESULT result = CTextBaseShapeTool::RebuildLines(false);
  if (FAILED(result)) return result;
  // The area covers the object, when it edits one, and both marked lines. RebuildPictures blanks
  // it and TakeEditedText redraws it.
  area_ = RECT{};
  if (object_ && EditsObject()) object_->GetBounds(&area_, 2);
  JoinRect(&area_, BoundsOf(baseline_));
  JoinRect(&area_, BoundsOf(top_line_));
  result = KvdCreateTextEngine(&engine_);
  if (SUCCEEDED(result)) result = engine_->SetDocument(document_);
  if (SUCCEEDED(result)) {
    engine_->SetClipToFrame(0);
    engine_->SetPlainMode(ToolPanel().Checked(kPlainTextItem) ? 1 : 0);
    tagTEXTPLACEMENT placement = Placement();
    // A base line that is anything but one straight segment, such as a curve or a path of several
    // points, sets this flag before the text is rendered.
    if (!IsStraight(mpplMegaPackRecord(placement.baseline))) placement.flags |= kTextOutlinesOnly;
    result = engine_->RenderRichText(&placement, static_cast<uint32_t>(text_style_), nullptr, GUID_NULL);
  }
  if (SUCCEEDED(result)) result = engine_->GetEditor(&editor_);
  // The pictures come last because RebuildPictures attaches the engine's output and uses the
  // editor's caret.
  if (SUCCEEDED(result)) RebuildPictures();
  if (redraw) RedrawMarksInAllViews();
  return result;
}

// Works from the outside in: the pictures need the engine to detach their output, and the editor
// came from the engine. The pointers are cleared because other methods test them to see whether
// editing is possible.
void CTextEditShapeTool::FreeLines() {
  FreePictures();
  if (editor_) editor_->Release();
  if (engine_) engine_->Release();
  editor_ = nullptr;
  engine_ = nullptr;
  CTextBaseShapeTool::FreeLines();
}

void CTextEditShapeTool::FreePictures() {
  // The engine lets go of the draw context before the context is released, and the context goes
  // before the mapper and the bitmap it was created with.
  if (engine_) engine_->DetachOutput(nullptr, nullptr);
  if (draw_context_) draw_context_->Release();
  draw_context_ = nullptr;
  if (mapper_) mapper_->Release();
  mapper_ = nullptr;
  for (Picture* picture : {&background_, &composite_}) {
    if (picture->dc) {
      // GDI does not delete a bitmap that is still selected into a device context, so the earlier
      // object goes back in first.
      SelectObject(picture->dc, picture->kept);
      DeleteDC(picture->dc);
    }
    // Tested apart from the context, since a rebuild that failed halfway can leave a bitmap
    // without one.
    if (picture->bitmap) DeleteObject(picture->bitmap);
    *picture = Picture{};
  }
}

// Keeps two bitmaps of the view's size: the background, a copy of the window with the text's area
// blanked, and the composite, where the engine draws over that background. Returns S_FALSE when
// there is no engine or active view.
HRESULT CTextEditShapeTool::RebuildPictures() {
  // A call that arrives while a rebuild is running turns back here, before it can free the
  // pictures being made.
  if (rebuilding_ || !engine_ || !active_view_) return S_FALSE;
  rebuilding_ = true;
  FreePictures();
  // The background is copied from the window's own pixels below, so the view is brought up to date
  // first.
  active_view_->Synchronize();
  HWND window = nullptr;
  active_view_->GetHWND(&window);
  RECT client{};
  if (window) GetClientRect(window, &client);
  size_ = SIZE{client.right - client.left, client.bottom - client.top};
  HDC view_dc = window ? GetDC(window) : nullptr;
  HRESULT result = view_dc ? S_OK : E_OUTOFMEMORY;
  for (Picture* picture : {&background_, &composite_}) {
    // After a failure the second picture stays empty, and FreePictures at the end clears whatever
    // the first one got.
    if (FAILED(result)) break;
    picture->bitmap = CreateCompatibleBitmap(view_dc, size_.cx, size_.cy);
    picture->dc = picture->bitmap ? CreateCompatibleDC(view_dc) : nullptr;
    if (!picture->dc) result = E_OUTOFMEMORY;
    if (picture->dc) picture->kept = SelectObject(picture->dc, picture->bitmap);
  }
  // Taken before the blanking below, which changes the background picture and not the window.
  if (SUCCEEDED(result)) BitBlt(background_.dc, 0, 0, size_.cx, size_.cy, view_dc, 0, 0, SRCCOPY);
  // Runs on failure too, so the window's device context is given back either way.
  if (view_dc) ReleaseDC(window, view_dc);
  if (SUCCEEDED(result)) result = active_view_->GetDefaultMapper(&mapper_);
  if (SUCCEEDED(result)) {
    // The text's area blanked, so that the engine's text is drawn on white.
    const POINT corners[4] = {{area_.left, area_.top}, {area_.right, area_.top}, {area_.right, area_.bottom},
                              {area_.left, area_.bottom}};
    POINT pixels[4]{};
    // The four corners are mapped one by one and filled as a polygon, so the blanked shape is
    // still right if the mapper turns the area.
    mapper_->TransformPoints(corners, pixels, 4, nullptr, nullptr, 0);
    HGDIOBJ pen = SelectObject(background_.dc, GetStockObject(WHITE_PEN));
    HGDIOBJ brush = SelectObject(background_.dc, GetStockObject(WHITE_BRUSH));
    Polygon(background_.dc, pixels, 4);
    // The earlier brush and pen are put back; stock objects need no deleting.
    SelectObject(background_.dc, brush);
    SelectObject(background_.dc, pen);
    // The text is drawn for the view's device (a view that names none gets the default one).
    tagDEVICETYPE device{};
    const bool typed = active_view_->GetDeviceType(&device) == S_OK;
    // The context draws into the composite and not into the window, so the user sees finished
    // pictures only.
    result = KvdCreateDrawContext(&draw_context_, 0, composite_.dc, mapper_, document_, nullptr,
                                  typed ? &device : nullptr, 0, 0, 0, nullptr);
  }
  if (SUCCEEDED(result)) result = engine_->AttachOutput(draw_context_, IID_IOrvDrawContext);
  if (SUCCEEDED(result)) {
    // The caret and the first drawing need the attached output, so they come after it has
    // succeeded.
    editor_->ShowCaret(TRUE);
    Render(true);
  } else {
    FreePictures();
  }
  rebuilding_ = false;
  return result;
}

// With `changed` the composite is drawn anew; without it the present composite is just sent to the
// window again. Either way the copy and cut items are brought up to date, since they depend on the
// selection.
void CTextEditShapeTool::Render(bool changed) {
  if (!composite_.dc) return;
  if (changed) {
    // The background goes over the whole composite first; otherwise the new text would be drawn on
    // top of the old.
    BitBlt(composite_.dc, 0, 0, size_.cx, size_.cy, background_.dc, 0, 0, SRCCOPY);
    engine_->Draw();
    // Read after drawing and before the lines, because the colour of each line depends on its
    // overflow bit.
    engine_->GetTextInfo(&overflow_, nullptr);
    DrawLines(composite_.dc, mapper_);
  }
  CopyToWindow();
  const CommandGroup view_panel = CommandGroup::OfView(active_view_);
  // With TRUE the editor is asked whether it could copy or cut; EditCommand passes FALSE to do it.
  view_panel.SetBits(kCopyItem, kUIStateEnabled, editor_->Copy(TRUE) == S_OK, true);
  view_panel.SetBits(kCutItem, kUIStateEnabled, editor_->Cut(TRUE) == S_OK, true);
}

void CTextEditShapeTool::Edited(bool changed) {
  // Commit saves nothing unless this is set. A later caret move passes false and leaves the flag
  // as it is.
  if (changed) edited_ = true;
  Render(changed);
}

void CTextEditShapeTool::CopyToWindow() {
  HWND window = nullptr;
  // While drawing is suspended the composite still changes, but the window is left alone until the
  // resume event rebuilds the pictures.
  if (suspended_ || !active_view_ || FAILED(active_view_->GetHWND(&window)) || !window) return;
  if (HDC dc = GetDC(window)) {
    BitBlt(dc, 0, 0, size_.cx, size_.cy, composite_.dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
  }
}

// Answers a paint with the whole composite, which already holds the text and both lines, so the
// mapper is not needed. Views other than the active one get nothing, as the pictures have the
// active view's size.
void CTextEditShapeTool::DrawMarksInView(IOrvView* view, IOrvMapper*, HDC dc) {
  if (view != active_view_ || !composite_.dc || suspended_ || !dc || !ShowsObjectPage(view)) return;
  BitBlt(dc, 0, 0, size_.cx, size_.cy, composite_.dc, 0, 0, SRCCOPY);
}

void CTextEditShapeTool::ShowEditItems(bool shown) {
  const CommandGroup view_panel = CommandGroup::OfView(active_view_);
  for (uint32_t item : {kCopyItem, kCutItem, kPasteItem}) view_panel.SetBits(item, kUIStateShown, shown, false);
}

// Depends on the clipboard and not on the selection, so it runs on activation and clipboard
// changes instead of on each Render.
void CTextEditShapeTool::UpdatePasteItem() {
  if (!editor_) return;
  CommandGroup::OfView(active_view_).SetBits(kPasteItem, kUIStateEnabled, editor_->Paste(TRUE) == S_OK, true);
}

void CTextEditShapeTool::OnViewActivate(IOrvView* view) {
  CTextBaseShapeTool::OnViewActivate(view);
  // OnViewDeactivate freed the pictures, so they are made again for the view that is now active.
  RebuildPictures();
  ShowEditItems(true);
  if (editor_) Render(false);
  UpdatePasteItem();
}

void CTextEditShapeTool::OnViewDeactivate(IOrvView* view) {
  CTextBaseShapeTool::OnViewDeactivate(view);
  ShowEditItems(false);
  // Frees the pictures but keeps the engine, which Commit still needs to export the text.
  FreePictures();
  Commit();
}

void CTextEditShapeTool::OnRangeEvent(IOrvTool* sender, uint32_t code, void* record) {
  const auto* event = static_cast<const tagORVEVENT_VIEW*>(record);
  switch (code) {
    case kToolViewSized:
    case kEventDrawingResumed:
      if (event && event->view == active_view_) {
        // Cleared before the rebuild, whose Render would otherwise not reach the window. The
        // resume event of another view does not end the suspension.
        if (code == kEventDrawingResumed) suspended_ = false;
        RebuildPictures();
      }
      break;
    case kEventDrawingSuspended:
    case kEventDrawingHeld: suspended_ = true; break;
    case kEventClipboardChanged: UpdatePasteItem(); break;
    default: CTextBaseShapeTool::OnRangeEvent(sender, code, record);
  }
}

// Moves the caret to a view point and reports whether the editor accepted it; true does not mean
// that the caret moved. `pressed` marks the call for the button going down.
bool CTextEditShapeTool::PlaceCaret(IOrvView* view, POINT at, bool pressed) {
  IOrvMapper* mapper = nullptr;
  if (!editor_ || FAILED(view->GetDefaultMapper(&mapper)) || !mapper) return false;
  POINT point = at;
  mapper->TransformPoints(&at, &point, 1, nullptr, nullptr, kMapToDocument);
  mapper->Release();
  // Stays set after Shift is let go, until the next button press clears it.
  if (Modifiers() & kShiftBits) extending_ = true;
  void* before = nullptr;
  editor_->GetCaretChar(&before);
  if (editor_->SetCaretToPoint(point, extending_ ? TRUE : FALSE) != S_OK) return false;
  void* after = nullptr;
  editor_->GetCaretChar(&after);
  if (after != before) {
    // The first real move of a drag has already put the caret at the new character without
    // selecting. It goes back to the old one and is extended from there: pressed at character 3
    // and dragged to 7, the selection runs from 3 to 7. Later moves extend directly.
    if (!pressed && !extending_) {
      // A drag selects from where the button went down.
      extending_ = true;
      editor_->SetCaretToChar(before, FALSE);
      editor_->SetCaretToChar(after, TRUE);
    }
    Render(false);
  }
  return true;
}

HRESULT CTextEditShapeTool::OnLButtonDown(IOrvView* view, POINT at) {
  if (!ShowsObjectPage(view) || IsGuideLineAt(view, at)) return S_FALSE;
  // Cleared before the caret is placed, so a plain click drops the old selection and Shift alone
  // can extend it.
  extending_ = false;
  if (!PlaceCaret(view, at, true)) return S_FALSE;
  pressed_ = true;
  return S_OK;
}

HRESULT CTextEditShapeTool::OnMouseMove(IOrvView* view, POINT at) {
  if (!pressed_ || !ShowsObjectPage(view)) return S_FALSE;
  PlaceCaret(view, at, false);
  return S_OK;
}

HRESULT CTextEditShapeTool::OnLButtonUp(IOrvView* view, POINT at) {
  if (!pressed_ || !ShowsObjectPage(view)) return S_FALSE;
  PlaceCaret(view, at, false);
  pressed_ = false;
  return S_OK;
}

HRESULT CTextEditShapeTool::OnLButtonDblClk(IOrvView* view, POINT at) {
  IOrvMapper* mapper = nullptr;
  if (!editor_ || !ShowsObjectPage(view) || FAILED(view->GetDefaultMapper(&mapper)) || !mapper) return S_FALSE;
  POINT point = at;
  mapper->TransformPoints(&at, &point, 1, nullptr, nullptr, kMapToDocument);
  mapper->Release();
  if (editor_->SetCaretToPoint(point, FALSE) != S_OK) return S_FALSE;
  // Going to the word's left without extending sets the anchor; going right with extending then
  // selects up to the word's end.
  editor_->WordLeft(FALSE);
  editor_->WordRight(TRUE);
  Render(false);
  return S_OK;
}

// S_OK means the key was used. Editing keys, Home and End answer that even if nothing changed,
// while an arrow that cannot move the caret answers S_FALSE and so stays open to the caller.
HRESULT CTextEditShapeTool::KeyAction(uint32_t key, bool shift, bool ctrl) {
  const BOOL extend = shift ? TRUE : FALSE;
  // A caret move answers 0 when the caret moved; the composite then goes to the window.
  const auto moved = [this](HRESULT answer) {
    if (answer != S_OK) return S_FALSE;
    Edited(false);
    return S_OK;
  };
  switch (key) {
    case kToolKeyEscape:
      editor_->Collapse();
      Edited(false);
      return S_OK;
    case kToolKeyReturn:
      // The break counts as an edit only if the editor made it; otherwise the composite is just
      // shown again.
      Edited(editor_->InsertParagraphBreak() == S_OK);
      return S_OK;
    case kToolKeyBackspace: Edited(editor_->Backspace(1) == S_OK); return S_OK;
    case kToolKeyDelete: Edited(editor_->DeleteForward(1) == S_OK); return S_OK;
    // Tab inserts nothing; it only beeps and is still reported as used.
    case kToolKeyTab: KvdMessageBeep(); return S_OK;
    case kToolKeyHome: moved(ctrl ? editor_->TextStart(extend) : editor_->LineStart(extend)); return S_OK;
    case kToolKeyEnd: moved(ctrl ? editor_->TextEnd(extend) : editor_->LineEnd(extend)); return S_OK;
    case kToolKeyLeft: return moved(ctrl ? editor_->WordLeft(extend) : editor_->CharLeft(extend));
    case kToolKeyRight: return moved(ctrl ? editor_->WordRight(extend) : editor_->CharRight(extend));
    case kToolKeyUp: return moved(ctrl ? editor_->ParagraphUp(extend) : editor_->LineUp(extend));
    case kToolKeyDown: return moved(ctrl ? editor_->ParagraphDown(extend) : editor_->LineDown(extend));
    default: return S_FALSE;
  }
}

HRESULT CTextEditShapeTool::OnKeyDown(uint32_t key) {
  // The base class has the first say, and a key it takes never reaches the text.
  if (CTextBaseShapeTool::OnKeyDown(key) == S_OK) return S_OK;
  if (!editor_) return S_FALSE;
  const uint32_t modifiers = Modifiers();
  return KeyAction(key, (modifiers & kShiftBits) != 0, (modifiers & kCtrlBits) != 0);
}

HRESULT CTextEditShapeTool::OnChar(uint32_t code) {
  // Codes below 32 are control characters; Return, Backspace and Tab are dealt with as keys in
  // KeyAction, so they must not be inserted here as well.
  if (!editor_ || code < 32) return S_FALSE;
  const bool ctrl = (Modifiers() & kCtrlBits) != 0;
  const wchar_t character = ctrl && code == L' ' ? kNoBreakSpace : static_cast<wchar_t>(code);
  editor_->InsertChar(character);
  Edited(true);
  return S_OK;
}

// Applies one formatting item, with its value or check state read from the panel. S_FALSE means
// the item is unknown here; a known item answers S_OK even when the editor changed nothing.
HRESULT CTextEditShapeTool::FormatCommand(uint32_t command) {
  const CommandGroup panel = ToolPanel();
  HRESULT changed = S_FALSE;
  if (command >= kFirstFontStyleItem && command <= kLastFontStyleItem) {
    const uint32_t bit = 1u << (command - kFirstFontStyleItem);
    // The panel's check state decides the direction: item 56 checked sets bit 4, unchecked clears
    // it.
    changed = panel.Checked(command) ? editor_->SetFontFlags(bit) : editor_->ClearFontFlags(bit);
  } else if (command >= kFirstAlignmentItem && command <= kLastAlignmentItem) {
    changed = editor_->SetAlignment(kAlignments[command - kFirstAlignmentItem]);
  } else {
    switch (command) {
      case 50:
      case 58:
      case 116:
      // These items are accepted without changing the text, so they end here and do not go on to
      // the base class.
      case 117: break;
      case kFontFaceItem: changed = editor_->SetFontFace(panel.Query<uint32_t>(command)); break;
      case kCharsetItem: changed = editor_->SetCharset(static_cast<uint8_t>(panel.Query<uint32_t>(command))); break;
      case kFontSizeItem: changed = editor_->SetFontSize(panel.Query<float>(command)); break;
      case 114:
      case 119: changed = editor_->ApplyToolFill(); break;
      case 115:
      case 118: changed = editor_->ApplyToolPen(); break;
      case kLineSpacingItem: changed = editor_->SetLineSpacing(panel.Query<float>(command)); break;
      case kPlainTextItem:
        engine_->SetPlainMode(panel.Checked(command) ? 1 : 0);
        // The mode alters how the text is drawn, so it is reported as a change: Render draws again
        // and the text counts as edited.
        changed = S_OK;
        break;
      default: return S_FALSE;
    }
  }
  Edited(changed == S_OK);
  return S_OK;
}

HRESULT CTextEditShapeTool::EditCommand(uint32_t command) {
  switch (command) {
    case kSelectAllItem:
      editor_->SelectAll();
      Edited(false);
      return S_OK;
    // Copy(TRUE) serves as a test that something is selected. Unlike the Delete key, this item
    // leaves the text alone when nothing is.
    case kDeleteItem: Edited(editor_->Copy(TRUE) == S_OK && editor_->DeleteForward(1) == S_OK); return S_OK;
    case kCopyItem: editor_->Copy(FALSE); return S_OK;
    case kCutItem: Edited(editor_->Cut(FALSE) == S_OK); return S_OK;
    case kPasteItem: Edited(editor_->Paste(FALSE) == S_OK); return S_OK;
    default: return S_FALSE;
  }
}

HRESULT CTextEditShapeTool::OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                                        uint32_t command) {
  if (editor_) {
    // An item number has a meaning only within its group, so the group is checked before the
    // number is looked up. What neither handler knows goes on to the base class.
    if (ToolPanel().Is(manager, group) && FormatCommand(command) == S_OK) return S_OK;
    if (CommandGroup::OfView(active_view_).Is(manager, group) && EditCommand(command) == S_OK) return S_OK;
  }
  return CTextBaseShapeTool::OnUICommand(context, view, manager, group, command);
}

void CTextEditShapeTool::Commit() {
  if (!engine_ || !edited_) return;
  // Cleared before the text is applied, so a Commit reached again from the steps below returns at
  // once instead of adding a second undo step.
  edited_ = false;
  uint32_t style = kNoStyle;
  // A successful export may still give no style, and then there is nothing to apply.
  if (FAILED(engine_->ExportRichText(&style)) || style == kNoStyle) return;
  TakeEditedText(style);
}

void CTextEditShapeTool::TakeEditedText(uint32_t style) {
  const uint32_t kinds[] = {kTextStyleKind};
  // The first call, without a buffer, gives the size needed; the second fills the buffer and must
  // report the same size, or the packet is not applied.
  const uint32_t size = stylePackApplyStyles(nullptr, 0, &style, kinds, 1);
  std::vector<uint8_t> record(size);
  if (size && stylePackApplyStyles(record.data(), size, &style, kinds, 1) == size) {
    // The step lasts to the end of this block, so it is closed before the style's use is given
    // back.
    const UndoStepScope step(document_, kUndoEditText);
    ApplyPacket(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), false);
  }
  if (IOrvStyleManager* styles = nullptr; SUCCEEDED(document_->GetStyleManager(&styles)) && styles) {
    // Done whether or not the packet was applied, and after it, so the style is not let go before
    // the object could take it.
    styles->ReleaseUse(style);
    styles->Release();
  }
  if (active_view_) active_view_->DrawDocument(&area_);
}
