// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/browser_frame.h"

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <system_error>

#include "kba/folder_api.h"
#include "kba/strings.h"
#include "klu/browser/commands/view_commands.h"
#include "klu/controls/sound_player/sound_player.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/pane_paths.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/control_messages.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/win/text.h"

namespace {

// The module's name in the language module.
constexpr UINT kBrowserName = 31746;
// Status formats: all items with their size, the selection with its size, the item count.
constexpr UINT kAllItemsFormat = 31354;
constexpr UINT kSelectionFormat = 31355;
constexpr UINT kItemCountFormat = 31356;
// Shared by the focus, ready and busy timers. The focus timer is restarted at each focus change,
// so it runs out 300 ms after the last one; the other two poll at this interval.
constexpr UINT kTimerPeriodMs = 300;
constexpr size_t kStatusTemplateLength = 512;
// The status bar paints its text as markup: every value of the template is escaped for it, so
// a file name shows as it is typed.
constexpr wchar_t kStatusPrologue[] = L"{_FORMAT_SAFE_HTML}";
// The browser's private message that opens the nearest existing folder after the open one went.
constexpr UINT kLocationGoneMessage = 0x8070;

// The loaded text is itself the printf format, so its placeholders must match the arguments: an
// int first, then a wide string when a size is given. A null size selects the count-only call.
std::wstring Format(UINT id, int count, const wchar_t* size) {
  const std::wstring format = LoadText(id);
  wchar_t text[256] = {};
  if (size == nullptr) {
    std::swprintf(text, std::size(text), format.c_str(), count);
  } else {
    std::swprintf(text, std::size(text), format.c_str(), count, size);
  }
  return text;
}

std::wstring SizeText(uint64_t size) {
  wchar_t text[100] = {};
  Kba::GenerateFileSizeTextW(static_cast<int64_t>(size), text, std::size(text), 1, Kba::FileSizeBytes, 0, nullptr);
  return text;
}

// Removes the queued copies of a posted message of the window.
void RemoveQueued(HWND window, UINT message, bool onlyOne) {
  MSG queued;
  // Minimum and maximum of the filter are the same message, so other queued messages stay where
  // they are. With onlyOne set the loop ends after a single copy has been taken.
  while (TakeQueuedMessage(window, message, message, &queued)) {
    if (onlyOne) break;
  }
}

}  // namespace

// The default member initialisers have run before this body, so m_bUseTheme already holds its
// value here.
CKluBrowser::CKluBrowser() { m_wndThumbs.useThemeColors = m_bUseTheme; }

// The folder was given this browser as its owner and is declared before the child windows, so by
// its own destruction those members would already be gone. Closing it in the body means any call
// back to the owner still finds every member alive.
CKluBrowser::~CKluBrowser() { m_folder.CloseFolder(); }

