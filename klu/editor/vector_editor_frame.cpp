// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/vector_editor_frame.h"

#include <algorithm>

#include "kba/orv_selection.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "klu/editor/editor_shell.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "platform/gdi/draw.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/rebar.h"
#include "platform/ui/user.h"

namespace {

// The frame is a child window that owns the option bar, the status bar and the view window, and
// the view window hands messages to the engine through the frame's view_. Paint, size, scroll and
// timer messages reach the engine whenever a view is bound, mouse and keyboard input only while
// editing_ is set. Keys meant for the frame are tried as hotkeys first, then as its own
// combinations, and the rest go on to the view window. A timer polls the watched file, except
// during a save. OnDestroy closes the document before the child windows go.
constexpr wchar_t kClassName[] = L"KluVectorEditor";
constexpr wchar_t kViewClassName[] = L"KluVectorEditorView";
constexpr UINT kUntitledText = 30417;
constexpr UINT kApplicationTitle = 31743;
constexpr UINT kContextMenu = 2017;
constexpr uint32_t kVectorEditorContext = 4;
// The option-change bits that repaint the frame, and the one that renews the title.
constexpr WPARAM kRepaintBits = 0x20 | 0x40 | 0x40000000;
constexpr WPARAM kTitleBits = 0x2000;
// The shape tool's value of the active tool.
constexpr int32_t kShapeTool = 3;
constexpr uint32_t kModifierMask = 0xFF0000, kShiftOnly = 0x10000;

bool LargeIcons() {
  const CKluCoordinator* options = GetCoordinator();
  return options != nullptr && options->GetLargeIcons();
}

}  // namespace

// ---- The view window ----

BOOL CKluVectorEditorView::Create(CWnd* parent, const RECT& rect) {
  if (!RegisterControlClass(kViewClassName, CS_DBLCLKS, nullptr)) return FALSE;
  // Child with both scroll bars, without a border; shown once a document is bound.
  return CreateEx(0, kViewClassName, L"", WS_CHILD | WS_HSCROLL | WS_VSCROLL, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, parent->GetSafeHwnd(), nullptr);
}

// Needs a non-null view_, which WindowProc checks first. Only S_OK counts as handled; S_FALSE,
// though a success code, does not.
bool CKluVectorEditorView::ToEngine(UINT message, WPARAM wParam, LPARAM lParam) {
  MSG record{m_hWnd, message, wParam, lParam, 0, {}};
  return frame_->view_->ProcessMessage(&record) == S_OK;
}

bool CKluVectorEditorView::WantsContextMenu() const {
  const CKluCoordinator* options = GetCoordinator();
  const bool option = options != nullptr && options->GetEditorContextMenu();
  // No menu while this window has the mouse captured, as during a drag. Otherwise the option
  // allows it, or a held Ctrl key, for which GetKeyState is negative.
  return ::GetCapture() != m_hWnd && (option || ::GetKeyState(VK_CONTROL) < 0);
}

