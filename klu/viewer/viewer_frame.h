// SPDX-License-Identifier: GPL-3.0-or-later
// The frame that shows photos one at a time, in one of two faces chosen by its constructor: the
// viewer face, the Viewer module inside the main window's panel view, and the slide-show face, a
// top-level window that plays a full-screen slide show and deletes itself once its window is
// gone. Both hold the image window, the list of images it walks, the settings record, the
// rebar, the full-screen bar and the rating and label popup.
//
// The files: viewer_frame.cpp (construction, creation, showing, title, messages, closing),
// viewer_full_screen.cpp (full screen, the automatic full-screen bar, activation),
// viewer_opening.cpp (the list built from a path, a browser folder or one item).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "klu/controls/overlay_notify_wnd.h"
#include "klu/viewer/slide_show_settings.h"
#include "klu/viewer/slide_show_wnd.h"
#include "klu/viewer/viewer_folder_walk.h"
#include "klu/viewer/viewer_fs_bar.h"
#include "klu/viewer/viewer_image_list.h"
#include "klu/viewer/viewer_rebar.h"
#include "platform/ui/afx/afxframe.h"

class CKluBrowser;
class CSlideShowProgress;
struct IKdaItem;

class CKluViewer : public CFrameWnd {
 public:
  static constexpr int kViewerFace = 0;
  static constexpr int kSlideShowFace = 1;
  // The frame's timers: the full-screen bar's poll and its fade.
  static constexpr UINT_PTR kBarPollTimer = 1;
  static constexpr UINT_PTR kBarFadeTimer = 2;
  static constexpr UINT kBarPollInterval = 100;
  static constexpr UINT kBarFadeInterval = 15;
  static constexpr int kBarFadeStep = 20;
  static constexpr int kBarFullAlpha = 240;
  static constexpr int kMinTrackSize = 350;
  static constexpr UINT kReBarId = 1027;
  // The private messages: refresh, a rating, a colour label (the value in wParam's high word).
  static constexpr UINT kRefreshMessage = 0x808A;
  static constexpr UINT kSetRatingMessage = 0x808D;
  static constexpr UINT kSetLabelMessage = 0x808E;

  explicit CKluViewer(int mode = kViewerFace);
  ~CKluViewer() override;

  // The module's panel view makes the hosted frame as its child; FALSE when it cannot be made.
  BOOL CreateIn(CWnd* parent, UINT id);

  // Opens the file with its folder (0 when there is no such file), or an empty viewer for an
  // empty or null path.
  BOOL OpenPath(const wchar_t* path, BOOL showSettings);
  // The file's folder listed with the file shown first; 0 on failure or cancel.
  BOOL OpenFile(const wchar_t* path, BOOL showSettings);
  // The browser's folder in its own filter and order, its focused photo first.
  BOOL OpenFromBrowser(CKluBrowser* browser, BOOL showSettings, BOOL allKinds, CWnd* parent);
  // Exactly one item.
  BOOL OpenItem(IKdaItem* item);
  // The folder's item alone (the second-monitor window's call); FALSE when it has no file.
  BOOL ShowItemFile(IUnknown* folder, KDAITEM item);
  // Lists the folder (or the one file) and shows the windows; 1 when they were shown.
  BOOL BuildImageList(IUnknown* folder, BOOL showSettings, BOOL allKinds, CWnd* parent, KDAITEM startNode);
  // The progress window's calls while a folder is walked.
  void CancelListing() { listWalk.CancelListing(); }
  int GetListedCount() const { return listWalk.GetListedCount(); }

  // Creates or shows the frame and the image window and hands them the list.
  void ShowWindows(CWnd* parent);
  // The image window's report of the image it now shows: the title follows.
  void OnCurrentFileChanged(const wchar_t* path);
  // Closes the frame (a hosted one through its module tab); CloseNow does so at once.
  void Close();
  void CloseNow();
  void OnRatingChanged(int rating);
  // The full-screen bar's height while it shows, else 0.
  int GetFullScreenBarHeight() const;
  void RefreshToolBar(int layout, BOOL iconSizeChanged, int largeIcons);
  void ShowToolBar(int layout, BOOL show);

  // Full screen on the monitor of the settings (or of the source window, or of the frame), or on
  // that of the remembered window rectangle.
  void EnterFullScreen(BOOL useSettingsMonitor, BOOL keepPlacement, BOOL preferSourceWindow);
  void LeaveFullScreen();
  void RecalcLayout(BOOL notify = TRUE) override;

