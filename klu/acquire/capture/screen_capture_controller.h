// SPDX-License-Identifier: GPL-3.0-or-later
// Screen capture as a background mode of the application: while a run is active, PrintScreen
// (alone or with Alt) and an optional timer capture the whole desktop, the active window, a
// window picked on the shade or the window under the pointer, and each capture goes to the
// editor or into a file named by the user or by a prefix and a counter. One controller per
// process runs on the user-interface thread; hot keys, the timer, the notification icon and the
// shade all reach it as window messages.
#pragma once

#include <string>

#include "kba/kim.h"
#include "klu/acquire/capture/screen_capture_settings.h"
#include "klu/acquire/capture/screen_capture_shade.h"
#include "klu/acquire/capture/system_tray.h"

// What the controller asks of the application around it.
class CScreenCaptureBackgroundWnd;

class IScreenCaptureShell {
 public:
  // The main window, minimised during a run and brought back at its end.
  virtual HWND MainWindow() = 0;
  // An idle existing editor tab (else a new one) takes the image: TRUE when it did, and the
  // editor owns it.
  virtual BOOL OpenImageInEditor(HIMAGE image) = 0;
  // The browser shows the folder.
  virtual void BrowseToFolder(const wchar_t* folder) = 0;

 protected:
  ~IScreenCaptureShell() = default;
};

class CScreenCaptureController {
 public:
  static constexpr UINT kTimerId = 1903;
  static constexpr int kPrintScreenHotKey = 101, kAltPrintScreenHotKey = 102, kEscapeHotKey = 103;
  static constexpr UINT kTrayMessage = 0x8074, kTrayId = 2039;
  // The main frame's commands, from the notification icon's menu and the shade's menu.
  static constexpr UINT kCaptureNowCommand = 10713, kEndRunCommand = 10714, kCloseShadeCommand = 10715,
                        kShowShadeCommand = 10716;
  // A timed series stops after this many files, or when the destination's disk has less free.
  static constexpr int kFileLimit = 1000;
  static constexpr ULONGLONG kLowDiskSpace = 104857600;
  static constexpr wchar_t kHotKeyClass[] = L"{3B92D85B-B42A-443e-892C-D30992880F35}";
  static constexpr wchar_t kHotKeyTitle[] = L"{BC333907-ED2E-4a9b-B268-F12E60E1F516}";
  // Results of Capture.
  static constexpr int kNotDelivered = 0, kDelivered = 1, kRunStopped = 2;

  explicit CScreenCaptureController(IScreenCaptureShell& shell);
  ~CScreenCaptureController();
  CScreenCaptureController(const CScreenCaptureController&) = delete;
  CScreenCaptureController& operator=(const CScreenCaptureController&) = delete;

  void SetSettings(const ScreenCaptureSettings& settings);
  ScreenCaptureSettings GetSettings() const { return settings_; }
  // The next counter-named file gets the start number.
  void RestartCounter() { counter_ = settings_.start; }
  void SetOwnerWindow(HWND owner) { owner_ = owner; }
  void SetCaptureMode(int mode) { mode_ = mode; }
  int GetCaptureMode() const { return mode_; }
  void SetWindowOptions(BOOL useBackground, COLORREF background, BOOL includeShadow);

  void Start();
  void Stop();
  BOOL IsRunning() const { return running_; }
  // Captures and delivers one image: the target window and the picked area (desktop-image
  // coordinates) come from the shade; `altHotKey` is set for Alt+PrintScreen.
  int Capture(HWND target, const RECT* pickedArea, BOOL altHotKey);
  void ShowShade();
  void CloseShade();
  // Shows the desktop image of a capture on the shade for a second, the area at full brightness.
  void FlashCapturedArea(HIMAGE desktopImage, const RECT& area);
  // The main frame's screen capture commands; FALSE for other commands.
  BOOL OnCommand(UINT id);

  // Items 0 to 2 of the notification icon's menu and the shade's menu: enabled or greyed.
  const int* MenuStates() const { return menuStates_; }
  void SetMenuStates(int first, int second, int third);
  void StopIconAnimation() { tray_.StopAnimation(); }
  HWND MainWindow() { return shell_.MainWindow(); }
  int SavedFileCount() const { return savedCount_; }
  int Counter() const { return counter_; }
  BOOL IsTimerRunning() const { return timerRunning_; }
  HWND HotKeyWindow() const { return hotKeyWindow_; }
  CKluScreenCaptureShade& Shade() { return shade_; }
  CSystemTray& Tray() { return tray_; }

 private:
  static LRESULT HotKeyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void CreateHotKeyWindow();
  void ShowTrayIcon();
  void StartTimer();
  void StopTimedSeries();
  void OnTimer();
  void OnHotKey(int id);
  // The shade hidden before a copy of the desktop, and shown again in picking mode.
  void HideShade();
  void RestoreShade();
  HIMAGE CaptureImage(HWND target, const RECT* pickedArea, BOOL altHotKey, RECT& area);
  HWND TargetWindow(HWND picked) const;
  RECT GrownRect(HWND window) const;
  void PutBackgroundUnder(HWND target, RECT rect, CScreenCaptureBackgroundWnd& background);
  int Deliver(HIMAGE image);
  int DeliverToFile(HIMAGE image);
  // The next file name; kDelivered when there is one, else what Capture answers.
  int NextName(std::wstring& name, bool& counted);
  bool SaveImage(HIMAGE image, const std::wstring& path) const;
  // After a failed save: TRUE when the user chose another folder.
  BOOL ChooseOtherFolder(const std::wstring& path);
  int CheckTimedSeriesLimits();
  void Drop(HIMAGE image);

  IScreenCaptureShell& shell_;
  CSystemTray tray_;
  int menuStates_[3] = {};
  CKluScreenCaptureShade shade_;
  int timerRunning_ = 0;
  int running_ = 0;
  HWND hotKeyWindow_ = nullptr;
  int counter_ = 0;
  ScreenCaptureSettings settings_{};
  int savedCount_ = 0;
  HWND owner_ = nullptr;
  int busy_ = 0;
  int mode_ = kCaptureDesktop;
  int shadeVisible_ = 0;
  int useBackground_ = 0;
  COLORREF background_ = RGB(255, 255, 255);
  int includeShadow_ = 0;
  HCURSOR previousCursor_ = nullptr;
  HCURSOR arrowCursor_ = nullptr;
};
