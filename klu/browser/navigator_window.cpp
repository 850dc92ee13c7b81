// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/navigator_window.h"

#include <algorithm>
#include <iterator>

#include "kba/folder_items.h"
#include "kba/registry.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/catalogue/index_folders_dialog.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/warning/warning_dialog.h"
#include "klu/shell/panels/navigator_panel_view.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/button.h"
#include "platform/ui/user.h"

namespace {

constexpr wchar_t kClassName[] = L"KLU_WND_NAVIGATOR";
constexpr int32_t kCaptionItemKind = 5;
// Indexed by the mode: kKinds[3] gives 1, the folder tree, and kKinds[9] gives 3, the favourites.
// A mode added at the end also needs the upper bound 9 changed in KindOf and SetMode.
constexpr int kKinds[] = {0, 1, 1, 1, 1, 1, 1, 1, 2, 3};
constexpr int kMyPicturesMode = 3;
// The options whose change rebuilds a folder tree.
constexpr uint32_t kMyPicturesChanged = 0x80;
constexpr uint32_t kDataFolderChanged = 0x100;
// The notice of the first switch to the timeline.
constexpr UINT kTimelineNoticeHeading = 30916;
constexpr UINT kTimelineNoticeBody = 30919;
// The commands the navigator hands to the current browser.
constexpr UINT kBrowserCommands[] = {10020, 10063, 10082, 10087, 10100, 10102, 10114, 10406, 10407, 10413};
// The registry values of the state.
constexpr wchar_t kModeValue[] = L"NavigatorMode";
// Indexed by navigator kind. The first entry is null because the loops that save and load run over
// kinds 1 to 3 and never ask for the value of kNoKind.
constexpr const wchar_t* kPathValues[] = {nullptr, L"NavigatorShellPathObj", L"NavigatorTimelinePathObj",
                                          L"NavigatorFavoritesPathObj"};

// The warning dialog that reads its check box however it ends.
class CTimelineNoticeDlg : public CWarningDlg {
 public:
  // Each of the three ways out reads the check box before it calls the base handler, because the
  // control can only be asked while the dialog window exists.
  explicit CTimelineNoticeDlg(CWnd* owner)
      : CWarningDlg(owner, kTimelineNoticeHeading, kTimelineNoticeBody, nullptr, FALSE) {}
  void OnConfirm() override {
    ReadCheckBox();
    CWarningDlg::OnConfirm();
  }
  void OnDecline() override {
    ReadCheckBox();
    CWarningDlg::OnDecline();
  }
  void OnCancel() override {
    ReadCheckBox();
    CWarningDlg::OnCancel();
  }
  // Holds the answer after DoModal has returned, when the check box itself is gone.
  bool dontShowAgain = false;

 private:
  void ReadCheckBox() { dontShowAgain = IsDlgButtonChecked(kDontShowId) == BST_CHECKED; }
};

// The position in the command table plus one is the mode: 10552 stands at index 2 and gives 3, and
// 10554 at index 7 gives the timeline mode 8. An id that is not in the table gives 0, which
// OnCmdMsg takes as no mode command. Mode 9 has no entry here.
int ModeOfCommand(UINT id) {
  const auto* found = std::find(std::begin(CKluNavigator::kModeCommands), std::end(CKluNavigator::kModeCommands), id);
  return found == std::end(CKluNavigator::kModeCommands)
             ? 0
             : static_cast<int>(found - std::begin(CKluNavigator::kModeCommands)) + 1;
}

}  // namespace

// The slots stand in the order of the Kind values, since the rest of the class uses a kind
// directly as the index into them.
CKluNavigator::CKluNavigator()
    : m_slots{{&m_empty, {}}, {&m_shell, {}}, {&m_timeline, {}}, {&m_favorites, {}}} {
  RegisterControlClass(kClassName, CS_HREDRAW | CS_VREDRAW);
}

// Covers an object whose window was never made or is already gone. After OnDestroy the listening
// flag is clear and this call does nothing.
CKluNavigator::~CKluNavigator() { StopListening(); }