LRESULT CKluVectorEditorView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Every message passes here, those of the window's creation included, so frame_ must be set
  // before Create. Without a bound view the window behaves as a plain one.
  if (frame_->view_ == nullptr) return CWnd::WindowProc(message, wParam, lParam);
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) ::SetFocus(m_hWnd);
  switch (message) {
    case WM_SIZE:
    case WM_PAINT:
    case WM_TIMER:
    case WM_HSCROLL:
    case WM_VSCROLL: {
      const bool handled = ToEngine(message, wParam, lParam);
      if (message == WM_PAINT) {
        // Whatever the engine did, the window counts as painted.
        ::ValidateRect(m_hWnd, nullptr);
        return 1;
      }
      if (handled) return 1;
      return CWnd::WindowProc(message, wParam, lParam);
    }
    default: break;
  }
  const bool input = message == WM_ACTIVATE || message == WM_SETCURSOR || message == WM_INPUTLANGCHANGE ||
                     (message >= WM_KEYDOWN && message <= WM_SYSDEADCHAR) ||
                     (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL);
  if (frame_->editing_ && input) {
    if (message == WM_RBUTTONDOWN && WantsContextMenu()) {
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ::MapWindowPoints(m_hWnd, frame_->GetSafeHwnd(), &point, 1);
      frame_->ShowContextMenu(point);
      return 0;
    }
    const bool handled = ToEngine(message, wParam, lParam);
    // Returning 1 keeps the engine's cursor; default processing could put another one in its
    // place. Other input goes on to the base class even when the engine handled it.
    if (message == WM_SETCURSOR && handled) return 1;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- The frame ----

CKluVectorEditor::CKluVectorEditor() : reBar_(LargeIcons() ? 1 : 0) {
  // A font height of 14 gives 18 and is raised to 20; a height of 18 gives 22.
  statusBarHeight_ = std::max(theThemeManager.GetStatusFontHeight() + 4, 20);
}

CKluVectorEditor::~CKluVectorEditor() {
  // Destroying the window here runs OnDestroy while the members still exist. The calls below also
  // cover a frame that has no window.
  if (m_hWnd != nullptr) DestroyWindow();
  CloseDocument();
  if (dropRegistered_) Revoke();
  ReleaseDocument();
}

BOOL CKluVectorEditor::CreateIn(CWnd* parent, UINT id) {
  if (!RegisterControlClass(kClassName, 0, nullptr)) return FALSE;
  return CreateEx(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0,
                  parent->GetSafeHwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

BOOL CKluVectorEditor::SetMediaContext(void* context) {
  mediaContext_ = context;
  // Registers the drop target once, and only when the window exists; a context set earlier leaves
  // that to a later call.
  if (!dropRegistered_ && m_hWnd != nullptr) dropRegistered_ = Register(m_hWnd, nullptr);
  return TRUE;
}

LRESULT CKluVectorEditor::OnCreate(WPARAM wParam, LPARAM lParam) {
  if (CWnd::WindowProc(WM_CREATE, wParam, lParam) == -1) return -1;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The option bar stands in the module tab set's bar area when there is one, else in the frame.
  CWnd* barHost = this;
  if (IKluEditorShell* shell = EditorShell()) {
    if (CWnd* host = CWnd::FromHandle(shell->GetBarHostWindow())) barHost = host;
  }
  reBar_.Create(barHost, RECT{0, 0, client.right, 30}, kReBarId, this);
  static const UINT kIndicators[] = {0, 0, 0, 0, 0};
  if (statusBar_.Create(this, WS_CHILD | WS_VISIBLE, kStatusBarId)) {
    statusBar_.SetIndicators(kIndicators, 5);
    statusBar_.SetPaneInfo(0, 0, SBPS_NOBORDERS | SBPS_DISABLED, 0);
    statusBar_.SetPaneInfo(1, 0, SBPS_NOBORDERS | SBPS_STRETCH, 0);
    statusBar_.SetPaneInfo(2, 0, SBPS_NORMAL, 120);
    statusBar_.SetPaneInfo(3, 0, SBPS_NORMAL, 190);
    statusBar_.SetPaneInfo(4, 0, SBPS_NORMAL, 10);
    if (progress_.Create(WS_CHILD | PBS_SMOOTH, RECT{}, &statusBar_, 0)) {
      progress_.SetRange(0, 100);
      progress_.SetPos(0);
    }
  }
  // Without a view window the creation fails, while a status or progress bar that could not be
  // made is tolerated: layout and title test its handle.
  if (!viewWindow_.Create(this, client)) return -1;
  UpdateTitle();
  ::SetTimer(m_hWnd, kWatchTimer, kWatchPeriod, nullptr);
  return 0;
}

void CKluVectorEditor::OnDestroy() {
  // The document goes first, while the window its engine view was created on still exists.
  CloseDocument();
  ::KillTimer(m_hWnd, kWatchTimer);
  progress_.DestroyWindow();
  statusBar_.DestroyWindow();
  reBar_.DestroyWindow();
  viewWindow_.DestroyWindow();
  if (dropRegistered_) Revoke();
  dropRegistered_ = false;
  if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->RemoveWindow(this);
}

void CKluVectorEditor::LayoutChildren() {
  if (m_hWnd == nullptr) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  constexpr UINT flags = SWP_NOACTIVATE | SWP_NOZORDER;
  int bottom = client.bottom;
  if (statusBarVisible_ && statusBar_.GetSafeHwnd() != nullptr) {
    // A client height of 600 with a bar of 22 puts the bar at 578, which is also the view's
    // height. The lower limit of 0 serves a frame shorter than its bar.
    bottom = std::max(0, client.bottom - statusBarHeight_);
    ::SetWindowPos(statusBar_.GetSafeHwnd(), nullptr, 0, bottom, client.right, statusBarHeight_, flags);
    if (progress_.GetSafeHwnd() != nullptr) {
      ::SetWindowPos(progress_.GetSafeHwnd(), nullptr, 4, 2, 200, statusBarHeight_ - 4, flags);
    }
  }
  if (viewWindow_.GetSafeHwnd() != nullptr) {
    ::SetWindowPos(viewWindow_.GetSafeHwnd(), nullptr, 0, 0, client.right, bottom, flags);
  }
}

void CKluVectorEditor::OnPaint() {
  PAINTSTRUCT paint;
  const HDC dc = ::BeginPaint(m_hWnd, &paint);
  // WM_ERASEBKGND draws nothing, so this fill is the frame's background, needed just when no view
  // window covers it. BeginPaint and EndPaint run in either case, to validate the frame.
  if (viewWindow_.GetSafeHwnd() == nullptr || !::IsWindowVisible(viewWindow_.GetSafeHwnd())) {
    const CKluCoordinator* options = GetCoordinator();
    const HBRUSH brush = ::CreateSolidBrush(options != nullptr ? options->GetEditorBkColor() : RGB(115, 115, 115));
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    ::FillRect(dc, &client, brush);
    ::DeleteObject(brush);
  }
  ::EndPaint(m_hWnd, &paint);
}

void CKluVectorEditor::UpdateTitle() {
  if (m_hWnd == nullptr) return;
  std::wstring name;
  if (document_ != nullptr) {
    name = LoadText(kUntitledText);
    if (!filePath_.empty()) {
      // "/work/plan.kvp" is shown as "plan.kvp", and the caption becomes that name, a dash and the
      // application title; with no document the title stands alone. The shell gets the full path.
      const size_t slash = filePath_.find_last_of(L'/');
      name = slash == std::wstring::npos ? filePath_ : filePath_.substr(slash + 1);
    }
  }
  if (statusBar_.GetSafeHwnd() != nullptr) {
    statusBar_.SetPaneText(1, name.c_str());
    ::UpdateWindow(statusBar_.GetSafeHwnd());
  }
  caption_ = name + (name.empty() ? L"" : L" - ") + LoadText(kApplicationTitle);
  if (IKluEditorShell* shell = EditorShell()) {
    shell->SetTabFileName(m_hWnd, document_ != nullptr ? filePath_.c_str() : L"", modified_);
  }
}

void CKluVectorEditor::ShowContextMenu(POINT point) {
  HMENU root = CCommandTable::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCEW(kContextMenu), nullptr, nullptr,
                                       kVectorEditorContext, 0);
  if (root == nullptr) return;
  // The resource's first submenu is the popup to show; it belongs to root, so destroying root
  // afterwards frees both.
  if (const HMENU menu = ::GetSubMenu(root, 0)) {
    UpdateMenuCommands(menu, m_hWnd);
    ::ClientToScreen(m_hWnd, &point);
    ExtTrackPopupMenu(menu, TPM_RIGHTBUTTON, point.x, point.y, 0, m_hWnd, nullptr, 0);
  }
  ::DestroyMenu(root);
}

// Turns a document opened for viewing into an editable one. BindDocument skipped the UI sections
// when editing_ was off, so they are registered here.
void CKluVectorEditor::EnableEditing() {
  if (editing_ || sectionsRegistered_) return;
  editing_ = TRUE;
  RegisterUISections();
}

void CKluVectorEditor::PollFileWatch() {
  // A timer message that arrives while Check is still running, or during a save, is dropped; a
  // later tick checks again.
  if (timerBusy_ || saving_) return;
  timerBusy_ = TRUE;
  Check();
  timerBusy_ = FALSE;
}

// ---- Keys ----

bool CKluVectorEditor::IsSelectionEmpty() {
  IOrvSelection* selection = nullptr;
  // No document and a failed query count as an empty selection, so Escape closes the tab then too.
  // IsTextEditActive answers false in the same cases.
  if (document_ == nullptr || FAILED(document_->GetSelection(&selection)) || selection == nullptr) return true;
  const tagSELECTIONINFO* info = nullptr;
  const bool empty = selection->GetInfo(&info) != S_OK || info == nullptr || info->count == 0;
  selection->Release();
  return empty;
}

bool CKluVectorEditor::IsTextEditActive() {
  IOrvSelection* selection = nullptr;
  if (document_ == nullptr || FAILED(document_->GetSelection(&selection)) || selection == nullptr) return false;
  const tagSELECTIONINFO* info = nullptr;
  // One object selected by itself (not inside a group).
  const bool single = selection->GetInfo(&info) == S_OK && info != nullptr && info->count == 1 && info->top_level == 1;
  selection->Release();
  return single && docValues_.Int(0) == kShapeTool && docValues_.Int(64) == 0;
}

LRESULT CKluVectorEditor::OnQueryHotkey(LPARAM lParam) {
  auto* query = reinterpret_cast<HotkeyQuery*>(lParam);
  if (query == nullptr || document_ == nullptr) return 0;
  const uint32_t modifiers = query->flags & kModifierMask;
  const bool functionKey = query->key >= VK_F1 && query->key <= VK_F12;
  // While text is edited, plain and shifted keys are typing and not hotkeys. Flags of 0x10041
  // masked give 0x10000, which is refused; 0x20041 gives 0x20000 and leaves allow as the sender
  // set it, as function keys do.
  if ((modifiers == 0 || modifiers == kShiftOnly) && !functionKey && IsTextEditActive()) query->allow = 0;
  return 0;
}

BOOL CKluVectorEditor::PreTranslateMessage(MSG* message) {
  const UINT kind = message->message;
  const bool key = kind == WM_KEYDOWN || kind == WM_KEYUP || kind == WM_SYSKEYDOWN || kind == WM_SYSKEYUP;
  // Hotkeys run before normal dispatch, but not while a text control of the option bar has the
  // focus, so its keys reach that control.
  if (key && !reBar_.IsTextControlFocused() &&
      CCommandTable::TranslateHotkey(m_hWnd, message, kVectorEditorContext)) {
    return TRUE;
  }
  return CWnd::PreTranslateMessage(message);
}

void CKluVectorEditor::OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool allHeld = ::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_SHIFT) < 0 && ::GetKeyState(VK_MENU) < 0;
  // The hidden combination: Ctrl, Shift and Alt with F12.
  if (message == WM_KEYDOWN && wParam == VK_F12 && allHeld) {
    EnableEditing();
    return;
  }
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE && IsSelectionEmpty()) {
    // Closing the tab may take this window down with it, so nothing is touched after the call.
    if (IKluEditorShell* shell = EditorShell()) shell->CloseTabOfWindow(m_hWnd);
    return;
  }
  if (viewWindow_.GetSafeHwnd() != nullptr) ::SendMessageW(viewWindow_.GetSafeHwnd(), message, wParam, lParam);
}

