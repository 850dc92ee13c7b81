// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/capture/screen_capture_controller.h"

#include <algorithm>

#include "kba/image_crop.h"
#include "kba/kim_info.h"
#include "kba/kim_saving.h"
#include "kba/registry.h"
#include "klu/acquire/capture/desktop_image.h"
#include "klu/acquire/capture/plain_window_class.h"
#include "klu/acquire/capture/screen_capture_background.h"
#include "klu/acquire/capture/screen_capture_name_dialog.h"
#include "klu/acquire/capture/time_stamp.h"
#include "klu/acquire/tiff/tiff_dialog_steps.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/message_pump.h"
#include "klu/utils/text_helpers.h"
#include "klu/utils/window_placement.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/cursor.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/keys.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/win/clock.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"
#include "platform/win/format.h"
#include "platform/win/process.h"

namespace {

// Runs a capture session in which hot keys, timer ticks or commands each take a picture that goes
// to the editor or to a file. Start creates a hidden window for hot keys and ticks, whose
// procedure finds the controller through its user data. Capture gets the picture from
// CaptureImage, draws the cursor and passes it to Deliver, which must dispose of it. Stop can be
// called deep inside a delivery, so kRunStopped travels back up and tells the callers to leave
// shade and timer alone.
constexpr UINT kTipText = 31375, kIconId = 5002, kFirstAnimationIcon = 5003, kLastAnimationIcon = 5010;
constexpr UINT kDefaultMenuItem = 4;
constexpr UINT kAnimationMs = 100;
constexpr UINT kBrowseTitle = 31364, kFileLimitText = 31365, kLowDiskText = 31367, kNoImageText = 31368;
constexpr UINT kSaveFailedText = 30542;
constexpr int kShadowWidth = CKluScreenCaptureShade::kShadowWidth;
constexpr DWORD kFlashMs = 1000;

void GrowRect(RECT& rect, int by) {
  rect.left -= by;
  rect.top -= by;
  rect.right += by;
  rect.bottom += by;
}

// A window rectangle (right and bottom excluded) as an area of the desktop image (right and
// bottom included).
RECT AreaInDesktop(RECT rect, const RECT& desktop) {
  ::OffsetRect(&rect, -desktop.left, -desktop.top);
  // With desktop.left = -1920 a window from -1900 to -1700 becomes 20 to 219, which are its 200
  // columns.
  return RECT{rect.left, rect.top, rect.right - 1, rect.bottom - 1};
}

}  // namespace

CScreenCaptureController::CScreenCaptureController(IScreenCaptureShell& shell)
    : shell_(shell), arrowCursor_(::LoadCursorW(nullptr, IDC_ARROW)) {}

CScreenCaptureController::~CScreenCaptureController() {
  // The hot key window holds a pointer to this object, so a run may not outlive it.
  if (running_) Stop();
}

void CScreenCaptureController::SetSettings(const ScreenCaptureSettings& settings) {
  settings_ = settings;
  // This is live state kept among the settings; a flag copied in as set would make NextName refuse
  // each name.
  settings_.nameDialogOpen = 0;
}

void CScreenCaptureController::SetWindowOptions(BOOL useBackground, COLORREF background, BOOL includeShadow) {
  useBackground_ = useBackground;
  background_ = background;
  includeShadow_ = includeShadow;
}

void CScreenCaptureController::SetMenuStates(int first, int second, int third) {
  menuStates_[0] = first;
  menuStates_[1] = second;
  menuStates_[2] = third;
}

void CScreenCaptureController::Start() {
  ::SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, 0);
  running_ = 1;
  // Comes before anything that can start the timer, because the timer is set on this window.
  CreateHotKeyWindow();
  savedCount_ = 0;
  ShowTrayIcon();
  SetMenuStates(0, 0, 0);
  const HWND main = shell_.MainWindow();
  if (main) ::ShowWindow(main, SW_MINIMIZE);
  ::SetForegroundWindow(nullptr);
  ::SetActiveWindow(nullptr);
  // Under the pointer the shade is created but stays hidden until FlashCapturedArea needs it.
  if (mode_ == kCapturePicked || mode_ == kCaptureUnderPointer) ShowShade();
  // ShowShade may have started the timer already, hence the test of timerRunning_.
  if (settings_.onTimer && !settings_.toEditor && !timerRunning_) StartTimer();
}