int CKluNavigator::KindOf(int mode) { return mode >= 0 && mode <= 9 ? kKinds[mode] : kNoKind; }

// Starts with an empty rectangle; the trees get their real size from MoveTrees when the window
// receives WM_SIZE. For a child window the menu argument carries the id.
BOOL CKluNavigator::CreateIn(CWnd* parent, UINT id) {
  return CreateEx(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, parent->GetSafeHwnd(),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

bool CKluNavigator::Init() {
  for (const Slot& slot : m_slots) {
    if (!slot.navigator->SetOwner(this)) return false;
  }
  // The flag keeps a second Init from registering the window twice. Without a coordinator Init
  // still succeeds, but no browser notices arrive.
  if (CKluCoordinator* coordinator = GetCoordinator(); coordinator && !m_bListening) {
    coordinator->AddListener(this);
    m_bListening = true;
  }
  return true;
}

void CKluNavigator::StopListening() {
  if (!m_bListening) return;
  if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->RemoveListener(this);
  m_bListening = false;
}

// Asks the navigators themselves and not m_nMode, so the answer changes only once SetMode has
// activated the new one. With none active it is 0, and slot 0 holds the plain navigator, so
// callers can index without a check.
int CKluNavigator::ActiveKind() const {
  for (int kind : {kShellKind, kTimelineKind, kFavoritesKind}) {
    if (m_slots[kind].navigator->IsActive()) return kind;
  }
  return kNoKind;
}

CKluNavigatorBase* CKluNavigator::GetActiveNavigator() const { return m_slots[ActiveKind()].navigator; }

CKluBrowser* CKluNavigator::CurrentBrowser() const {
  const CKluCoordinator* coordinator = GetCoordinator();
  return coordinator ? dynamic_cast<CKluBrowser*>(coordinator->GetMainOrFirstBrowser()) : nullptr;
}

// The order matters: the mode is stored first, then the navigators change over, the tree gets its
// root, the selection follows, and only then do the tree and the panel show the result. Asking for
// the mode already set does nothing, not even a synchronisation.
int CKluNavigator::SetMode(int mode, int sync) {
  if (mode == m_nMode || mode < 0 || mode > 9) return 1;
  const int oldKind = KindOf(m_nMode);
  const int newKind = KindOf(mode);
  m_nMode = mode;
  // Remembered before the browser is synchronised: the folder the browser then opens comes
  // back through ShowPath, which would otherwise switch to the browser's previous mode.
  RememberModeForBrowser();
  // Modes of one kind share a navigator, so going from 3 to 5 neither deactivates nor activates
  // anything; the new root set below is what changes the tree.
  if (oldKind != newKind) {
    if (oldKind != kNoKind) m_slots[oldKind].navigator->Deactivate();
    if (newKind != kNoKind) m_slots[newKind].navigator->Activate();
  }
  if (newKind == kShellKind) SetShellRoot(mode);
  if (sync && mode != 0) SynchroniseWithBrowser();
  // Mode 0 leaves the shown tree and the panel as they are, so the short pass through it in
  // OnOptionsChanged does not hide the tree or notify the panel.
  if (mode != 0) {
    ShowActiveTree();
    if (auto* panel = dynamic_cast<CNavigatorPanelView*>(GetParent())) panel->OnNavigatorModeChanged(mode);
  }
  // While the window is hidden the flag stays set, so the notice waits for a later switch to the
  // timeline. Once the window is visible the flag is cleared even when the option suppresses the
  // notice.
  if (mode == kTimelineMode && m_bFirstTimeline && m_hWnd && ::IsWindowVisible(m_hWnd)) {
    const CKluCoordinator* coordinator = GetCoordinator();
    if (coordinator && coordinator->GetShowTimelineIndexingMessage()) ShowTimelineNotice();
    m_bFirstTimeline = 0;
  }
  return 1;
}

// The browser's own location first (selected without moving the browser), else the path the
// navigator last reported (the browser goes there), else the navigator's default.
void CKluNavigator::SynchroniseWithBrowser() {
  const int kind = ActiveKind();
  CKluNavigatorBase* navigator = m_slots[kind].navigator;
  IKluPath* remembered = m_slots[kind].path.Get();
  IKluPath* candidate = nullptr;
  if (CKluBrowser* browser = CurrentBrowser()) {
    IKluPath* current = browser->GetCurrentFolder();
    if (current && navigator->CanShowPath(current)) candidate = current;
  }
  if (candidate) {
    // The busy counter makes OnNavigatorPathSelected return before it reaches the browser, which
    // already shows this folder. The two selections further down run without it, so they can move
    // the browser.
    EnterBusy();
    const bool selected = navigator->SelectPath(candidate);
    LeaveBusy();
    if (selected) return;
  }
  // A remembered path equal to the candidate is not tried again, as selecting it has just failed.
  // The favourites skip this step and go on to their default path.
  if (remembered && kind != kFavoritesKind && (!candidate || candidate->IsEqual(remembered) != S_OK)) {
    // Held: the path may go before the selection ends when the navigator reports another.
    const kp::ComPtr<IKluPath> held(remembered);
    if (navigator->SelectPath(held.Get())) return;
  }
  kp::ComPtr<IKluPath> fallback;
  navigator->GetDefaultPath(&fallback);
  if (fallback) navigator->SelectPath(fallback.Get());
}

void CKluNavigator::ShowActiveTree() {
  const int kind = ActiveKind();
  const std::pair<CWnd*, int> trees[] = {{&m_timeline, kTimelineKind}, {&m_favorites, kFavoritesKind}, {&m_shell, kShellKind}};
  for (const auto& [tree, treeKind] : trees) {
    if (tree->GetSafeHwnd()) ::ShowWindow(tree->GetSafeHwnd(), kind == treeKind ? SW_SHOW : SW_HIDE);
  }
}

void CKluNavigator::ShowTimelineNotice() {
  CTimelineNoticeDlg notice(this);
  if (notice.DoModal() == IDOK) {
    // OK leads on to choosing the folders the catalogue indexes.
    CCatalogueIndexFoldersDlg folders(this, nullptr);
    folders.DoModal();
  }
  // Looked at whatever the answer was, so ticking the box counts even when the notice is declined
  // or cancelled.
  if (notice.dontShowAgain) {
    if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->SetShowTimelineIndexingMessage(FALSE);
  }
}

void CKluNavigator::ToggleTreeMode() {
  // Modes 0 to 7 all lead to the timeline, and the favourites lead to mode 1, not to the folder
  // tree mode in use before the round began.
  SetMode(m_nMode == kTimelineMode ? kFavoritesMode : m_nMode == kFavoritesMode ? 1 : kTimelineMode, 1);
}

void CKluNavigator::RememberModeForBrowser() {
  CKluBrowser* browser = CurrentBrowser();
  // Mode 0 is not recorded, so the rebuild in OnOptionsChanged does not overwrite the browser's
  // entry.
  if (m_nMode == 0 || !browser) return;
  for (RememberedMode& entry : m_rememberedModes) {
    if (entry.browser == browser) {
      entry.mode = m_nMode;
      return;
    }
  }
  // An entry freed by an earlier purge is filled again before the list grows.
  for (RememberedMode& entry : m_rememberedModes) {
    if (!entry.browser) {
      entry = {browser, m_nMode};
      return;
    }
  }
  m_rememberedModes.push_back({browser, m_nMode});
  // The eighth entry starts the first purge. Freed entries keep their place with a null browser,
  // so the list does not shrink; if all eight browsers are still open, the next new one is
  // appended and purges again.
  if (m_rememberedModes.size() < kRememberedModesPurge) return;
  CKluCoordinator::WindowList& open = GetCoordinator()->Browsers();
  for (RememberedMode& entry : m_rememberedModes) {
    bool isOpen = false;
    // The stored pointer is only compared with the open windows and never followed, because its
    // browser may have been destroyed.
    for (auto* node = open.First(); node && !isOpen; node = open.Next(node)) isOpen = node->value == entry.browser;
    if (!isOpen) entry = {nullptr, 0};
  }
}

int CKluNavigator::GetRememberedMode(int kind) const {
  CKluBrowser* browser = CurrentBrowser();
  if (!browser) return 0;
  for (const RememberedMode& entry : m_rememberedModes) {
    // There is one mode per browser, so an entry of 8 gives 0 when the folder tree kind is asked
    // for.
    if (entry.browser == browser) return KindOf(entry.mode) == kind ? entry.mode : 0;
  }
  return 0;
}

// The counter, unlike a flag, lets calls nest: the browser stays put until the outermost pair has
// ended. Every EnterBusy needs its LeaveBusy, or the navigator would stop moving the browser for
// good.
void CKluNavigator::ShowPath(IKluPath* path, bool allowSwitch) {
  EnterBusy();
  if (path) SelectShownPath(path, allowSwitch);
  LeaveBusy();
}

void CKluNavigator::SelectShownPath(IKluPath* path, bool allowSwitch) {
  // The favourites stay in place whatever kind of path the browser opens; they only try to select
  // it.
  if (m_nMode == kFavoritesMode) {
    m_slots[kFavoritesKind].navigator->SelectPath(path);
    return;
  }
  CLSID pathClass{};
  if (FAILED(path->GetClassID(&pathClass))) return;
  if (IsEqualCLSID(pathClass, CLSID_KluPath_IndexQuery)) {
    if (allowSwitch && m_nMode != kTimelineMode) SetMode(kTimelineMode, 0);
    m_slots[kTimelineKind].navigator->SelectPath(path);
    return;
  }
  if (!IsEqualCLSID(pathClass, CLSID_KluPath_Shell) && !IsEqualCLSID(pathClass, CLSID_KluPath_OfflineArchive)) return;
  const int remembered = GetRememberedMode(kShellKind);
  // Without a remembered folder tree mode the tree opens in mode 1. A browser in mode 4 that opens
  // an index query has its entry changed to 8, so the next shell folder finds 0 here and leads to
  // mode 1, not back to 4. No synchronisation is asked for, as the path is selected right below.
  if (allowSwitch && remembered != m_nMode) SetMode(KindOf(remembered) == kShellKind ? remembered : 1, 0);
  CKluNavigatorBase* shell = m_slots[kShellKind].navigator;
  // When the tree of the current mode cannot select the path, mode 1 gets a second try.
  if (!shell->SelectPath(path) && allowSwitch && m_nMode != 1) {
    SetMode(1, 0);
    shell->SelectPath(path);
  }
}

void CKluNavigator::OnBrowserActivated(CWnd* browser, IUnknown* /*folder*/) {
  if (auto* frame = dynamic_cast<CKluBrowser*>(browser)) ShowPath(frame->GetCurrentFolder(), true);
}

void CKluNavigator::OnBrowserFolderOpened(CWnd* /*browser*/, IKluPath* location) { ShowPath(location, true); }

BOOL CKluNavigator::OnNavigatorPathSelected(IKluPath* path) {
  // Stored before the busy check, so a selection that merely follows the browser is remembered
  // too. When the browser then reports the folder it opened, ShowPath selects it while busy and
  // the round ends here.
  m_slots[ActiveKind()].path = kp::ComPtr<IKluPath>(path);
  if (m_nBusy != 0) return FALSE;
  CKluBrowser* browser = CurrentBrowser();
  if (!browser) return FALSE;
  browser->BrowseToFolder(path);
  return TRUE;
}

void CKluNavigator::ShowPathCaption(IKluPath* path) {
  // Cleared first, so a null path or an item that cannot be made leaves both texts empty, and the
  // sink is still told.
  m_strCaption.clear();
  m_strCaptionName.clear();
  kp::ComPtr<IKdaItem> item;
  if (path && SUCCEEDED(path->CreateItem(GetAppMediaContext(), item.Put(), kCaptionItemKind, nullptr)) && item) {
    wchar_t text[MAX_PATH] = {};
    if (SUCCEEDED(item->GetDisplayName(text, MAX_PATH))) m_strCaption = text;
    wchar_t name[MAX_PATH] = {};
    if (SUCCEEDED(item->GetFilePath(name, MAX_PATH))) m_strCaptionName = name;
  }
  if (m_captionSink) m_captionSink(m_strCaptionName.c_str(), m_strCaption.c_str());
}

LRESULT CKluNavigator::OnOptionsChanged() {
  const CKluCoordinator* coordinator = GetCoordinator();
  const uint32_t changed = coordinator ? coordinator->ChangeMask : 0;
  const bool myPictures = (changed & kMyPicturesChanged) && m_nMode == kMyPicturesMode;
  const bool dataFolder = (changed & kDataFolderChanged) && m_nMode != 0 && m_nMode != 1 && m_nMode != kMyPicturesMode;
  if (myPictures || dataFolder) {
    const int previous = m_nMode;
    // SetMode ignores the mode already set, so the detour through 0 is what makes the navigator
    // deactivate, activate again and take its root anew. With a change of 0x80 this happens in
    // mode 3 only; with 0x100 in modes 2 and 4 to 9.
    SetMode(0, 0);
    SetMode(previous, 0);
  }
  return 0;
}

CKluBrowser* CKluNavigator::BrowserForCommand(UINT id) const {
  const bool handedOver = std::find(std::begin(kBrowserCommands), std::end(kBrowserCommands), id) !=
                          std::end(kBrowserCommands);
  return handedOver ? CurrentBrowser() : nullptr;
}

bool CKluNavigator::ForwardBrowserCommand(UINT id, int code) {
  // Code 0 is a command; update requests carry another code and are left to the normal routing.
  CKluBrowser* browser = code == 0 ? BrowserForCommand(id) : nullptr;
  if (!browser) return false;
  ::SetFocus(browser->GetSafeHwnd());
  // Sent, not posted, so the browser has handled the command, with the focus already on it, when
  // this returns.
  browser->SendMessage(WM_COMMAND, id, 0);
  return true;
}

bool CKluNavigator::RouteBrowserCommand(UINT id, int code, const AFX_CMDHANDLERINFO* handlerInfo) {
  // A question whether a handler exists is answered without running the command.
  if (handlerInfo != nullptr) return code == CN_COMMAND && BrowserForCommand(id) != nullptr;
  return ForwardBrowserCommand(id, code);
}

void CKluNavigator::SaveState(const wchar_t* key) const {
  for (int kind : {kShellKind, kTimelineKind, kFavoritesKind}) {
    KbaSaveRegObjectW(key, kPathValues[kind], m_slots[kind].path.Get(), 0);
  }
  KbaSaveRegIntW(key, kModeValue, m_nMode, 0);
}

void CKluNavigator::LoadState(const wchar_t* key) {
  for (int kind : {kShellKind, kTimelineKind, kFavoritesKind}) {
    // Emptied first, so a value that cannot be loaded leaves no path from before.
    m_slots[kind].path = nullptr;
    KbaLoadRegObjectInterfaceW(key, kPathValues[kind], IID_IKluPath, m_slots[kind].path.PutVoid(), 0);
  }
  // Comes after the paths, because the synchronisation may fall back on the one just loaded for
  // the new mode.
  SetMode(KbaLoadRegIntW(key, kModeValue, 1, 1, 9, 0), 1);
}

void CKluNavigator::ResetState(const wchar_t* /*key*/) {
  for (int kind : {kShellKind, kTimelineKind, kFavoritesKind}) m_slots[kind].path = nullptr;
  // In mode 1 already, SetMode returns at once and only the paths are forgotten.
  SetMode(1, 1);
}

BOOL CKluNavigator::PreCreateWindow(CREATESTRUCTW& cs) {
  cs.style &= ~static_cast<LONG>(WS_BORDER);
  return CWnd::PreCreateWindow(cs);
}

BOOL CKluNavigator::PreTranslateMessage(MSG* message) {
  const UINT id = message->message;
  const bool key = id == WM_KEYDOWN || id == WM_KEYUP || id == WM_SYSKEYDOWN || id == WM_SYSKEYUP;
  // While a navigator is editing, the keys belong to its edit field and must not run hot keys.
  if (key && !GetActiveNavigator()->IsEditing() && CCommandTable::TranslateHotkey(m_hWnd, message, kHotkeyContext)) {
    return TRUE;
  }
  return CWnd::PreTranslateMessage(message);
}

BOOL CKluNavigator::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (RouteBrowserCommand(nID, nCode, pHandlerInfo)) return TRUE;
  if (const int mode = ModeOfCommand(nID); mode != 0 && pHandlerInfo == nullptr) {
    if (nCode == CN_UPDATE_COMMAND_UI) {
      auto* update = static_cast<CCmdUI*>(pExtra);
      // Enabled explicitly, since a command without a message map handler would otherwise be
      // greyed by the framework.
      update->Enable(TRUE);
      update->SetRadio(m_nMode == mode);
      return TRUE;
    }
    if (nCode == CN_COMMAND) {
      SetMode(mode, 1);
      return TRUE;
    }
  }
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CKluNavigator::OnCreate() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  m_shell.Create(WS_CHILD | WS_VISIBLE, client, this, 2);
  m_timeline.Create(WS_CHILD | WS_VISIBLE, client, this, 1);
  m_favorites.Create(WS_CHILD | WS_VISIBLE, client, this, 1);
}

void CKluNavigator::OnDestroy() {
  // WM_DESTROY reaches the parent before its children, so the trees' windows still exist here.
  for (CWnd* tree : {static_cast<CWnd*>(&m_shell), static_cast<CWnd*>(&m_timeline), static_cast<CWnd*>(&m_favorites)}) {
    if (tree->GetSafeHwnd()) tree->DestroyWindow();
  }
  StopListening();
  if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->ClearNavigator(this);
}

void CKluNavigator::MoveTrees() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // Hidden trees are resized too, so ShowActiveTree only has to show the one it needs.
  for (CWnd* tree : {static_cast<CWnd*>(&m_shell), static_cast<CWnd*>(&m_timeline), static_cast<CWnd*>(&m_favorites)}) {
    if (tree->GetSafeHwnd()) tree->MoveWindow(client, TRUE);
  }
}

LRESULT CKluNavigator::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Where no tree covers it (a hidden tree leaves its place), the scheme's window colour.
  if (message == WM_ERASEBKGND) return 1;
  const auto paint = [this](HDC dc) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    FillSolidRectInclusive(dc, client, theThemeManager.GetColorScheme(TRUE)->clrWindow);
  };
  if (PaintControlMessage(m_hWnd, message, wParam, paint)) return 0;
  switch (message) {
    case WM_CREATE: {
      const LRESULT created = CWnd::WindowProc(message, wParam, lParam);
      // The base class goes first; -1 means that the window is being refused, and then no trees
      // are made.
      if (created != -1) OnCreate();
      return created;
    }
    case WM_DESTROY:
      OnDestroy();
      break;
    case WM_SIZE:
      MoveTrees();
      break;
    case WM_SETFOCUS:
      // The focus goes on to the active tree. The cast gives null for a navigator that is no
      // window, and the message then takes its default course.
      if (auto* tree = dynamic_cast<CWnd*>(GetActiveNavigator()); tree && tree->GetSafeHwnd()) {
        ::SetFocus(tree->GetSafeHwnd());
        return 0;
      }
      break;
    case WM_KLU_OPTIONSCHANGED:
      return OnOptionsChanged();
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
