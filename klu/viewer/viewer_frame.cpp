// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/viewer_frame.h"

#include <filesystem>
#include <utility>

#include "kba/registry.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/shell/menus/run_time_submenus.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/control_window.h"
#include "klu/viewer/slide_show_progress.h"
#include "klu/viewer/viewer_commands.h"
#include "klu/viewer/viewer_shell.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

constexpr wchar_t kFrameClass[] = L"KLU_WND_VIEWER";
constexpr wchar_t kWindowKey[] = L"Windows\\Viewer";
constexpr wchar_t kFullScreenValue[] = L"bFullScreen";
constexpr wchar_t kViewerSettingsKey[] = L"Dialogs\\Viewer\\LastUsed";
constexpr wchar_t kSlideShowSettingsKey[] = L"Dialogs\\Slideshow\\LastUsed";
// The captions: the viewer and slide-show window, and the hosted viewer.
constexpr UINT kSlideShowCaption = 31419;
constexpr UINT kViewerCaption = 31750;
// The hot-key context of the viewer in the command table.
constexpr uint32_t kHotkeyContext = 16;
constexpr UINT kIdleUpdateCmdUI = 0x0363;
constexpr UINT kOptionsChanged = 0x8077;
// The two extra mouse buttons.
constexpr WORD kFirstExtraButton = 1;
constexpr WORD kSecondExtraButton = 2;

}  // namespace

// The mode is stored before the body runs because LoadSettings picks its registry key by it. The
// settings in turn must be loaded before the brush is made from their background colour.
CKluViewer::CKluViewer(int mode) : slideShow(mode == kSlideShowFace), slideShowMode(mode == kSlideShowFace) {
  LoadSettings();
  backgroundBrush = ::CreateSolidBrush(settings->BgColor);
  CSlideShowProgress::RegisterWindowClass();
  RegisterControlClass(kFrameClass, 0);
  if (const CKluCoordinator* coordinator = GetCoordinator()) largeIcons = coordinator->GetLargeIcons();
}

// The window has to go here, while messages still reach this class: destroying it runs OnDestroy,
// which saves the settings and takes down the member windows. The brush is deleted afterwards
// because WM_ERASEBKGND paints with it.
CKluViewer::~CKluViewer() {
  // The member windows go before the object does.
  if (m_hWnd) DestroyWindow();
  if (backgroundBrush) ::DeleteObject(backgroundBrush);
  imageList.RemoveAll();
  imageList.FreeEntries();
}

const wchar_t* CKluViewer::SettingsKey() const { return slideShowMode ? kSlideShowSettingsKey : kViewerSettingsKey; }

// Replaces the settings object and frees the old one. The slide show is given a raw pointer to it,
// so once it is attached, a caller must hand it the new object at once, as OnOptionsChanged does
// with ApplySettings.
void CKluViewer::LoadSettings() {
  auto loaded = std::make_unique<SlideShowSettings>();
  LoadSlideShowSettings(SettingsKey(), *loaded, FALSE, FALSE);
  settings = std::move(loaded);
  ApplyViewerOptions();
}

// For the viewer, the application's options win over the values just loaded under its key. The
// slide show face keeps its own values, as does a viewer without a coordinator.
void CKluViewer::ApplyViewerOptions() {
  const CKluCoordinator* coordinator = GetCoordinator();
  if (slideShowMode || !coordinator) return;
  settings->BgColor = coordinator->GetViewerBackgroundColor();
  settings->Loop = coordinator->GetViewerLoop();
  settings->MouseZoom = coordinator->GetViewerZoomByMouse();
  settings->RightButton = coordinator->GetViewerRightMousePrev();
  settings->PlayImageAudio = coordinator->GetViewerPlayAudio();
}

// The hosted flag must be set first: PreCreateWindow, Caption and ShowWindows all choose by it.
// ShowWindows returns nothing, so success is read from the window handle.
BOOL CKluViewer::CreateIn(CWnd* parent, UINT /*id*/) {
  hostedInPanel = TRUE;
  ShowWindows(parent);
  return m_hWnd != nullptr;
}

// The changes are made after the base class has filled in the structure, so that it cannot undo
// them. A hosted frame becomes a borderless child window of its panel.
BOOL CKluViewer::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  cs.lpszClass = kFrameClass;
  if (hostedInPanel) cs.style = (cs.style & ~WS_BORDER) | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  return TRUE;
}

// A bar that cannot be created does not stop the frame: the result is 0 in every case, and later
// uses of the bars check their window handles first.
int CKluViewer::OnCreate() {
  reBar.SetIconSize(largeIcons);
  if (reBar.CreateBars(RECT{}, this, kReBarId)) reBar.SetNotifyWindow(this);
  fullScreenBar.SetIconSize(largeIcons);
  if (fullScreenBar.Create(this, RECT{0, 0, 100, 100})) fullScreenBar.SetNotifyWindow(this);
  overlay.Create(this);
  return 0;
}