  // The shell's calls: the file shown, whether this is the second monitor's viewer.
  const std::wstring& GetCurrentFile() const { return currentPath; }
  BOOL IsSecondMonitorViewer() const { return onSecondMonitor; }
  void SetSecondMonitorViewer(BOOL second) { onSecondMonitor = second; }
  // The main frame's slide-show window on the browser's items or on one file; FALSE when nothing
  // could be shown (the caller then deletes the viewer). `closed` runs when the window is gone,
  // just before the viewer deletes itself.
  BOOL StartFullScreen(CKluBrowser* browser, BOOL allKinds, BOOL showSettings, std::function<void()> closed);
  // The same on the file, running the settings sheet first with `showSettings`.
  BOOL StartSlideShowOnFile(const wchar_t* path, BOOL showSettings, std::function<void()> closed);
  void CloseFullScreen() { CloseNow(); }
  BOOL IsSlideShow() const { return slideShowMode; }

  // For the commands and tests.
  CKluSlideShow& GetSlideShow() { return slideShow; }
  CViewerReBar& GetReBar() { return reBar; }
  CViewerFSBar& GetFullScreenBar() { return fullScreenBar; }
  ViewerImageList& GetImageList() { return imageList; }
  SlideShowSettings* GetSettings() const { return settings.get(); }
  BOOL IsFullScreen() const { return fullScreen; }
  BOOL IsPlaying() const { return playing; }
  BOOL HasFile() const { return hasFile; }
  BOOL IsSingleFile() const { return singleFile; }
  int GetBarAlpha() const { return barAlpha; }
  BOOL IsBarAtTop() const { return barAtTop; }
  void SetBusy(BOOL value) { busy = value; }
  void SetSourceWindow(HWND window) { sourceWindow = window; }

  // The walk that lists a folder's images; the progress window reads its count.
  CViewerFolderWalk listWalk;

  BOOL hostedInPanel = FALSE;
  // The module tab set's hand in a hosted frame: the tab's caption follows the file shown.
  std::function<void(const wchar_t* path)> tabTitleChanged;

  // The image commands and their update requests (viewer_frame_commands.cpp).
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  BOOL PreTranslateMessage(MSG* message) override;
  void PostNcDestroy() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The frame's own commands and their update requests (viewer_frame_commands.cpp); FALSE for
  // another command.
  BOOL RunFrameCommand(UINT id);
  // The commands the registered shell carries out; FALSE when there is none or it is not one.
  BOOL RunHandOver(UINT id);
  // The open dialog; the chosen file opens as the viewer's list.
  void OpenFromDialog();
  BOOL UpdateFrameCommand(CCmdUI* cmdUI);
  // Plays or pauses the show of the slide-show face; the full-screen bar's play button shows
  // what a press does next.
  void SetPlaying(BOOL play);
  void ShowPlayButton(BOOL nowPlaying);
  // The settings sheet over a copy of the running show's settings; see the definition.
  void EditShowSettings();
  // The key the settings live under, by face.
  const wchar_t* SettingsKey() const;
  void LoadSettings();
  // The viewer face takes five settings from the viewer options of the preferences.
  void ApplyViewerOptions();
  int OnCreate();
  void OnDestroy();
  BOOL CreateSlideShowWindow();
  std::wstring Caption() const;
  void OnOptionsChanged();
  LRESULT OnSetLabel(int number);
  // The monitor full screen covers.
  RECT FullScreenTarget(BOOL useSettingsMonitor, BOOL preferSourceWindow) const;
  void OnTimer(UINT_PTR id);
  void PollFullScreenBar();
  void StepBarFade();
  void ShowFullScreenBar();
  void FadeOutFullScreenBar();
  void EndBarFade();
  void OnActivate(UINT state);
  // OpenFile's work; the caller puts the earlier file back when it fails.
  BOOL ListFileFolder(const wchar_t* path, BOOL showSettings);
  // The progress window of a folder walk.
  BOOL CollectWithProgress(IUnknown* folder, KDAITEM startNode);

  int toolBarScheme = 1;
  HWND sourceWindow = nullptr;
  BOOL busy = FALSE;
  BOOL onSecondMonitor = FALSE;
  int largeIcons = 0;
  BOOL active = TRUE;
  CViewerReBar reBar;
  CViewerFSBar fullScreenBar;
  CKluSlideShow slideShow;
  ViewerImageList imageList;
  std::unique_ptr<SlideShowSettings> settings;
  BOOL fullScreen = FALSE;
  BOOL playing = FALSE;
  BOOL slideShowMode = FALSE;
  BOOL singleFile = FALSE;
  BOOL paused = FALSE;
  BOOL fullScreenAfterShow = FALSE;
  RECT windowedRect{};
  std::wstring currentPath;
  BOOL hasFile = FALSE;
  int barFadeStep = 0;
  int barAlpha = 0;
  BOOL barFading = FALSE;
  BOOL barAtTop = TRUE;
  BOOL layoutLocked = FALSE;
  HBRUSH backgroundBrush = nullptr;
  COverlayNotifyWnd overlay;
  std::function<void()> closed_;
};