void CScreenCaptureController::ShowTrayIcon() {
  // The icon is created once; Stop removes it from view and a later run shows the same one again.
  if (!tray_.IsCreated()) {
    tray_.Create(shell_.MainWindow(), kTrayMessage, LoadText(kTipText), kIconId, kTrayId);
    tray_.SetMenuDefaultItem(kDefaultMenuItem);
    tray_.SetMenuStates(menuStates_, 3);
  } else {
    tray_.SetIcon(kIconId);
    tray_.ShowIcon();
  }
  tray_.SetIconList(kFirstAnimationIcon, kLastAnimationIcon);
}

void CScreenCaptureController::StartTimer() {
  // The flag marks the whole series, not a pending tick: it stays set while OnTimer has the timer
  // stopped for a capture.
  timerRunning_ = 1;
  ::SetTimer(hotKeyWindow_, kTimerId, static_cast<UINT>(settings_.timerInterval * 1000), nullptr);
  tray_.Animate(kAnimationMs);
}

void CScreenCaptureController::StopTimedSeries() {
  if (!timerRunning_) return;
  timerRunning_ = 0;
  ::KillTimer(hotKeyWindow_, kTimerId);
  // KillTimer leaves ticks that are already queued, so they are dealt with here. timerRunning_ is
  // zero by now, so a tick handled late cannot set the timer again.
  PumpMessages(hotKeyWindow_, WM_TIMER, WM_TIMER);
  tray_.StopAnimation();
}

