// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/editor_frame.h"

#include <algorithm>

#include "kba/registry.h"
#include "kba/vector_formats.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/step_menu.h"
#include "klu/editor/vector_editor_frame.h"
#include "klu/shell/menus/run_time_submenus.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "platform/gdi/draw.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/progress.h"
#include "platform/ui/rebar.h"
#include "platform/ui/user.h"

namespace {

// The module's name in the language module (both editors share it).
// The vector editor's page document in the vector format table.
constexpr UINT kPageDocumentFormat = 1042;
constexpr wchar_t kClassName[] = L"KluEditorFrame";
// WindowProc compares this id with a notification's sender to recognise the rebar.
constexpr UINT kReBarId = 1024;
constexpr UINT kStatusBarId = 0xE801;
// Messages the frame hands on to the view.
constexpr UINT kColourChosen = 0x807D, kPickStarted = 0x807E, kPickEnded = 0x807F, kOptionsChanged = 0x8077;
constexpr UINT kMoveEnded = 0x808A;
constexpr UINT kFullScreenChanged = 0x80A4;

// Without a coordinator the small icons are used.
BOOL LargeIconsOption() {
  const CKluCoordinator* options = GetCoordinator();
  return options != nullptr ? options->GetLargeIcons() : FALSE;
}

}  // namespace

// The format table is asked first; IsVectorDocumentFile is tried only if the table does not name
// the page document format. A null or empty path is never a vector document.
bool IsVectorDocument(const wchar_t* path) {
  if (path == nullptr || *path == L'\0') return false;
  return KVLGetFormatFileNDAW(path) == kPageDocumentFormat || IsVectorDocumentFile(path);
}

// The view is given the addresses of the frame's own bars, whose windows do not exist until
// OnCreate makes them.
CKluEditor::CKluEditor()
    : view(&reBar, &toolColumn, &statusBar, &progress), reBar(LargeIconsOption()), largeIcons(LargeIconsOption()) {
  const CKluCoordinator* options = GetCoordinator();
  // The frame owns this brush. CreateIn hands it to the window class as background, and the
  // destructor deletes it.
  background = ::CreateSolidBrush(options != nullptr ? options->GetEditorBkColor() : RGB(115, 115, 115));
  // The bar is never lower than 20: a font height of 12 gives 16 and so 20, one of 18 gives 22.
  statusBarHeight = std::max(theThemeManager.GetStatusFontHeight() + 4, 20);
  view.SetFrame(this);
}

CKluEditor::~CKluEditor() {
  // The window goes first, while the members that OnDestroy uses are still alive and before the
  // brush it paints with is deleted.
  if (m_hWnd != nullptr) DestroyWindow();
  ::DeleteObject(background);
}