// The window starts with no size; the parent gives it one later, and RecalcLayout leaves the
// children alone until then. For a child window the menu argument carries the control id.
BOOL CKluBrowser::CreateIn(CWnd* parent, UINT id) {
  return CreateEx(0, nullptr, LoadText(kBrowserName).c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent->GetSafeHwnd(),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

// The keyword storage is refreshed even when no context is given. The thumbnails are attached only
// after the folder has accepted the context, so a FALSE answer leaves them unattached.
BOOL CKluBrowser::Attach(tagKdaContext* context) {
  RefreshKeywordStorage();
  if (context == nullptr || !m_folder.Attach(context)) return FALSE;
  m_wndThumbs.AttachBrowser(context, this);
  return TRUE;
}

// For a file the path is split: C:\Photos\a.jpg opens C:\Photos with a.jpg as the name to focus.
// Any other path is opened as a location. If that fails and no folder is open, the location made
// from the whole path is kept, for a file the file's own.
void CKluBrowser::BrowseToPath(const wchar_t* path) {
  if (path == nullptr || *path == L'\0') return;
  kp::ComPtr<IKluPath> location;
  if (FAILED(KluCreateShellPathFromPath(path, location.Put()))) return;
  std::error_code error;
  const std::filesystem::path file(kp::WideToUtf8(path));
  // The overload with an error code does not throw: a path that is missing or cannot be read
  // counts as no regular file and takes the branch below.
  if (std::filesystem::is_regular_file(file, error)) {
    const std::wstring folder = kp::Utf8ToWide(file.parent_path().string());
    const std::wstring name = kp::Utf8ToWide(file.filename().string());
    if (m_folder.OpenPathText(0, folder.c_str(), name.c_str())) return;
  } else if (m_folder.OpenPath(0, location.Get(), nullptr)) {
    return;
  }
  // Nothing bound it (no media context): the location is kept as it is.
  if (!m_folder.HasFolder()) m_unboundPath = location;
}

void CKluBrowser::BrowseToFolder(IKluPath* folder) {
  if (folder == nullptr) return;
  // A failed open replaces the unbound location only when no folder is open; otherwise the open
  // folder stays current.
  if (!m_folder.OpenPath(0, folder, nullptr) && !m_folder.HasFolder()) m_unboundPath = kp::ComPtr<IKluPath>(folder);
}

IKluPath* CKluBrowser::GetCurrentFolder() const {
  // An open folder takes precedence over the unbound location, which is not cleared when a folder
  // opens later. The unbound pointer is still owned by the member, so it lasts only as long as
  // m_unboundPath keeps it.
  return m_folder.HasFolder() ? m_folder.GetPath() : m_unboundPath.Get();
}

BOOL CKluBrowser::GetCurrentFolderText(wchar_t* buffer, size_t size) const {
  if (buffer == nullptr || size == 0) return FALSE;
  // Emptied first, so a caller that ignores a FALSE answer still reads a terminated string.
  buffer[0] = L'\0';
  if (m_folder.HasFolder()) {
    std::wcsncpy(buffer, m_folder.GetFolderText().c_str(), size - 1);
    buffer[size - 1] = L'\0';
    return buffer[0] != L'\0';
  }
  return m_unboundPath && SUCCEEDED(KluGetPathStringFromShellPathObjHack(m_unboundPath.Get(), buffer, size));
}

// ---- Status bar ----

void CKluBrowser::UpdateStatusBar() {
  std::wstring count;
  std::wstring sizes;
  const BrowserFolderCounts counts = m_folder.GetCounts();
  // In an empty folder both texts stay empty, which blanks panes 1 and 2. Otherwise pane 1 shows
  // the item count, and pane 2 the selection, or all items when nothing is selected: 3 selected of
  // 40 gives 40 in pane 1 and 3 with their size in pane 2.
  if (counts.items > 0) {
    count = L" " + Format(kItemCountFormat, counts.items, nullptr);
    sizes = L" " + (counts.selected > 0
                        ? Format(kSelectionFormat, counts.selected, SizeText(counts.selectedSize).c_str())
                        : Format(kAllItemsFormat, counts.items, SizeText(counts.allSize).c_str()));
  }
  if (m_wndStatusBar.GetSafeHwnd() != nullptr) {
    m_wndStatusBar.SetPaneText(0, m_strStatusText);
    m_wndStatusBar.SetPaneText(1, count.c_str());
    m_wndStatusBar.SetPaneText(2, sizes.c_str());
  }
  // This update has just answered the requests still waiting in the queue. Dropping them makes a
  // burst of, say, five posted requests cost one repaint instead of five.
  RemoveQueued(GetSafeHwnd(), kStatusRefreshMessage, false);
}

void CKluBrowser::UpdateStatusText() {
  // Cleared first, so without a focused item, or when the item cannot be fetched, pane 0 becomes
  // blank instead of keeping the previous item's text.
  m_strStatusText = L"";
  CKluCoordinator* coordinator = GetCoordinator();
  kp::ComPtr<IKdaItem> item;
  if (coordinator != nullptr && m_folder.GetFocusItem() != nullptr &&
      SUCCEEDED(m_folder.GetFolder()->GetItem(m_folder.GetFocusItem(), item.Put(), 5))) {
    m_strStatusText = ExpandItemTemplate(item.Get(), coordinator->GetBrowseStatusBarString(), kStatusTemplateLength,
                                         kStatusPrologue).c_str();
  }
  // Requested in either case, since a cleared text has to reach the bar too.
  RequestStatusRefresh();
}

CString CKluBrowser::GetStatusPaneText(int pane) const {
  return m_wndStatusBar.GetSafeHwnd() != nullptr ? m_wndStatusBar.GetPaneText(pane) : CString();
}

// ---- What the folder asks ----

void CKluBrowser::RequestStatusRefresh() {
  // Posted rather than sent: the caller carries on first, and UpdateStatusBar can remove the
  // copies that have piled up.
  if (GetSafeHwnd() != nullptr) ::PostMessageW(GetSafeHwnd(), kStatusRefreshMessage, 0, 0);
}

void CKluBrowser::RequestFireChanged() {
  if (GetSafeHwnd() != nullptr) ::PostMessageW(GetSafeHwnd(), kFireChangedMessage, 0, 0);
}

void CKluBrowser::OnFocusChanged() {
  if (GetSafeHwnd() == nullptr || m_bDestroying) return;
  // Restarting the timer puts off OnFocusTimer while the focus keeps moving, as with a held arrow
  // key. The information panel and the filter bar do not wait for it and follow each change at
  // once.
  KillTimer(kFocusTimer);
  SetTimer(kFocusTimer, kTimerPeriodMs, nullptr);
  ShowItemInInfoPanel(m_folder.GetFocusItem());
  m_wndFilterBar.UpdatePanelStates();
}

void CKluBrowser::OnLocationGone() {
  // The folder is let go outside its own event.
  if (GetSafeHwnd() != nullptr) ::PostMessageW(GetSafeHwnd(), kLocationGoneMessage, 0, 0);
}

bool CKluBrowser::RefusesFolders() {
  // A window is disabled while a modal dialog runs over it, so folders are refused then as well as
  // during destruction. Before the window exists only the destroying flag counts.
  return m_bDestroying || (GetSafeHwnd() != nullptr && !::IsWindowEnabled(GetSafeHwnd()));
}

std::wstring CKluBrowser::GetDefaultFolder() {
  CKluCoordinator* coordinator = GetCoordinator();
  const wchar_t* folder = coordinator != nullptr ? coordinator->GetMyPicturesFolder(true) : nullptr;
  // A null folder becomes an empty string, because a std::wstring must not be built from a null
  // pointer.
  return folder != nullptr ? folder : L"";
}

// ---- The thumbnail control follows the folder ----

void CKluBrowser::ViewAttach(IUnknown* folder) {
  // An object without the folder interface is treated like null: both leave the view empty and
  // take the detaching branch.
  kp::ComPtr<IKdaFolder> view;
  if (folder != nullptr) folder->QueryInterface(IID_IKdaFolder, view.PutVoid());
  if (view) {
    m_wndThumbs.AttachFolder(view.Get());
    // The folder may still be loading. OnTimer tests it at every tick and calls OnFolderReady once
    // it is complete.
    SetTimer(kReadyTimer, kTimerPeriodMs, nullptr);
    FollowCatalogueLocation(m_folder.IsCatalogueLocation());
  } else {
    FollowCatalogueLocation(false);
    // An open rename edit belongs to the folder that goes (a browser going away takes its
    // child windows along by itself).
    if (!m_bDestroying) m_wndThumbs.DropRename();
    // Done before the thumbnails let go of the folder, because clearing the panel writes its
    // pending edits.
    ClearInfoInputPanel();
    m_wndThumbs.DetachFolder(FALSE);
  }
}

void CKluBrowser::ViewAddItem(KDAITEM item) { m_wndThumbs.OnItemAdded(item); }

void CKluBrowser::ViewDropItem(KDAITEM item) { m_wndThumbs.OnItemRemoved(item); }

void CKluBrowser::ViewRefreshItem(KDAITEM item) { m_wndThumbs.OnItemChanged(item); }

void CKluBrowser::ViewPictureReady(KDAITEM item) { m_wndThumbs.OnItemPreviewReady(item); }

void CKluBrowser::ViewRefreshSelection() { m_wndThumbs.RedrawChanged(); }

void CKluBrowser::ViewEnsureVisible(KDAITEM item) { m_wndThumbs.EnsureVisible(item); }

// ---- Messages ----

bool CKluBrowser::IsTextInputActive() const {
  // Keys typed into the address field, the rename edit, the keyword panel's editor or the
  // information input panel stay there, so a letter or Delete never runs a command.
  return AddressComboHasKeyboard() || IsRenaming() || IsKeywordEditorActive() || InfoInputPanelHasKeyboard();
}

BOOL CKluBrowser::PreTranslateMessage(MSG* pMsg) {
  const UINT message = pMsg->message;
  const bool key = message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
  // Hot keys come first, but only while no text field has the keyboard. The browser back and
  // forward keys and the extra mouse buttons below are not held back by a text field.
  if (key && !IsTextInputActive() && CCommandTable::TranslateHotkey(GetSafeHwnd(), pMsg, kContextBrowser)) {
    return TRUE;
  }
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_BROWSER_BACK || pMsg->wParam == VK_BROWSER_FORWARD)) {
    SendMessage(WM_COMMAND, pMsg->wParam == VK_BROWSER_BACK ? kBackCommand : kForwardCommand, 0);
    return TRUE;
  }
  if (pMsg->message == WM_XBUTTONDOWN) {
    SendMessage(WM_COMMAND, HIWORD(pMsg->wParam) == XBUTTON1 ? kBackCommand : kForwardCommand, 0);
    return TRUE;
  }
  return CFrameWnd::PreTranslateMessage(pMsg);
}