LRESULT CKluVectorEditor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return OnCreate(wParam, lParam);
    case WM_DESTROY: OnDestroy(); break;
    case WM_SIZE:
      CWnd::WindowProc(message, wParam, lParam);
      LayoutChildren();
      return 0;
    case WM_ERASEBKGND: return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_TIMER:
      if (wParam == kWatchTimer) PollFileWatch();
      return 0;
    // Setting a timer whose id is already in use replaces it, so repeated start messages leave a
    // single timer.
    case kStartTimer: ::SetTimer(m_hWnd, kWatchTimer, kWatchPeriod, nullptr); return 0;
    case kStopTimer: ::KillTimer(m_hWnd, kWatchTimer); return 0;
    case kOptionsChanged:
      // The two tests are independent: 0x2020 both repaints and renews the title.
      if ((wParam & kRepaintBits) != 0) ::InvalidateRect(m_hWnd, nullptr, TRUE);
      if ((wParam & kTitleBits) != 0) UpdateTitle();
      return 0;
    case WM_KLU_HOTKEYQUERY: return OnQueryHotkey(lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_DEADCHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_SYSDEADCHAR:
      OnKeyDown(message, wParam, lParam);
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header != nullptr && header->idFrom == kReBarId && header->code == RBN_HEIGHTCHANGE) LayoutChildren();
      break;
    }
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
