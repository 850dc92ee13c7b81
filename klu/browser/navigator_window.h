// SPDX-License-Identifier: GPL-3.0-or-later
// The navigator window of the Manager: the one window that the Manager tab's navigator panel
// shows. It hosts the folder tree, the timeline and the favourites (and a plain navigator that
// stands for none), shows the one the navigator mode asks for, and keeps navigator and browser
// in step both ways: a node the user picks is shown by the current browser, a folder a browser
// opens is selected in the navigator. It remembers every navigator's last path and the mode in
// the registry, and the mode per browser window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "klu/browser/navigators/favorites_navigator.h"
#include "klu/browser/navigators/navigator_base.h"
#include "klu/browser/navigators/shell_navigator.h"
#include "klu/browser/navigators/timeline_navigator.h"
#include "klu/shell/options/options_record.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxwnd.h"

class CKluBrowser;

class CKluNavigator : public CWnd, private CKluCoordinator::Events {
 public:
  // The navigator kinds: none, the folder tree, the timeline, the favourites.
  enum Kind { kNoKind = 0, kShellKind = 1, kTimelineKind = 2, kFavoritesKind = 3 };
  static constexpr int kTimelineMode = 8;
  static constexpr int kFavoritesMode = 9;
  // The commands that switch the mode, for modes 1 to 8 in order.
  static constexpr UINT kModeCommands[] = {10555, 10547, 10552, 10548, 10553, 10546, 10550, 10554};
  // The hot-key context of the navigator's keys.
  static constexpr uint32_t kHotkeyContext = 32;
  // From this many remembered modes on, the entries of closed browsers are freed.
  static constexpr size_t kRememberedModesPurge = 8;

  CKluNavigator();
  ~CKluNavigator() override;

  // The kind of the mode: modes 1 to 7 the folder tree, 8 the timeline, 9 the favourites.
  static int KindOf(int mode);

  // A visible child of the parent with the id; FALSE when the window cannot be made.
  BOOL CreateIn(CWnd* parent, UINT id);
  // Hands the host to the four navigators in order and starts hearing the browsers' notices;
  // false at the first navigator that refuses.
  bool Init();

  int GetMode() const { return m_nMode; }
  // The folder tree, the timeline or the favourites, whichever is active; else the plain one.
  CKluNavigatorBase* GetActiveNavigator() const;
  // Shows the mode's navigator; with sync the navigator follows the current browser (or its
  // remembered path, or its default). Modes outside 0 to 9 are ignored. Always 1.
  int SetMode(int mode, int sync);
  // Timeline -> favourites -> folder tree -> timeline.
  void ToggleTreeMode();
  // A browser opened the path or became the current one: the navigator selects it, switching
  // to the navigator that shows such paths when allowed. Never moves the browser.
  void ShowPath(IKluPath* path, bool allowSwitch);

  // The mode per browser window: the current browser's entry takes the mode.
  void RememberModeForBrowser();
  // The mode stored for the current browser when it is of the kind; else 0.
  int GetRememberedMode(int kind) const;

  // While the busy counter is not zero, what a navigator selects does not move the browser.
  void EnterBusy() { ++m_nBusy; }
  void LeaveBusy() { --m_nBusy; }
  int GetBusyCount() const { return m_nBusy; }

  // A navigator points at the path: its file path and display name become the Manager tab's two
  // caption texts; null clears them.
  void ShowPathCaption(IKluPath* path);
  const std::wstring& GetCaption() const { return m_strCaption; }
  const std::wstring& GetCaptionName() const { return m_strCaptionName; }
  // Where the two caption texts go (name, display name); the module tab set sets it.
  void SetCaptionSink(std::function<void(const wchar_t*, const wchar_t*)> sink) { m_captionSink = std::move(sink); }
  // A navigator's selection changed: the path becomes the active navigator's remembered one
  // and, unless busy, the current browser shows it. FALSE while busy or without a browser.
  virtual BOOL OnNavigatorPathSelected(IKluPath* path);
  // The last path the navigator of the kind reported; null when none.
  IKluPath* GetRememberedPath(int kind) const { return m_slots[kind].path.Get(); }

  // The coordinator changed options: a changed folder under the mode's tree rebuilds it.
  LRESULT OnOptionsChanged();
  // The browser commands the navigator hands to the current browser (a command, not an update).
  bool ForwardBrowserCommand(UINT id, int code);
  // The routing of those commands for the window and its trees: TRUE when the command is handed
  // over; a question whether a handler exists (`handlerInfo` set) is answered without running it.
  bool RouteBrowserCommand(UINT id, int code, const AFX_CMDHANDLERINFO* handlerInfo);
  // How the current browser treats the paths the active navigator hands it.
  uint32_t GetBrowseFlags() const { return static_cast<uint32_t>(GetActiveNavigator()->GetBrowseFlags()); }

  // The three remembered paths and the mode under the registry key.
  void SaveState(const wchar_t* key) const;
  void LoadState(const wchar_t* key);
  void ResetState(const wchar_t* key);

  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  BOOL PreTranslateMessage(MSG* message) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  CKluNavigatorShell& Shell() { return m_shell; }
  CKluNavigatorTimeline& Timeline() { return m_timeline; }
  CKluNavigatorFavorites& Favorites() { return m_favorites; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The navigator that stands for the kind; a test puts its own in place.
  void UseNavigator(int kind, CKluNavigatorBase* navigator) { m_slots[kind].navigator = navigator; }
  // Roots the folder tree for the shell mode.
  virtual void SetShellRoot(int mode) { m_shell.SetRoot(mode); }
  // The first-timeline notice; the option is switched off when its check box was ticked.
  virtual void ShowTimelineNotice();

 private:
  struct Slot {
    CKluNavigatorBase* navigator;
    kp::ComPtr<IKluPath> path;
  };
  struct RememberedMode {
    CWnd* browser;
    int mode;
  };

  // Events of the coordinator: the navigator follows the browsers.
  void OnBrowserActivated(CWnd* browser, IUnknown* folder) override;
  void OnBrowserFolderOpened(CWnd* browser, IKluPath* location) override;

  CKluBrowser* CurrentBrowser() const;
  // The current browser when the navigator hands the command to it; else null.
  CKluBrowser* BrowserForCommand(UINT id) const;
  int ActiveKind() const;
  void SynchroniseWithBrowser();
  void SelectShownPath(IKluPath* path, bool allowSwitch);
  void ShowActiveTree();
  void OnCreate();
  void OnDestroy();
  void MoveTrees();
  void StopListening();

  CKluNavigatorBase m_empty;
  CKluNavigatorShell m_shell;
  CKluNavigatorTimeline m_timeline;
  CKluNavigatorFavorites m_favorites;
  Slot m_slots[4];
  int m_nMode = 0;
  int m_bFirstTimeline = 1;
  int m_nBusy = 0;
  std::vector<RememberedMode> m_rememberedModes;
  bool m_bListening = false;
  std::wstring m_strCaption;
  std::wstring m_strCaptionName;
  std::function<void(const wchar_t*, const wchar_t*)> m_captionSink;
};