BOOL CKluBrowser::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  // Runs after the base class has filled in its defaults, which would otherwise win. Clipping
  // children and siblings keeps the frame from painting over its bars and thumbnails.
  cs.style = (cs.style & ~WS_BORDER) | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  return TRUE;
}

LRESULT CKluBrowser::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // The base class has to finish its own creation before the child windows are made. An answer
      // of -1, from it or from OnCreate, makes the system give up the window.
      const LRESULT result = CFrameWnd::WindowProc(message, wParam, lParam);
      if (result == -1) return result;
      return OnCreate();
    }
    case WM_DESTROY:
      OnDestroy();
      break;
    case WM_SIZE:
      // A size with no width or no height is ignored, so the children keep their last places. The
      // message never reaches the base class, which leaves RecalcLayout as the one layout run
      // here.
      if (LOWORD(lParam) != 0 && HIWORD(lParam) != 0) RecalcLayout();
      return 0;
    case WM_CONTEXTMENU:
      // Asked over another part of the browser, the menu is the thumbnails'.
      m_wndThumbs.SendMessage(WM_CONTEXTMENU, wParam, lParam);
      return 0;
    case WM_SETCURSOR:
      if (OnSetCursor()) return TRUE;
      break;
    case WM_KLU_OPTIONSCHANGED:
      return OnOptionsChanged(wParam, lParam);
    case WM_SETFOCUS:
      // The frame has no use for the keyboard itself; it passes the focus on to the thumbnails,
      // which is also how SetFocus after a navigation command ends up there.
      if (!m_bDestroying && m_wndThumbs.GetSafeHwnd() != nullptr) m_wndThumbs.SetFocus();
      return 0;
    case WM_TIMER:
      OnTimer(wParam);
      break;
    case WM_NOTIFY: {
      LRESULT answer = 0;
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // The rebar has changed its height, for instance by wrapping a band, so everything below it
      // has to move.
      if (header->idFrom == CKluBrowserReBar::kControlId && header->code == RBN_HEIGHTCHANGE) {
        RecalcLayout();
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
        return 0;
      }
      if (OnWiringNotify(reinterpret_cast<const NMHDR*>(lParam), &answer)) return answer;
      if (OnFilterBarNotify(header, &answer)) return answer;
      if (OnToolBarDropDown(reinterpret_cast<const NMHDR*>(lParam), &answer)) return answer;
      break;
    }
    case WM_COMMAND:
      // Menus, hot keys, the tool bars' buttons (their click code is 0) and the keyword panel's
      // menu run the browser's commands.
      if ((HIWORD(wParam) == 0 || IsKeywordPanelWindow(lParam)) && OnCommand(LOWORD(wParam))) return 0;
      if (OnNoticeBarCommand(wParam, lParam)) return 0;
      break;
    case kStatusRefreshMessage:
      UpdateStatusBar();
      return 1;
    case kFireChangedMessage:
      // Takes at most one further copy out of the queue, before the event fires. Two requests in a
      // row thus give one notification; of three, the first takes the second along and the third
      // still runs on its own.
      RemoveQueued(GetSafeHwnd(), kFireChangedMessage, true);
      m_folder.FireChanged();
      return 1;
    case kLocationGoneMessage:
      m_folder.OpenNearestExistingFolder();
      return 0;
    case kDeferredRenameMessage:
      // The ticket travels in wParam. The rename starts only if the folder accepts that ticket, so
      // a message that no longer applies does nothing.
      if (m_folder.TakeDeferredRename(static_cast<uint32_t>(wParam))) OnCommand(kRenameInPlaceCommand);
      return 0;
    default:
      break;
  }
  return CFrameWnd::WindowProc(message, wParam, lParam);
}