void CScreenCaptureController::CreateHotKeyWindow() {
  hotKeyWindow_ = ::CreateWindowExW(0, PlainWindowClass(kHotKeyClass, HotKeyWindowProc), kHotKeyTitle, 0, 0, 0, 0, 0,
                                    nullptr, nullptr, nullptr, nullptr);
  if (!hotKeyWindow_) return;
  ::SetWindowLongPtrW(hotKeyWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::RegisterHotKey(hotKeyWindow_, kPrintScreenHotKey, 0, VK_SNAPSHOT);
  ::RegisterHotKey(hotKeyWindow_, kAltPrintScreenHotKey, MOD_ALT, VK_SNAPSHOT);
  // A registered hot key is taken from all programs, so Escape is claimed just for timed runs that
  // do not use the picking shade.
  if (settings_.onTimer && mode_ != kCapturePicked) ::RegisterHotKey(hotKeyWindow_, kEscapeHotKey, 0, VK_ESCAPE);
}

LRESULT CScreenCaptureController::HotKeyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until CreateHotKeyWindow has stored the pointer; messages sent during creation therefore
  // take the default path.
  auto* const controller = reinterpret_cast<CScreenCaptureController*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (controller && message == WM_TIMER && wParam == kTimerId) {
    controller->OnTimer();
    return 0;
  }
  if (controller && message == WM_HOTKEY) {
    controller->OnHotKey(static_cast<int>(wParam));
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

void CScreenCaptureController::OnTimer() {
  ::KillTimer(hotKeyWindow_, kTimerId);
  // The timer stays off during the capture and is set again at the end. The interval thus counts
  // from the end of one capture to the next, and a slow save or an open dialog does not pile up
  // ticks.
  PumpMessages(hotKeyWindow_, WM_TIMER, WM_TIMER);
  tray_.StopAnimation();
  // The shade's capture gives no result here, so the comma expression stands in kDelivered; a run
  // stopped meanwhile is noticed by running_ below.
  const int result = mode_ == kCapturePicked ? (shade_.CaptureAtPoint(nullptr), kDelivered)
                                             : Capture(nullptr, nullptr, FALSE);
  if (result == kRunStopped || !running_ || !timerRunning_) return;
  ::SetTimer(hotKeyWindow_, kTimerId, static_cast<UINT>(settings_.timerInterval * 1000), nullptr);
  tray_.Animate(kAnimationMs);
}

void CScreenCaptureController::OnHotKey(int id) {
  if (id == kEscapeHotKey) {
    // Ends the series but not the run: Print Screen can start it again.
    StopTimedSeries();
    return;
  }
  if (id != kPrintScreenHotKey && id != kAltPrintScreenHotKey) return;
  if (mode_ == kCapturePicked) {
    // In picking mode either Print Screen key switches the shade on and off.
    shade_.m_hWnd ? CloseShade() : ShowShade();
    return;
  }
  // Without a timed series to files the key takes one picture at once, and Alt is passed on
  // because it changes what is captured.
  if (!settings_.onTimer || settings_.toEditor) {
    Capture(nullptr, nullptr, id == kAltPrintScreenHotKey);
    return;
  }
  if (!timerRunning_) StartTimer();
}

void CScreenCaptureController::ShowShade() {
  // A shade that is still there is shown again as it is, without a new picture of the desktop or a
  // new timer.
  if (shade_.m_hWnd) {
    shade_.ShowWindow(SW_SHOW);
    shadeVisible_ = 1;
    return;
  }
  RECT desktop{};
  GetDesktopRect(&desktop);
  if (!shade_.CreateShade(desktop)) return;
  shade_.SetMode(mode_, includeShadow_, &timerRunning_, hotKeyWindow_, kTimerId, this);
  if (mode_ == kCapturePicked) {
    shade_.Reveal();
    ::SetForegroundWindow(shade_.m_hWnd);
    ::SetActiveWindow(shade_.m_hWnd);
    SetMenuStates(1, 1, 0);
    shade_.SetController(this);
    // Remembered so that HideShade and CloseShade can put it back; this happens in picking mode
    // only.
    previousCursor_ = ::SetCursor(arrowCursor_);
    shadeVisible_ = 1;
  } else {
    ::SetWindowPos(shade_.m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    shade_.ShowWindow(SW_HIDE);
  }
  if (settings_.onTimer && !settings_.toEditor && !timerRunning_) StartTimer();
}

void CScreenCaptureController::CloseShade() {
  // Goes first so that no tick finds the shade half closed. The run itself continues, and its hot
  // keys can bring the shade back.
  StopTimedSeries();
  if (mode_ == kCapturePicked) {
    ::SetCursor(previousCursor_);
    SetMenuStates(0, 0, 1);
    shade_.SetController(this);
  }
  if (shade_.m_hWnd) shade_.DestroyWindow();
  shadeVisible_ = 0;
}

void CScreenCaptureController::HideShade() {
  if (!shade_.m_hWnd) return;
  // The window is kept, so RestoreShade can show the same shade after the capture.
  shade_.ShowWindow(SW_HIDE);
  if (mode_ == kCapturePicked) ::SetCursor(previousCursor_);
}

void CScreenCaptureController::RestoreShade() {
  // The running_ test keeps a capture that ended the run from bringing the shade back.
  if (mode_ != kCapturePicked || !shade_.m_hWnd || !running_) return;
  shade_.Reveal();
  ::SetForegroundWindow(shade_.m_hWnd);
  ::BringWindowToTop(shade_.m_hWnd);
  ::SetFocus(shade_.m_hWnd);
  ::SetCursor(arrowCursor_);
}

BOOL CScreenCaptureController::OnCommand(UINT id) {
  switch (id) {
    case kCaptureNowCommand:
      shade_.CaptureAtPoint(nullptr);
      return TRUE;
    case kEndRunCommand:
      Stop();
      return TRUE;
    case kCloseShadeCommand:
      CloseShade();
      return TRUE;
    case kShowShadeCommand:
      ShowShade();
      return TRUE;
    default:
      return FALSE;
  }
}

HWND CScreenCaptureController::TargetWindow(HWND picked) const {
  if (mode_ == kCapturePicked) return picked;
  if (mode_ == kCaptureUnderPointer) {
    POINT pointer{};
    ::GetCursorPos(&pointer);
    return ::WindowFromPoint(pointer);
  }
  // Also serves desktop mode with Alt, where the active window is wanted.
  return ::GetForegroundWindow();
}

RECT CScreenCaptureController::GrownRect(HWND window) const {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  // The margin is added for top-level windows, the ones that cast a shadow; child windows keep
  // their exact rectangle.
  if (includeShadow_ && IsTopLevelWindow(window)) GrowRect(rect, kShadowWidth);
  return rect;
}

void CScreenCaptureController::PutBackgroundUnder(HWND target, RECT rect, CScreenCaptureBackgroundWnd& background) {
  // The target may be a child window, so its top-level parent is looked up: that is the one to be
  // raised above the background.
  HWND top = target;
  while (top && !IsTopLevelWindow(top)) top = ::GetParent(top);
  ++rect.right;
  ++rect.bottom;
  // The order matters: first the background goes to the top, then the target's window above it,
  // and both are painted at once so that the copy made next shows them finished. If the background
  // cannot be created, the capture goes on without it.
  if (!background.CreateOver(rect)) return;
  ::SetWindowPos(background.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::SetForegroundWindow(top);
  ::BringWindowToTop(top);
  ::SetActiveWindow(top);
  ::SetFocus(top);
  ::UpdateWindow(background.m_hWnd);
  ::RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
}

HIMAGE CScreenCaptureController::CaptureImage(HWND target, const RECT* pickedArea, BOOL altHotKey, RECT& area) {
  // Read at the start, because hiding, copying and flashing take time in which the key may be
  // released.
  const bool altDown = ::GetAsyncKeyState(VK_MENU) < 0;
  RECT desktop{};
  GetDesktopRect(&desktop);
  // Alt swaps two modes: desktop mode takes the active window, and active-window mode takes the
  // whole desktop.
  const bool wholeDesktop = (mode_ == kCaptureDesktop && !altHotKey) || (mode_ == kCaptureActiveWindow && altHotKey);
  if (wholeDesktop) {
    // Right and bottom are included, so a desktop of 1920 by 1080 gives 0, 0, 1919, 1079.
    area = RECT{0, 0, desktop.right - desktop.left - 1, desktop.bottom - desktop.top - 1};
    return CopyDesktopToImage(desktop);
  }
  const HWND window = TargetWindow(target);
  const RECT rect = GrownRect(window);
  // Hidden before the copy, or the shade itself would be in the picture.
  HideShade();
  HIMAGE full = 0;
  {
    // The block limits the background window's life to the copy; it is gone before the flash and
    // the crop.
    CScreenCaptureBackgroundWnd background(background_);
    if (useBackground_ && window) PutBackgroundUnder(window, rect, background);
    // What a picked area shows is the shade's picture of the desktop, unless a background was
    // put under the window for the copy.
    if (mode_ == kCapturePicked && !(useBackground_ && window)) full = shade_.CopyUnderToImage();
    if (!full) full = CopyDesktopToImage(desktop);
  }
  if (!full) return 0;
  if (mode_ == kCapturePicked && pickedArea) {
    // The picked area already counts from the desktop image's corner, so the zero rectangle shifts
    // nothing and just makes right and bottom inclusive.
    area = AreaInDesktop(*pickedArea, RECT{0, 0, 0, 0});
  } else if (mode_ == kCaptureUnderPointer) {
    // Looks up the window under the pointer again, now that the copy is made, and flashes the same
    // area that is cropped below.
    area = AreaInDesktop(GrownRect(TargetWindow(nullptr)), desktop);
    FlashCapturedArea(full, area);
  } else if (mode_ == kCaptureActiveWindow && altDown) {
    area = RECT{0, 0, desktop.right - desktop.left - 1, desktop.bottom - desktop.top - 1};
  } else {
    area = AreaInDesktop(rect, desktop);
  }
  const HIMAGE image = KIMCropImage(full, area, 0);
  KIMDeleteImage(full);
  return image;
}

int CScreenCaptureController::Capture(HWND target, const RECT* pickedArea, BOOL altHotKey) {
  // Set while ChooseOtherFolder has its windows open; ticks and hot keys that arrive then are
  // refused.
  if (busy_) return kNotDelivered;
  const ScreenCaptureSettings settings = settings_;
  RECT area{};
  const HIMAGE image = CaptureImage(target, pickedArea, altHotKey, area);
  if (!image) {
    AppMessageBoxId(shell_.MainWindow(), kNoImageText, MB_OK | MB_ICONWARNING, -1);
    RestoreShade();
    return kNotDelivered;
  }
  if (settings.includeCursor) {
    RECT desktop{};
    GetDesktopRect(&desktop);
    // Uses the area CaptureImage filled in, so it has to follow the crop.
    DrawCursorIntoImage(image, desktop, area);
  }
  const int result = Deliver(image);
  // On other results Drop has already brought the shade back, or the run is over and it must stay
  // away.
  if (result != kDelivered) return result;
  RestoreShade();
  return kDelivered;
}

void CScreenCaptureController::FlashCapturedArea(HIMAGE desktopImage, const RECT& area) {
  if (!shade_.m_hWnd) return;
  shade_.ShowWindow(SW_SHOWNA);
  // Lends the image for the flash; it is taken back below because CaptureImage deletes it after
  // cropping.
  shade_.SetFlashImage(desktopImage, area);
  ::SetForegroundWindow(shade_.m_hWnd);
  ::SetWindowPos(shade_.m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  ::InvalidateRect(shade_.m_hWnd, nullptr, FALSE);
  ::UpdateWindow(shade_.m_hWnd);
  ::Sleep(kFlashMs);
  ::SetWindowPos(shade_.m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  shade_.SetFlashImage(0, area);
  shade_.ShowWindow(SW_HIDE);
}

int CScreenCaptureController::Deliver(HIMAGE image) {
  if (!settings_.toEditor) return DeliverToFile(image);
  const HWND main = shell_.MainWindow();
  if (main) ::SetForegroundWindow(main);
  // On success the editor has taken the image over, and otherwise it is deleted here. The answer
  // is kDelivered both times, so a run continues.
  if (!shell_.OpenImageInEditor(image)) KIMDeleteImage(image);
  return kDelivered;
}

void CScreenCaptureController::Drop(HIMAGE image) {
  KIMDeleteImage(image);
  RestoreShade();
}

int CScreenCaptureController::NextName(std::wstring& name, bool& counted) {
  counted = !settings_.askName;
  if (counted) {
    // Builds the format in two steps: 4 digits give "%04d", and counter 7 then gives "0007" after
    // the prefix.
    const std::wstring format = kp::FormatW(L"%%0%dd", settings_.digits);
    name = settings_.prefix + kp::FormatW(format.c_str(), counter_);
    // Moves on before the file exists, so DeliverToFile has to take the step back when saving
    // fails.
    counter_ += settings_.step;
    return kDelivered;
  }
  // The dialog handles messages, so a hot key can start another capture while it is open; that one
  // is refused.
  if (settings_.nameDialogOpen) return kNotDelivered;
  HideShade();
  // Remembered to give the focus back after a name was entered, so that a later capture of the
  // active window finds the user's window.
  const HWND foreground = ::GetForegroundWindow();
  const HWND main = shell_.MainWindow();
  if (main) ::SetForegroundWindow(main);
  settings_.nameDialogOpen = 1;
  wchar_t typed[MAX_PATH] = {};
  CScreenCaptureNameDlg dialog(CWnd::FromHandle(main), typed, settings_.folder);
  const INT_PTR answer = dialog.DoModal();
  settings_.nameDialogOpen = 0;
  if (answer == IDCANCEL) return kNotDelivered;
  if (answer == CScreenCaptureNameDlg::kStopRun) {
    Stop();
    return kRunStopped;
  }
  if (foreground) ::SetForegroundWindow(foreground);
  name = typed;
  return kDelivered;
}

int CScreenCaptureController::DeliverToFile(HIMAGE image) {
  wchar_t extension[32] = {};
  GetExportFormatExtension(extension, 32, static_cast<UINT>(settings_.format));
  // Each round asks for a new name; the image stays alive through the rounds and is deleted on
  // each way out.
  for (;;) {
    std::wstring name;
    bool counted = false;
    const int named = NextName(name, counted);
    if (named == kRunStopped) {
      KIMDeleteImage(image);
      return kRunStopped;
    }
    if (named != kDelivered) {
      Drop(image);
      return kNotDelivered;
    }
    const std::wstring path = settings_.folder + name + extension;
    if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
      HideShade();
      const HWND foreground = ::GetForegroundWindow();
      const int answer = AskOverwrite(shell_.MainWindow(), path);
      if (foreground) ::SetForegroundWindow(foreground);
      // Cancel ends the whole run, not just this picture.
      if (answer == IDCANCEL) {
        KIMDeleteImage(image);
        Stop();
        return kRunStopped;
      }
      // The refused number stays used up: after 0007 the next round tries 0008. With typed names
      // the name dialog opens again.
      if (answer == IDNO) continue;
    }
    if (SaveImage(image, path)) {
      ++savedCount_;
      KIMDeleteImage(image);
      return CheckTimedSeriesLimits();
    }
    ::DeleteFileW(path.c_str());
    // The number was not used, so the next round takes the same one in the newly chosen folder.
    // Typed names have no step to undo.
    if (counted) counter_ -= settings_.step;
    if (!ChooseOtherFolder(path)) {
      Drop(image);
      return kNotDelivered;
    }
  }
}

bool CScreenCaptureController::SaveImage(HIMAGE image, const std::wstring& path) const {
  const WaitCursorScope wait;
  // Works on a converted picture and leaves the original as it was, so a failed save can be tried
  // again from full quality.
  const HIMAGE converted = ConvertImageToBpp(image, settings_.bitDepth, settings_.dithering, settings_.palette);
  if (!converted) return false;
  tagKbaFormatInfo info{};
  info.format_id = static_cast<UINT>(settings_.format);
  info.compression = static_cast<UINT>(settings_.compressionType);
  info.quality = settings_.compressionQuality;
  info.mode = static_cast<UINT>(settings_.colorConfig);
  info.flags = static_cast<UINT>(settings_.flags);
  if (settings_.extendedInfo != 3) StampCurrentTime(converted);
  const bool saved = KimSaveImageToFileW(path.c_str(), converted, &info, nullptr, nullptr, nullptr) != 0;
  KIMDeleteImage(converted);
  return saved;
}

BOOL CScreenCaptureController::ChooseOtherFolder(const std::wstring& path) {
  // Refuses other captures while the question and the folder choice are open; both ways out clear
  // it again.
  busy_ = 1;
  const int answer = AppMessageBox(owner_, LoadTextFilled(kSaveFailedText, {path}).c_str(),
                                   MB_YESNO | MB_ICONWARNING, nullptr);
  wchar_t folder[MAX_PATH] = {};
  SafeWcsNCpy(folder, settings_.folder, MAX_PATH);
  if (answer != IDYES || !BrowseForFolder(owner_, kBrowseTitle, folder) || !*folder) {
    busy_ = 0;
    return FALSE;
  }
  std::wstring chosen = folder;
  // The folder is joined to the file name without a separator, so it must end in one. It is not
  // empty here, which the test above made sure of.
  if (chosen.back() != L'/') chosen += L'/';
  SafeWcsNCpy(settings_.folder, chosen.c_str(), MAX_PATH);
  busy_ = 0;
  return TRUE;
}

int CScreenCaptureController::CheckTimedSeriesLimits() {
  if (!settings_.onTimer) return kDelivered;
  if (savedCount_ > kFileLimit) {
    Stop();
    AppMessageBox(owner_, kp::FormatW(LoadText(kFileLimitText).c_str(), kFileLimit).c_str(), MB_OK, nullptr);
    return kRunStopped;
  }
  ULARGE_INTEGER available{};
  // If the free space cannot be found out, the series goes on.
  if (::GetDiskFreeSpaceExW(settings_.folder, &available, nullptr, nullptr) && available.QuadPart < kLowDiskSpace) {
    // Stops before the message, so that no tick takes another picture while the box is open.
    Stop();
    AppMessageBoxId(owner_, kLowDiskText, MB_OK, -1);
    return kRunStopped;
  }
  return kDelivered;
}

void CScreenCaptureController::Stop() {
  // Cleared first, because OnTimer and RestoreShade test it to keep from reviving the run.
  running_ = 0;
  CloseShade();
  if (hotKeyWindow_) {
    // Escape may not have been registered in this run; unregistering it then just fails.
    for (const int id : {kPrintScreenHotKey, kAltPrintScreenHotKey, kEscapeHotKey}) ::UnregisterHotKey(hotKeyWindow_, id);
    ::DestroyWindow(hotKeyWindow_);
    hotKeyWindow_ = nullptr;
  }
  timerRunning_ = 0;
  tray_.StopAnimation();
  tray_.RemoveIcon();
  if (const HWND main = shell_.MainWindow()) {
    if (::IsIconic(main)) {
      ::ShowWindow(main, SW_RESTORE);
    } else {
      ::SetForegroundWindow(main);
    }
  }
  // The counter already stands at the next number to use, and that is what gets stored.
  KbaSaveRegIntW(kScreenCaptureLastUsedKey, L"Start", counter_, 0);
  if (settings_.browseToFolder && settings_.folder[0]) shell_.BrowseToFolder(settings_.folder);
}