BOOL CKluViewer::CreateSlideShowWindow() {
  return slideShow.Create(this, RECT{}, 0) && slideShow.Init(GetAppMediaContext(), GetCoordinator(), FALSE);
}

std::wstring CKluViewer::Caption() const { return LoadText(hostedInPanel ? kViewerCaption : kSlideShowCaption); }

// With an existing window, this only attaches the present list and settings again and shows the
// slide show. Otherwise it creates the frame, then the slide show window inside it, and chooses
// the first placement: full screen for a slide show, the remembered state for a viewer of its own,
// the panel for a hosted one.
void CKluViewer::ShowWindows(CWnd* parent) {
  if (m_hWnd) {
    if (!slideShow.m_hWnd) {
      if (!CreateSlideShowWindow()) return;
      ShowWindow(SW_SHOW);
    }
    slideShow.Attach(&imageList, settings.get(), this);
    slideShow.ShowWindow(SW_SHOW);
    slideShow.UpdateCaptionWindows();
    // The focus moves on only if the frame itself holds it, so showing another file does not take
    // it from another window.
    if (::GetFocus() == m_hWnd) slideShow.SetFocus();
    return;
  }
  const BOOL made = hostedInPanel ? Create(nullptr, Caption().c_str(), WS_VISIBLE, RECT{}, parent)
                                  : Create(nullptr, Caption().c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN);
  if (!made || !CreateSlideShowWindow()) return;
  slideShow.Attach(&imageList, settings.get(), this);
  const BOOL rememberedFullScreen = !hostedInPanel && KbaLoadRegIntW(kWindowKey, kFullScreenValue, 0, 0, 1, 0);
  if (slideShowMode) {
    // The frame goes to full screen before it was ever shown in a window, so its normal rectangle
    // comes from the saved placement and not from the window.
    windowedRect = KbaGetRegWndNormalRect(kWindowKey);
    fullScreenAfterShow = rememberedFullScreen;
    SetPlaying(TRUE);
    EnterFullScreen(TRUE, TRUE, TRUE);
    ShowWindow(SW_SHOW);
    slideShow.ShowWindow(SW_SHOW);
    slideShow.UpdateCaptionWindows();
    return;
  }
  if (hasFile) {
    slideShow.ShowWindow(SW_SHOW);
    slideShow.UpdateCaptionWindows();
  }
  // The window first takes its remembered normal place and only then goes to full screen.
  // SetWindowPos expects a size, so a rectangle from 100 to 900 becomes a width of 800.
  if (rememberedFullScreen) {
    const RECT normal = KbaGetRegWndNormalRect(kWindowKey);
    SetWindowPos(nullptr, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    EnterFullScreen(FALSE, TRUE, FALSE);
    ShowWindow(SW_SHOW);
  } else if (hostedInPanel) {
    ShowWindow(SW_SHOW);
    slideShow.ShowWindow(SW_SHOW);
  } else {
    KbaLoadRegWnd(kWindowKey, m_hWnd);
  }
  UpdateWindow();
}

// For "holiday/beach.jpg" the title is "beach.jpg - " followed by the caption; without a path it
// is the caption alone. The tab callback gets the whole path instead, or an empty string.
void CKluViewer::OnCurrentFileChanged(const wchar_t* path) {
  std::wstring title;
  if (path == nullptr || *path == L'\0') {
    currentPath.clear();
  } else {
    currentPath = path;
    title = kp::Utf8ToWide(std::filesystem::path(kp::WideToUtf8(currentPath)).filename().string()) + L" - ";
  }
  // Before the window exists, the path is only remembered.
  if (m_hWnd) SetWindowText((title + Caption()).c_str());
  if (hostedInPanel && tabTitleChanged) tabTitleChanged(currentPath.c_str());
}

// Posts the message, so the caller's handler can return before the window is destroyed. A hosted
// frame ignores WM_CLOSE and must be closed through the shell; without a shell nothing happens.
void CKluViewer::Close() {
  if (!m_hWnd) return;
  // A hosted frame goes with its module tab.
  if (hostedInPanel) {
    if (IKluViewerShell* shell = ViewerShell()) shell->CloseViewerTab(m_hWnd);
    return;
  }
  PostMessage(WM_CLOSE);
}

// Unlike Close, this returns only after WM_CLOSE has been handled. On a hosted frame it has no
// effect, as WindowProc swallows the message.
void CKluViewer::CloseNow() {
  if (m_hWnd) SendMessage(WM_CLOSE);
}

void CKluViewer::OnRatingChanged(int rating) {
  if (overlay.m_hWnd) overlay.ShowRating(rating);
}

int CKluViewer::GetFullScreenBarHeight() const {
  return fullScreenBar.m_hWnd && ::IsWindowVisible(fullScreenBar.m_hWnd) ? fullScreenBar.GetBarHeight() : 0;
}

void CKluViewer::RefreshToolBar(int layout, BOOL iconSizeChanged, int largeIconsNow) {
  if (reBar.m_hWnd) reBar.Refresh(layout, iconSizeChanged, largeIconsNow);
}

void CKluViewer::ShowToolBar(int layout, BOOL show) {
  if (reBar.m_hWnd) reBar.ShowBand(layout, show);
}

// The slide show window gets the whole client area; no room is set aside for the tool bars here.
// While layoutLocked is set, sizes are left alone.
void CKluViewer::RecalcLayout(BOOL /*notify*/) {
  if (layoutLocked || !m_hWnd) return;
  RECT client{};
  GetClientRect(&client);
  if (slideShow.m_hWnd) {
    slideShow.SetWindowPos(nullptr, client.left, client.top, client.right - client.left, client.bottom - client.top,
                           SWP_NOACTIVATE | SWP_NOZORDER);
  }
}

// The callback is stored before opening, since PostNcDestroy consults it as soon as the window
// goes. When opening fails it is dropped, so the caller learns of the failure from FALSE and not
// through the callback.
BOOL CKluViewer::StartFullScreen(CKluBrowser* browser, BOOL allKinds, BOOL showSettings, std::function<void()> closed) {
  closed_ = std::move(closed);
  if (OpenFromBrowser(browser, showSettings, allKinds, nullptr) && m_hWnd) return TRUE;
  closed_ = nullptr;
  return FALSE;
}

BOOL CKluViewer::StartSlideShowOnFile(const wchar_t* path, BOOL showSettings, std::function<void()> closed) {
  closed_ = std::move(closed);
  if (OpenPath(path, showSettings) && m_hWnd) return TRUE;
  closed_ = nullptr;
  return FALSE;
}

// Keys assigned in the command table come first, so they win over the fixed browser keys below.
BOOL CKluViewer::PreTranslateMessage(MSG* message) {
  const UINT kind = message->message;
  if ((kind == WM_KEYDOWN || kind == WM_KEYUP || kind == WM_SYSKEYDOWN || kind == WM_SYSKEYUP) &&
      CCommandTable::TranslateHotkey(m_hWnd, message, kHotkeyContext)) {
    return TRUE;
  }
  // The high word names the extra button only in WM_XBUTTONDOWN; for other messages the value is
  // meaningless, which is why both tests check the message kind with it.
  const WORD button = HIWORD(message->wParam);
  if ((kind == WM_KEYDOWN && message->wParam == VK_BROWSER_BACK) ||
      (kind == WM_XBUTTONDOWN && button == kFirstExtraButton)) {
    // Sent as a command to the frame itself, so the key and the mouse button take the same route
    // as a menu choice.
    SendMessage(WM_COMMAND, viewer_command::kPrevious);
    return TRUE;
  }
  if ((kind == WM_KEYDOWN && message->wParam == VK_BROWSER_FORWARD) ||
      (kind == WM_XBUTTONDOWN && button == kSecondExtraButton)) {
    SendMessage(WM_COMMAND, viewer_command::kNext);
    return TRUE;
  }
  return CFrameWnd::PreTranslateMessage(message);
}

// Only the viewer follows the application's options; the slide show face returns early. The redraw
// comes last and once, even when both groups of options changed.
void CKluViewer::OnOptionsChanged() {
  CKluCoordinator* coordinator = GetCoordinator();
  if (slideShowMode || !coordinator) return;
  const BOOL viewerOptions = (coordinator->ChangeMask2 & OC2_VIEWER) != 0;
  const BOOL imageQuality = (coordinator->ChangeMask & OC_IMAGE_QUALITY) != 0;
  if (viewerOptions) {
    LoadSettings();
    // Has to follow LoadSettings directly, since the object the slide show was using has just been
    // freed.
    if (slideShow.m_hWnd) slideShow.ApplySettings(settings.get(), TRUE);
    SaveSlideShowSettings(SettingsKey(), *settings, FALSE);
  }
  if (imageQuality && slideShow.m_hWnd) slideShow.ApplyImageQuality();
  if ((viewerOptions || imageQuality) && slideShow.m_hWnd) slideShow.RefreshDisplay();
}

void CKluViewer::OnDestroy() {
  // A hosted frame's place is its panel's: only a window of its own remembers its placement.
  if (!hostedInPanel) {
    // A full-screen rectangle is not saved, so the last windowed placement survives for the next
    // start. The full-screen flag is not saved while playing, because a slide show enters full
    // screen by itself and that says nothing about the viewer.
    if (!fullScreen) KbaSaveRegWnd(kWindowKey, m_hWnd);
    if (!playing) KbaSaveRegIntW(kWindowKey, kFullScreenValue, fullScreen ? 1 : 0, 0);
  }
  KillTimer(kBarPollTimer);
  KillTimer(kBarFadeTimer);
  if (slideShow.m_hWnd) slideShow.DestroyWindow();
  SaveSlideShowSettings(SettingsKey(), *settings, FALSE);
  if (reBar.m_hWnd) reBar.DestroyWindow();
  if (fullScreenBar.m_hWnd) fullScreenBar.DestroyWindow();
  COverlayNotifyWnd::SafeDestroyWindow(&overlay);
}

// Without a callback the base class is not called, so a hosted viewer is not deleted here and its
// panel stays the owner. Otherwise closed_ is emptied before the callback runs, so it cannot be
// called twice. Nothing may use the object after the base call.
void CKluViewer::PostNcDestroy() {
  // The panel view owns a hosted viewer; one the main frame started deletes itself.
  if (!closed_) return;
  std::exchange(closed_, nullptr)();
  CFrameWnd::PostNcDestroy();
}

// Cases that end in break go on to the base class at the bottom; those that return either called
// it themselves or keep the message from it.
LRESULT CKluViewer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CFrameWnd::WindowProc(message, wParam, lParam);
      // The bars are made only after the base class has accepted the window; -1 makes the creation
      // fail.
      return result == -1 ? -1 : OnCreate();
    }
    case WM_DESTROY:
      OnDestroy();
      break;
    case WM_CLOSE:
      // A hosted frame goes with its module tab, never alone out of its panel.
      if (hostedInPanel) return 0;
      break;
    case WM_SIZE:
      CFrameWnd::WindowProc(message, wParam, lParam);
      // A width or height of zero, as when the frame is minimised, leaves the slide show window at
      // its last size.
      if (LOWORD(lParam) != 0 && HIWORD(lParam) != 0) RecalcLayout();
      return 0;
    case WM_SIZING: {
      // A border drag of the frame reaches the image window, whose running effect stops.
      const LRESULT result = CFrameWnd::WindowProc(message, wParam, lParam);
      if (slideShow.m_hWnd) slideShow.SendMessage(WM_SIZING, wParam, lParam);
      return result;
    }
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(&client);
      ::FillRect(reinterpret_cast<HDC>(wParam), &client, backgroundBrush);
      // Tells the system that the background is done, so it is not erased a second time.
      return 1;
    }
    case WM_SETFOCUS:
      CFrameWnd::WindowProc(message, wParam, lParam);
      // The frame passes the focus on, so keyboard input goes to the slide show window.
      if (slideShow.m_hWnd) slideShow.SetFocus();
      return 0;
    // A non-zero high word of lParam marks the window menu, which gets no labels.
    case WM_INITMENUPOPUP:
      // The colour labels' submenu lists the label table as it stands now; the frame's update
      // pass then enables and checks its items.
      if (!HIWORD(lParam)) FillColorLabelMenu(reinterpret_cast<HMENU>(wParam));
      break;
    case WM_TIMER:
      OnTimer(wParam);
      break;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = POINT{kMinTrackSize, kMinTrackSize};
      break;
    }
    case WM_ACTIVATE:
      CFrameWnd::WindowProc(message, wParam, lParam);
      OnActivate(LOWORD(wParam));
      return 0;
    case WM_WINDOWPOSCHANGING:
      if (overlay.m_hWnd) overlay.UpdatePosition();
      break;
    case kIdleUpdateCmdUI:
      // In full screen, the direct children of the bar get the update message one by one, since
      // its tool bars lie one level below it. The message ends here in either case.
      if (fullScreen && fullScreenBar.m_hWnd) {
        for (HWND child = ::GetWindow(fullScreenBar.m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
          ::SendMessageW(child, message, wParam, lParam);
        }
      }
      return 0;
    case WM_NOTIFY:
      // A change in the height of the bars calls for a new layout; other notifications go on to
      // the base class.
      if (reinterpret_cast<const NMHDR*>(lParam)->code == RBN_HEIGHTCHANGE) {
        RecalcLayout();
        return 0;
      }
      break;
    case kOptionsChanged:
      OnOptionsChanged();
      return 0;
    case kRefreshMessage:
      if (slideShow.m_hWnd) slideShow.RefreshDisplay();
      return 0;
    case kSetRatingMessage:
      // The rating travels in the high word of wParam. The reply is 0 for success and 1 for
      // failure, the reverse of what SetRating returns.
      return slideShow.SetRating(HIWORD(wParam)) ? 0 : 1;
    case kSetLabelMessage:
      return OnSetLabel(HIWORD(wParam));
    default:
      break;
  }
  return CFrameWnd::WindowProc(message, wParam, lParam);
}