int CKluBrowser::OnCreate() {
  // The rebar sizes itself; the layout places it at the top.
  RECT whole{};
  GetClientRect(&whole);
  if (!m_wndReBar.Create(whole, this, CKluBrowserReBar::kControlId, this)) return -1;
  if (!m_pKeywords) return -1;
  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE, kStatusBarId)) return -1;
  static const UINT kPanes[] = {0, 0, 0};
  m_wndStatusBar.SetIndicators(kPanes, 3);
  // The first pane stretches and takes the width the other two leave; those are fixed at 120 and
  // 220.
  m_wndStatusBar.SetPaneInfo(0, 0, SBPS_STRETCH | SBPS_NOBORDERS, 0);
  m_wndStatusBar.SetPaneInfo(1, 0, SBPS_NORMAL, 120);
  m_wndStatusBar.SetPaneInfo(2, 0, SBPS_NORMAL, 220);
  if (!m_wndThumbs.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kThumbsId)))) {
    return -1;
  }
  // The result is not tested on purpose of running without a context: creation goes on, and
  // locations are then kept unbound.
  Attach(GetAppMediaContext());
  SetTimer(kBusyTimer, kTimerPeriodMs, nullptr);
  // RecalcLayout does nothing until this is set, so size messages that arrive during creation
  // cannot touch children that do not exist yet. It must be set before the layout call at the end.
  m_bCreated = TRUE;
  // What is hidden at the start waits until the window has shown and the thread has done what
  // it has queued, the start folder's open among it (a timer comes after every posted message,
  // input and paint), unless the layout or a command shows it before.
  SetTimer(kHiddenBarsTimer, 0, nullptr);
  TakeCarriedFolder();
  RecalcLayout();
  return 0;
}

