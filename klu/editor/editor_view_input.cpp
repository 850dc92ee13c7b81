// SPDX-License-Identifier: GPL-3.0-or-later
// The view's input: tool switching (plain, temporary and back), the mouse buttons, pointer
// moves and the cursor reaching the current tool, colour picking for dialogs, the context
// menu, and the hot keys tried before a key reaches the tool.
#include "klu/controls/menus/ext_menu.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tool_option_bars.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/user.h"

namespace {

// Passes mouse and key input to the current tool and decides when that tool may change. Each
// button has a flag that is set on press and cleared on release; SelectTool treats a set flag or a
// held capture as busy, so a tool is not swapped in the middle of a stroke. A temporary switch
// remembers the tool it leaves, and a return asked for while busy is put off until the buttons are
// up. Release handlers therefore clear their flag and the capture before they carry out a return.
constexpr UINT kEditorHotkeyContext = 2;

// Without a coordinator the context menu counts as switched on.
bool ContextMenuOption() {
  const CKluCoordinator* options = GetCoordinator();
  return options == nullptr || options->GetEditorContextMenu();
}

// The context menu of a tool, 0 for a tool without one; whether its first item is the default.
UINT ContextMenuOf(int tool, bool* firstIsDefault) {
  // The table is indexed by tool number, with 0 for no tool, so kToolCount must stay below 28 and
  // a new tool needs its entry here. Tool 3 gives menu 2005, whose first item is the default; tool
  // 1 gives 2018, which has no default.
  static constexpr UINT kMenus[28] = {0,    2018, 2018, 2005, 2013, 2004, 2012, 0,    0,    2011,
                                      2015, 2015, 2015, 2015, 0,    0,    2009, 2010, 2006, 0,
                                      2015, 2008, 0,    2015, 0,    0,    0,    2010};
  const UINT menu = tool >= 0 && tool <= kToolCount ? kMenus[tool] : 0;
  *firstIsDefault = menu == 2004 || menu == 2005 || menu == 2006 || menu == 2009 || menu == 2010 || menu == 2011 ||
                    menu == 2013;
  return menu;
}

}  // namespace

CKluEditorTool* CKluEditorView::GetToolById(int id) const {
  return id >= 1 && id <= kToolCount ? toolsById_[id] : nullptr;
}

// Tests the document itself, whereas IsToolAvailable asks for the state of the tool's command.
bool CKluEditorView::ToolAllowedForDocument(int id) {
  if (!document_->IsOpen() || id < 1 || id > kToolCount) return false;
  if (id == kToolRER) {
    TIEImageBufferType type{};
    int alpha = 0;
    // Only the low byte of the type is compared; higher bits do not matter.
    return SUCCEEDED(document_->GetType(type, alpha)) && (type & 0xFF) != 1;
  }
  if (id == kToolMorphingMesh) {
    const SIZE size = DocumentSize();
    // Both sides must reach 100 pixels: a picture of 99 by 500 is refused.
    return size.cx >= 100 && size.cy >= 100;
  }
  return true;
}

bool CKluEditorView::IsToolAvailable(int toolId) {
  if (!document_->IsOpen() || toolId < 1 || toolId > kToolCount) return false;
  return QueryCommandState(kToolCommands[toolId]) != 0;
}

// Returns 1 when the tool changed and 0 when the request was refused, needless or put off. In
// return mode the id must be 0 and a tool must be remembered; in the other modes an id of 0 leaves
// the view without a tool.
int CKluEditorView::SelectTool(int id, int mode) {
  const bool refusedReturn = mode == kSelectReturn && (id != 0 || remembered_ == nullptr);
  const bool busy = ::GetCapture() == m_hWnd || leftDown_ || rightDown_ || middleDown_;
  if (mode == kSelectReturn && !refusedReturn && busy) {
    deferredRestore_ = true;
    return 0;
  }
  if (id == toolId_ || busy || refusedReturn) return 0;
  // While a tool is remembered, only a return is accepted; a second switch would otherwise
  // overwrite or strand it.
  if (mode != kSelectReturn && (remembered_ != nullptr || (id != 0 && !IsToolAvailable(id)))) return 0;

  const bool oldShows = tool_ == nullptr || tool_->UsesSelection();
  if (tool_ != nullptr) {
    // A tool left temporarily is not deactivated, only its overlays are hidden, which is why the
    // return below puts it back without calling Activate. The temporary tool itself is deactivated
    // on the way back.
    if (mode == kSelectTemporary) {
      remembered_ = tool_;
      rememberedId_ = toolId_;
      tool_->HideCursorOverlays();
    } else {
      tool_->Deactivate();
    }
  }
  toolId_ = 0;
  tool_ = nullptr;
  if (mode == kSelectReturn) {
    tool_ = remembered_;
    toolId_ = rememberedId_;
    remembered_ = nullptr;
    rememberedId_ = 0;
    CKluEditorTool::RefreshCursor();
  } else if (id != 0) {
    toolId_ = id;
    tool_ = toolsById_[id];
    tool_->Activate();
  }
  // No tool counts as one that uses the selection. The outline is touched only when this answer
  // changes, which keeps hiding and showing in pairs.
  const bool newShows = tool_ == nullptr || tool_->UsesSelection();
  if (!oldShows && newShows) ShowSelectionOutline(0);
  if (oldShows && !newShows) HideSelectionOutline(0);
  if (optionBar_ != nullptr && optionBar_->GetSafeHwnd() != nullptr) optionBar_->SelectToolGroup(toolId_);
  return 1;
}