BOOL CKluEditor::CreateIn(CWnd* parent, UINT id) {
  if (!RegisterControlClass(kClassName, 0, background)) return FALSE;
  // Created with no size; the first real WM_SIZE lays out its children. For a child window the
  // menu argument carries the control id.
  return CreateEx(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0,
                  parent->GetSafeHwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

// Returning -1 makes the window's creation fail. That happens only if the base handling or the
// view fails; a missing rebar, status bar or progress bar is tolerated, and later code tests their
// handles.
LRESULT CKluEditor::OnCreate(WPARAM wParam, LPARAM lParam) {
  if (CWnd::WindowProc(WM_CREATE, wParam, lParam) == -1) return -1;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The rebar stands at the top of the frame, shown with it.
  if (reBar.Build(client, this, kReBarId, this) != 0) reBar.ShowWindow(SW_SHOWNA);
  reBar.SetDropDownHandler(IDM_EDITOR_UNDO, UndoDropDown, this);
  reBar.SetDropDownHandler(IDM_EDITOR_REDO, RedoDropDown, this);
  reBar.SetDropDownHandler(IDM_GLOBAL_MULTIFILTER, MultiFilterDropDown, this);
  toolColumn.SetLargeIcons(largeIcons);
  toolColumn.themed = themed;
  toolColumn.Create(this, client);
  static const UINT kIndicators[] = {0, 0, 0, 0, 0};
  if (statusBar.Create(this, WS_CHILD, kStatusBarId)) {
    statusBar.SetIndicators(kIndicators, 5);
    statusBar.SetPaneInfo(0, 0, SBPS_DISABLED | SBPS_NOBORDERS, 0);
    statusBar.SetPaneInfo(1, 0, SBPS_STRETCH | SBPS_NOBORDERS, 0);
    statusBar.SetPaneInfo(2, 0, SBPS_NORMAL, 160);
    statusBar.SetPaneInfo(3, 0, SBPS_NORMAL, 225);
    statusBar.SetPaneInfo(4, 0, SBPS_NORMAL, 290);
    // The progress bar is a child of the status bar, so it can be made only once that exists and
    // it hides together with it.
    if (progress.Create(WS_CHILD | PBS_SMOOTH, RECT{}, &statusBar, 0)) {
      progress.ModifyStyleEx(WS_EX_STATICEDGE, 0);
      progress.SetRange(0, 100);
      progress.SetPos(0);
    }
  }
  if (!view.CreateView(this, client, 0)) return -1;
  view.FillZoomCombo();
  dropTarget.Register(m_hWnd, nullptr);
  // Sets the two flags that RecalcLayout reads, so it has to come first.
  ShowToolAreas(TRUE);
  RecalcLayout();
  return 0;
}

// The drop target is revoked while the frame's window still exists. The view goes before the bars
// it has pointers to, and the progress bar before the status bar that is its parent.
void CKluEditor::OnDestroy() {
  dropTarget.Revoke();
  view.DestroyWindow();
  progress.DestroyWindow();
  statusBar.DestroyWindow();
  reBar.DestroyWindow();
}

// The rebar's rows at the frame's width.
int CKluEditor::ReBarHeight(int width) {
  const HWND bar = reBar.GetSafeHwnd();
  // A rebar that is missing or now has another parent takes no room in this frame.
  if (bar == nullptr || ::GetParent(bar) != m_hWnd) return 0;
  RECT r{};
  ::GetWindowRect(bar, &r);
  ::SetWindowPos(bar, nullptr, 0, 0, width, r.bottom - r.top, SWP_NOACTIVATE | SWP_NOZORDER);
  // Asked only after the new width is set: bands wrap by width, so a narrower frame can need more
  // rows.
  return static_cast<int>(::SendMessageW(bar, RB_GETBARHEIGHT, 0, 0));
}

// Stacks the rebar, then the tool column and the view side by side, then the status bar. In a 1000
// x 700 client with a rebar of 60, a status bar of 20 and a column of 40, bottom is 680, the
// column is 40 x 620 at (0, 60) and the view 960 x 620 at (40, 60).
void CKluEditor::RecalcLayout() {
  // WM_SIZE can arrive before the children are made; until the status bar exists nothing is laid
  // out.
  if (statusBar.GetSafeHwnd() == nullptr) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  constexpr UINT flags = SWP_NOACTIVATE | SWP_NOZORDER;
  const int top = ReBarHeight(client.right);
  if (top > 0) ::SetWindowPos(reBar.GetSafeHwnd(), nullptr, 0, 0, client.right, top, flags);
  const int bottom = client.bottom - (statusBarShown ? statusBarHeight : 0);
  const bool column = toolColumn.GetSafeHwnd() != nullptr && toolColumnShown;
  if (column) {
    ::SetWindowPos(toolColumn.GetSafeHwnd(), nullptr, 0, top, toolColumn.GetWidth(), bottom - top, flags);
    ::UpdateWindow(toolColumn.GetSafeHwnd());
  }
  // A hidden column gives its width to the view.
  const int left = column ? toolColumn.GetWidth() : 0;
  if (view.GetSafeHwnd() != nullptr) {
    ::SetWindowPos(view.GetSafeHwnd(), nullptr, left, top, client.right - left, bottom - top, flags);
  }
  if (!statusBarShown) return;
  ::SetWindowPos(statusBar.GetSafeHwnd(), nullptr, 0, bottom, client.right, statusBarHeight, flags);
  RECT inside{};
  ::GetClientRect(statusBar.GetSafeHwnd(), &inside);
  if (progress.GetSafeHwnd() != nullptr) {
    ::SetWindowPos(progress.GetSafeHwnd(), nullptr, 4, 2, 200, inside.bottom - 4, flags);
  }
}

// Changes flags and visibility only; the view takes or gives up the space at the next
// RecalcLayout.
void CKluEditor::ShowToolAreas(BOOL show) {
  toolColumnShown = statusBarShown = show ? 1 : 0;
  if (statusBar.GetSafeHwnd() != nullptr) ::ShowWindow(statusBar.GetSafeHwnd(), show ? SW_SHOWNA : SW_HIDE);
  if (toolColumn.GetSafeHwnd() == nullptr) return;
  ::ShowWindow(toolColumn.GetSafeHwnd(), show ? SW_SHOWNA : SW_HIDE);
  if (show) ::RedrawWindow(toolColumn.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CKluEditor::GetUndoList(std::vector<std::wstring>& names) const {
  // Cleared first, so with no open document the caller gets an empty list and not its old
  // contents.
  names.clear();
  if (view.Document().IsOpen()) view.Document().ListUndoNames(names);
}

void CKluEditor::GetRedoList(std::vector<std::wstring>& names) const {
  names.clear();
  if (view.Document().IsOpen()) view.Document().ListRedoNames(names);
}

int CKluEditor::UndoSteps(int n) {
  view.Document().UndoSteps(n);
  return 1;
}

int CKluEditor::RedoSteps(int n) {
  view.Document().RedoSteps(n);
  return 1;
}

// The rebar's handlers are plain functions, so OnCreate registers the frame as their context and
// it is cast back here.
int CKluEditor::UndoDropDown(HWND button, void* frame) {
  return static_cast<CKluEditor*>(frame)->StepDropDown(button, true);
}

int CKluEditor::RedoDropDown(HWND button, void* frame) {
  return static_cast<CKluEditor*>(frame)->StepDropDown(button, false);
}

// The id chosen in the menu is passed on as the number of steps: choosing the item with id 3
// undoes or redoes three steps. Zero means that the menu was dismissed.
int CKluEditor::StepDropDown(HWND button, bool undo) {
  std::vector<std::wstring> names;
  if (undo) {
    GetUndoList(names);
  } else {
    GetRedoList(names);
  }
  const HMENU menu = BuildStepMenu(names);
  if (menu == nullptr) return 0;
  // The step numbers are no commands: the menu opens without the popup notice.
  const UINT chosen = TrackBelow(button, menu, TPM_NONOTIFY);
  if (chosen != 0) {
    if (undo) {
      UndoSteps(static_cast<int>(chosen));
    } else {
      RedoSteps(static_cast<int>(chosen));
    }
  }
  return chosen != 0 ? 1 : 0;
}

int CKluEditor::MultiFilterDropDown(HWND button, void* context) {
  auto* frame = static_cast<CKluEditor*>(context);
  const HMENU menu = ::CreatePopupMenu();
  if (menu == nullptr) return 0;
  ::AppendMenuW(menu, MF_STRING, ID_FILTER_PRESET_PLACEHOLDER, L"PLACEHOLDER");
  // The commands' states are brought up to date only if presets were filled in.
  if (FillFilterPresetMenu(menu)) UpdateMenuCommands(menu, frame->m_hWnd);
  const UINT chosen = frame->TrackBelow(button, menu, 0);
  // TrackBelow returns the choice and no WM_COMMAND is generated, so the frame sends it to itself.
  // Unlike the step numbers above, these ids are real commands.
  if (chosen != 0) ::SendMessageW(frame->m_hWnd, WM_COMMAND, chosen, 0);
  return chosen != 0 ? 1 : 0;
}

// Destroys the menu, so the caller must not use it afterwards. TPM_RETURNCMD makes the choice the
// return value, 0 for none. The focus is set to the frame, whose WM_SETFOCUS passes it on to the
// view.
UINT CKluEditor::TrackBelow(HWND button, HMENU menu, UINT flags) {
  RECT place{};
  ::GetWindowRect(button, &place);
  const UINT chosen = ExtTrackPopupMenu(menu, TPM_RETURNCMD | flags, place.left, place.bottom, 0, m_hWnd, nullptr, TRUE);
  ::DestroyMenu(menu);
  ::SetFocus(m_hWnd);
  return chosen;
}

void CKluEditor::SetToolColumns(int two) {
  toolColumn.SetColumns(two);
  // The number of columns changes the tool column's width, so the view has to move.
  RecalcLayout();
}

void CKluEditor::RefreshToolBar(int bar, int argument1, int argument2) {
  reBar.OnToolBarsChanged(bar, argument1, argument2);
  // A non-zero argument1 means that argument2 carries the icon size. That can change the column's
  // width and needs a new layout; otherwise a refresh is enough.
  if (argument1) {
    toolColumn.SetLargeIcons(argument2);
    RecalcLayout();
  } else {
    toolColumn.Refresh();
  }
}

void CKluEditor::ShowToolBar(int bar, BOOL show) { reBar.ShowBand(bar, show); }

BOOL CKluEditor::LoadPath(const wchar_t* path, CKluBrowser* /*source*/) {
  // Each requested path is recorded, a null one as an empty string, whether or not it then opens.
  recorded_.emplace_back(path != nullptr ? path : L"");
  m_strFileName = path != nullptr ? path : L"";
  return OpenFileInFolder(path, nullptr);
}

BOOL CKluEditor::IsBusy() const {
  // A disabled window counts as busy, as it is while a modal dialog runs over it. A document that
  // would need the close question counts too.
  if (m_bBusy || (m_hWnd != nullptr && !::IsWindowEnabled(m_hWnd))) return TRUE;
  return NeedsCloseQuestion();
}

BOOL CKluEditor::NeedsCloseQuestion() const { return view.NeedsCloseQuestion() ? TRUE : FALSE; }

BOOL CKluEditor::CanClose() { return view.CanCloseDocument() ? TRUE : FALSE; }

BOOL CKluEditor::IsModified() const {
  return view.Document().IsModified() ? TRUE : FALSE;
}

void CKluEditor::SetModified(BOOL modified) { view.Document().SetDocumentModified(modified != FALSE); }

void CKluEditor::SetFileName(const wchar_t* path) {
  m_strFileName = path != nullptr ? path : L"";
  view.SetFilePath(path);
}

BOOL CKluEditor::OpenFileInFolder(const wchar_t* path, IUnknown* browserFolder) {
  // Only S_OK counts as opened; other success codes are refused too. On failure the file name and
  // the folder walk stay as they were.
  if (path == nullptr || *path == L'\0' || view.OpenFile(path) != S_OK) return FALSE;
  m_strFileName = path;
  view.WalkFolderOf(path, browserFolder);
  return TRUE;
}

BOOL CKluEditor::OpenItem(IKdaItem* item, IUnknown* browserFolder) {
  wchar_t path[MAX_PATH] = {};
  if (item == nullptr || FAILED(item->GetFilePath(path, MAX_PATH))) return FALSE;
  return OpenFileInFolder(path, browserFolder);
}

// Changes the name and title without opening the file. With walk set, an empty path ends the
// folder walk; without it the walk is left alone.
void CKluEditor::SetSourceFile(const wchar_t* path, BOOL walk) {
  SetFileName(path);
  view.UpdateTitle();
  if (!walk) return;
  if (path != nullptr && *path != L'\0') {
    view.WalkFolderOf(path);
  } else {
    // Qualified so that the folder walk's Close is the one called on the view.
    view.CFolderEnumerator::Close();
  }
}

BOOL CKluEditor::GetBrowsedFile(wchar_t* buffer, int length) { return view.GetCurrentPath(buffer, length); }

// The view opens a copy, whatever becomes of it on a failure; the picture handed over is the
// editor's only once the view shows it.
BOOL CKluEditor::TakeImage(HIMAGE image, const wchar_t* path) {
  const HIMAGE copy = KimImageDuplicate(image);
  if (copy == 0 || view.OpenImage(copy, path) != S_OK) return FALSE;
  KIMDeleteImage(image);
  m_strFileName = path != nullptr ? path : L"";
  return TRUE;
}

void CKluEditor::TakeDevelopedImage(UINT saveFormat, const wchar_t* sourcePath) {
  SetSaveFormat(saveFormat);
  SetFileName(sourcePath);
  // Marked last, so the picture counts as modified although it has just been given a source file
  // name.
  SetModified(TRUE);
}

BOOL CKluEditor::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The view gets the first chance at commands and update requests, and the frame's own handling
  // runs only for those it leaves.
  if (view.GetSafeHwnd() != nullptr && view.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CKluEditor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND viewWindow = view.GetSafeHwnd();
  switch (message) {
    case WM_CREATE:
      return OnCreate(wParam, lParam);
    case WM_DESTROY:
      OnDestroy();
      break;
    case WM_SIZE:
      // A size of 0 x 0, as when minimised, is ignored so that the children keep their last
      // layout.
      if (LOWORD(lParam) == 0 && HIWORD(lParam) == 0) return 0;
      CWnd::WindowProc(message, wParam, lParam);
      RecalcLayout();
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      // Keys that reach the frame belong to the view; its answer is returned and the frame does
      // nothing more with them.
      if (viewWindow != nullptr) return ::SendMessageW(viewWindow, message, wParam, lParam);
      break;
    case WM_INITMENUPOPUP:
      // The view prepares the menus first, then the frame's own handling runs.
      if (viewWindow != nullptr) ::SendMessageW(viewWindow, message, wParam, lParam);
      break;
    case WM_SETFOCUS:
      if (viewWindow != nullptr) ::SetFocus(viewWindow);
      return 0;
    case kColourChosen:
    case kPickStarted:
    case kPickEnded:
    case kOptionsChanged:
    case kMoveEnded:
      if (viewWindow != nullptr) ::SendMessageW(viewWindow, message, wParam, lParam);
      return 0;
    case kFullScreenChanged:
      // The areas are hidden only when wParam is non-zero and lParam is 2. With wParam 1 and
      // lParam 1, or with wParam 0, they are shown.
      ShowToolAreas(!(wParam != 0 && lParam == 2));
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // When bands wrap or move, the rebar's height changes without a WM_SIZE for the frame, so
      // everything below it is placed again here.
      if (header != nullptr && header->idFrom == kReBarId && header->code == RBN_HEIGHTCHANGE) {
        RecalcLayout();
        return 0;
      }
      break;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}