BOOL CKluBrowser::CreateHiddenBars() {
  if (m_bHiddenBarsMade) return TRUE;
  if (GetSafeHwnd() == nullptr || m_bDestroying) return FALSE;
  // Set before the bars are made, so that a layout triggered by their creation does not enter here
  // a second time.
  m_bHiddenBarsMade = true;
  EnsureKeywordPanel();
  // Without the application's texts the browser goes on without the web site bar and the panel.
  CreateAlbumBars();
  CreateInfoInputPanel();
  // The filter bar is attempted only when the notice bars could be made.
  return CreateNoticeBars() && CreateFilterBar();
}

bool CKluBrowser::HiddenBarShown() const {
  // The folder is asked about its album bars only while one is open. The keyword panel is not part
  // of this test.
  const bool album = m_folder.HasFolder() && (m_folder.ShowsBurnBar() || m_folder.ShowsHtmlSiteBar());
  return m_bInfoInputPanel || m_bCatalogueLocation || !IsFilterEmpty() || IsSearchBarShown() || album;
}

void CKluBrowser::OnDestroy() {
  // Must come first: focus changes, opening folders, focus messages and making the hidden bars all
  // test this flag, and the steps below can trigger them.
  m_bDestroying = true;
  KillTimer(kBusyTimer);
  KillTimer(kHiddenBarsTimer);
  KillTimer(kFocusTimer);
  KillTimer(kPendingFocusTimer);
  KillTimer(kPrefetchTimer);
  StopSearch();
  ReleaseMediaPlayer(&m_pMediaPlayer);
  // Has to run before the folder is closed, because it reads the current folder in order to carry
  // it over.
  OnPaneDestroyed();
  // Closed while the thumbnail control and the information panel still have their windows, so that
  // detaching the view can still reach them.
  m_folder.CloseFolder();
  if (m_wndThumbs.GetSafeHwnd() != nullptr) m_wndThumbs.DestroyWindow();
  DestroyAlbumBars();
  DestroyFilterBar();
  if (m_wndInfoInputPanel.GetSafeHwnd() != nullptr) m_wndInfoInputPanel.DestroyWindow();
  if (m_wndReBar.GetSafeHwnd() != nullptr) m_wndReBar.DestroyWindow();
  DestroyKeywordPanel();
}