void CKluEditorView::CarryOutDeferredRestore() {
  if (!deferredRestore_ || leftDown_ || rightDown_ || middleDown_) return;
  // Cleared before the attempt, because SelectTool sets it again if the capture is still held; the
  // return then waits for a later release.
  deferredRestore_ = false;
  SelectTool(0, kSelectReturn);
}

// The count never drops below zero here, and the capture goes only when no hold and no pressed
// button needs it.
void CKluEditorView::ReleaseCaptureHold() {
  if (captureHold_ > 0) --captureHold_;
  if (captureHold_ == 0 && !leftDown_ && !rightDown_ && !middleDown_ && ::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CKluEditorView::NotifyToolsDocumentChanged(int kinds, int sizeChanged) {
  const SIZE size = DocumentSize();
  // The mapping takes the new size before any tool hears of the change. Every tool is told, not
  // just the current one.
  mapping_.w = size.cx;
  mapping_.h = size.cy;
  for (CKluEditorTool* tool : toolList_) tool->OnDocumentChanged(tool == tool_, static_cast<unsigned>(kinds), sizeChanged);
}

void CKluEditorView::ResetTools() {
  for (CKluEditorTool* tool : toolList_) tool->Reset();
}

void CKluEditorView::ShutdownTools() {
  for (CKluEditorTool* tool : toolList_) tool->ReleaseOverlays();
}

void CKluEditorView::SetColorPicking(bool on, bool averaging) {
  picking_ = on;
  pickAveraging_ = averaging;
}

void CKluEditorView::SendPickedColor(COLORREF colour, int x, int y) {
  lastPicked_ = colour;
  lastPickedPoint_ = POINT{x, y};
  SendPickToLiveFilter(colour, x, y);
  // The text and symbol layers' window takes the colour for its button in pick mode.
  if (auto* text = dynamic_cast<CKluEditorTool_PasteLayerText_Base*>(tool_)) text->ForwardPickedColour(colour);
}

// ---- Buttons ----

void CKluEditorView::OnLButtonDown(UINT flags, POINT point, int doubleClick) {
  lastFlags_ = flags;
  if (leftDown_) return;
  ::SetFocus(m_hWnd);
  // A pressure of -1 tells the tool that no pen pressure has arrived.
  const float pressure = pressureArrived_ ? pressure_ : -1.0f;
  if (tool_ == nullptr) return;
  // A click taken as a colour pick leaves leftDown_ unset, so its release is not passed to the
  // tool.
  if (picking_ && tool_->PickScreenColor(flags, &point, pressure)) return;
  leftDown_ = true;
  tool_->OnLButtonDown(flags, &point, pressure, doubleClick);
  // The tool can decline the capture during the press, so this is asked only after its handler has
  // run.
  if (!tool_->TakeCaptureRefusal()) ::SetCapture(m_hWnd);
}

void CKluEditorView::OnLButtonUp(UINT flags, POINT point) {
  lastFlags_ = flags;
  // The flag is still set while the tool handles the release, so a return it asks for here is put
  // off and carried out at the end of this method.
  if (tool_ != nullptr && leftDown_) tool_->OnLButtonUp(flags, &point, PenPressure(true));
  leftDown_ = false;
  if (captureHold_ == 0 && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  CarryOutDeferredRestore();
}

void CKluEditorView::OnRButtonDown(UINT flags, POINT point, int doubleClick) {
  lastFlags_ = flags;
  // Ctrl asks for the menu with any tool. Without Ctrl the zoom tool keeps the right button for
  // itself, and the other tools get it only when the menu option is off.
  if ((flags & MK_CONTROL) || (toolId_ != kToolZoom && ContextMenuOption())) {
    if (::GetCapture() != m_hWnd) ShowContextMenu(point);
    return;
  }
  if (tool_ == nullptr) return;
  rightDown_ = true;
  tool_->OnRButtonDown(flags, &point, doubleClick);
  ::SetCapture(m_hWnd);
}

void CKluEditorView::OnRButtonUp(UINT flags, POINT point) {
  lastFlags_ = flags;
  if (rightDown_ && tool_ != nullptr) tool_->OnRButtonUp(flags, &point);
  rightDown_ = false;
  if (captureHold_ == 0 && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  CarryOutDeferredRestore();
}

void CKluEditorView::OnMButtonDown(UINT flags, POINT point, int doubleClick) {
  lastFlags_ = flags;
  // The middle button borrows the pan tool. If panning is already the current tool, SelectTool
  // returns 0, nothing is noted, and the press simply goes to that tool.
  if (temporaryPan_ == 0 && !spaceSwitch_) {
    const int noted = toolId_;
    if (SelectTool(kToolPan, kSelectTemporary)) {
      temporaryPan_ = noted;
      tool_->SetToolCursor();
    }
  }
  if (tool_ == nullptr) return;
  middleDown_ = true;
  tool_->OnMButtonDown(flags, &point, doubleClick);
  ::SetCapture(m_hWnd);
}

void CKluEditorView::OnMButtonUp(UINT flags, POINT point) {
  lastFlags_ = flags;
  if (middleDown_ && tool_ != nullptr) tool_->OnMButtonUp(flags, &point);
  middleDown_ = false;
  if (captureHold_ == 0 && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  // Comes after the flag and the capture are cleared, or SelectTool would find the view busy. If
  // another button is still down, the return is put off until that one is released.
  EndTemporaryPan();
  CarryOutDeferredRestore();
}

void CKluEditorView::EndTemporaryPan() {
  if (temporaryPan_ == 0) return;
  temporaryPan_ = 0;
  SelectTool(0, kSelectReturn);
}

// Ends presses whose release has not come, using the last known flags and the pointer's present
// position. Each handler clears its own flag, so a button is released once.
void CKluEditorView::DeliverPendingReleases() {
  const POINT p = PointerInClient(m_hWnd);
  if (leftDown_) OnLButtonUp(lastFlags_, p);
  if (middleDown_) OnMButtonUp(lastFlags_, p);
  if (rightDown_) OnRButtonUp(lastFlags_, p);
}

void CKluEditorView::OnMouseMove(UINT flags, POINT point) {
  lastFlags_ = flags;
  // Windows drops the tracking request once it has sent the leave message, so OnMouseLeave clears
  // the flag and the next move asks again.
  if (!tracking_) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    if (::TrackMouseEvent(&track)) tracking_ = true;
  }
  if (tool_ != nullptr) tool_->OnMouseMove(flags, &point, PenPressure(leftDown_));
  if (document_->IsOpen()) ShowImageInfo(DocumentSize(), &point);
}

void CKluEditorView::OnMouseLeave() {
  tracking_ = false;
  if (tool_ != nullptr) tool_->OnMouseLeave();
}

bool CKluEditorView::OnSetCursor(UINT hitTest) {
  if (hitTest != HTCLIENT) return false;
  // The picking cursor goes before whatever the tool would show.
  if (picking_) {
    ::SetCursor(pickCursor_);
    return true;
  }
  return tool_ != nullptr && tool_->SetToolCursor() != 0;
}

void CKluEditorView::ShowContextMenu(POINT client) {
  bool firstIsDefault = false;
  const UINT id = ContextMenuOf(toolId_, &firstIsDefault);
  if (id == 0) return;
  const HMENU popup = LoadLanguagePopupMenu(id);
  if (popup == nullptr) return;
  // The item is chosen by position, so 0 is the first entry whatever its command id.
  if (firstIsDefault) ::SetMenuDefaultItem(popup, 0, TRUE);
  POINT screen = client;
  ::ClientToScreen(m_hWnd, &screen);
  ExtTrackPopupMenu(popup, TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr, TRUE);
  ::DestroyMenu(popup);
}

// A key goes to the tool first and to the hot keys only if the tool leaves it. While an option bar
// control has the focus both are skipped, so that typing there does not trigger commands.
BOOL CKluEditorView::PreTranslateMessage(MSG* message) {
  const UINT m = message->message;
  const bool key = m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
  const bool inOptionEdit = optionBar_ != nullptr && optionBar_->GetSafeHwnd() != nullptr &&
                            optionBar_->IsOptionControlFocused();
  if (key && !inOptionEdit && (tool_ == nullptr || !tool_->PreTranslateKey(message)) &&
      CCommandTable::TranslateHotkey(m_hWnd, message, kEditorHotkeyContext)) {
    return TRUE;
  }
  // Browser keys and the extra mouse buttons step through the pictures: back and XBUTTON1 to the
  // previous one, forward and XBUTTON2 to the next.
  const bool back = (m == WM_KEYDOWN && message->wParam == VK_BROWSER_BACK) ||
                    (m == WM_XBUTTONDOWN && GET_XBUTTON_WPARAM(message->wParam) == XBUTTON1);
  const bool forward = (m == WM_KEYDOWN && message->wParam == VK_BROWSER_FORWARD) ||
                       (m == WM_XBUTTONDOWN && GET_XBUTTON_WPARAM(message->wParam) == XBUTTON2);
  if (back || forward) {
    ::SendMessageW(m_hWnd, WM_COMMAND, back ? IDM_EDITOR_PREV : IDM_EDITOR_NEXT, 0);
    return TRUE;
  }
  return CWnd::PreTranslateMessage(message);
}