BOOL CKluBrowser::OnCommand(UINT id) {
  // Search commands are asked first, then navigation; only an id that neither takes reaches the
  // switch.
  if (OnSearchCommand(id)) return TRUE;
  if (RunNavigationCommand(m_folder, id)) {
    SetFocus();
    return TRUE;
  }
  switch (id) {
    case kStartFolderCommand:
      OpenStartFolder();
      return TRUE;
    case kSelectAllCommand:
    case kDeselectAllCommand:
      if (id == kSelectAllCommand) {
        m_folder.SelectAll();
      } else {
        m_folder.DeselectAll();
      }
      // The cells and the status bar show the new selection at once.
      m_folder.FireChanged();
      RequestStatusRefresh();
      return TRUE;
    default:
      // The handlers are asked in this order and the first one that answers TRUE ends the chain.
      // An id that none of them takes gives FALSE, and WindowProc then offers the message to the
      // notice bars and the base class.
      return OnItemCommand(id) || OnPhotoEditCommand(id) || OnAssignCommand(id) || OnSelectionCommand(id) ||
             OnLayoutCommand(id) || OnArchiveCommand(id) || OnModuleCommand(id) || OnKeywordCommand(id) ||
             OnFilterCommand(id) || OnPropertiesCommand(id) || OnMetadataCommand(id) || OnDiscCommand(id) ||
             OnWallpaperCommand(id) || OnTaskWizardCommand(id) || OnExifBackupCommand(id) ||
             OnProfileSignatureCommand(id) || OnListCommand(id) || OnCompareCommand(id) ||
             OnImportKeywordsCommand(id) || OnDngCommand(id) || OnRawConverterCommand(id) || OnRepairCommand(id) ||
             OnGpsCommand(id) || OnTiffCommand(id) || OnSlideshowCommand(id) ||
             OnVoiceCommand(id) || OnAcquireCommand(id) || OnFolderDialogCommand(id) || OnFtpUploadCommand(id) ||
             OnWebCommand(id) || OnArchiveSubmissionCommand(id);
  }
}

void CKluBrowser::OnTimer(UINT_PTR id) {
  if (id == kFocusTimer) {
    OnFocusTimer();
  } else if (id == kPendingFocusTimer) {
    m_folder.OnPendingFocusTimer();
  } else if (id == kPrefetchTimer) {
    m_folder.OnPrefetchTimer();
  } else if (id == kSearchTimer) {
    OnSearchTimer();
  } else if (id == kBusyTimer) {
    UpdateBusyCursor();
  } else if (id == kHiddenBarsTimer) {
    // A system timer repeats until it is killed, and this one is wanted only once.
    KillTimer(kHiddenBarsTimer);
    CreateHiddenBars();
  } else if (id == kReadyTimer && (!m_folder.HasFolder() || m_folder.GetFolder()->IsComplete())) {
    OnFolderReady();
  }
}

void CKluBrowser::RecalcLayout(BOOL /*bNotify*/) {
  if (!m_bCreated) return;
  // A bar that is already due is made now instead of waiting for the timer, so that it gets its
  // place in this pass.
  if (!m_bHiddenBarsMade && HiddenBarShown()) CreateHiddenBars();
  RECT client{};
  GetClientRect(&client);
  if (client.right == 0 && client.bottom == 0) return;
  constexpr UINT kPlace = SWP_NOZORDER | SWP_NOACTIVATE;
  // What is still free. Each step below cuts its own strip from this rectangle, so the order of
  // the calls decides which bar lies outside which, and the thumbnails get the remainder.
  RECT rest = client;
  // The rebar at the top, with the address combo in its navigation bar.
  if (m_wndReBar.GetSafeHwnd() != nullptr) {
    const int height = static_cast<int>(m_wndReBar.SendMessage(RB_GETBARHEIGHT, 0, 0));
    m_wndReBar.SetWindowPos(nullptr, 0, 0, client.right, height, kPlace);
    rest.top = std::min(client.bottom, height);
  }
  // With a client height of 600, a rebar of 40 and a status bar of 20, the rest runs from 40 to
  // 580. At a height of 30 the top is held at 30 and the bottom is raised to it, so the status bar
  // gets height 0 instead of a negative one.
  rest.bottom = std::max(rest.top, client.bottom - m_nStatusBarHeight);
  m_wndStatusBar.SetWindowPos(nullptr, 0, rest.bottom, client.right, client.bottom - rest.bottom, kPlace);
  PlaceKeywordPanel(rest);
  PlaceFilterBar(rest);
  LayoutNoticeBars(rest);
  LayoutAlbumBars(rest);
  LayoutInfoInputPanel(rest);
  m_wndThumbs.SetWindowPos(nullptr, rest.left, rest.top, rest.right - rest.left, rest.bottom - rest.top, kPlace);
  if (m_wndThumbs.IsWindowVisible()) m_wndThumbs.Invalidate(FALSE);
}

void CKluBrowser::UpdateBusyCursor() {
  const bool busy = m_folder.HasFolder() && !m_folder.GetFolder()->IsComplete();
  // The cursor is set only when the state changes; setting it at every tick would keep overriding
  // the cursor other windows have chosen.
  if (busy == m_bBusyCursor) return;
  m_bBusyCursor = busy;
  ::SetCursor(::LoadCursorW(nullptr, busy ? IDC_APPSTARTING : IDC_ARROW));
}

void CKluBrowser::TakeCarriedFolder() {
  IPanePathCarrier* carrier = GetPanePathCarrier();
  // Outside a restore the carrier is left untouched, so a pane opened in the usual way does not
  // use up a folder meant for another.
  if (carrier == nullptr || !carrier->IsRestoringPanePaths()) return;
  kp::ComPtr<IKluPath> folder;
  carrier->TakePanePath(folder.Put());
  // Without a carried folder the pane keeps its own.
  BrowseToFolder(folder.Get());
}

void CKluBrowser::OnPaneDestroyed() {
  IPanePathCarrier* carrier = GetPanePathCarrier();
  // An open folder is handed over by the folder object itself. An unbound location is added here,
  // and only while the carrier is collecting.
  if (m_folder.HasFolder()) {
    m_folder.RememberPathInMainFrame();
  } else if (carrier != nullptr && carrier->IsCollectingPanePaths() && m_unboundPath) {
    carrier->AddPanePath(m_unboundPath.Get());
  }
}
