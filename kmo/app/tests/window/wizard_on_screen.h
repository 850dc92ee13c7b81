// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow maker's window as its window programs see it on the screen: the main
// application's list file it starts with, the window manager taking the screen, its frame once
// the X server maps it, pictures of the frame grabbed from the screen, its Next button and the
// dialogs and file dialogs of its buttons, the copy of a built disc's VIDEO_TS folder, and one
// run of a window program in user folders of its own.
#pragma once

#include <QImage>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/program_folder.h"
#include "klu/tests/screen_region.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "tests/support/window_manager.h"

namespace kmo_window {

// The middle of the Next button, from the frame's lower right corner.
constexpr POINT kNextFromCorner{214, 25};
constexpr unsigned kKeyReturn = 0xFF0D;

// The main application's list file: each path in UTF-16LE ended by a zero character, then one
// more zero character.
inline void WriteFileList(const std::filesystem::path& file, const std::vector<std::filesystem::path>& photos) {
  std::string bytes;
  auto put = [&bytes](char16_t unit) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  };
  for (const std::filesystem::path& photo : photos) {
    for (const char ch : photo.string()) put(static_cast<unsigned char>(ch));
    put(0);
  }
  put(0);
  std::ofstream(file, std::ios::binary) << bytes;
}

// Whether a window manager took the screen within `patience`.
inline bool WindowManagerReady(std::chrono::milliseconds patience) {
  return window_program::WaitFor(patience, kelvo::test::WindowManagerRunning);
}

// Sets `frame` to the window of the title once it is mapped, waiting up to `patience` for each;
// answers what failed, empty when it was found.
inline std::string FindMappedFrame(const char* title, std::chrono::milliseconds patience, RECT& frame) {
  std::string id, info;
  if (!window_program::WaitFor(patience, [&] { return !(id = window_program::WindowWithTitle(title)).empty(); })) {
    return std::string("no window titled ") + title;
  }
  if (!window_program::WaitFor(patience, [&] {
        info = window_program::CommandOutput({"xwininfo", "-id", id});
        return info.find("Map State: IsViewable") != std::string::npos;
      })) {
    return std::string(title) + " was not mapped";
  }
  frame = RECT{window_program::WindowInfo(info, "Absolute upper-left X"),
               window_program::WindowInfo(info, "Absolute upper-left Y"), 0, 0};
  frame.right = frame.left + window_program::WindowInfo(info, "Width");
  frame.bottom = frame.top + window_program::WindowInfo(info, "Height");
  return {};
}

// The frame as the screen shows it now, grabbed through a picture in `folder`.
inline QImage GrabFrame(const std::filesystem::path& folder, const RECT& frame) {
  const std::string png = (folder / "grab.png").string();
  kp::ui::qt_host::GrabScreenPng(png);
  return window_program::Region(png, frame);
}

// The frame once it is painted (not of one colour) and has stayed unchanged for `settle`.
inline QImage SettledFrame(const std::filesystem::path& folder, const RECT& frame, std::chrono::milliseconds patience,
                           std::chrono::milliseconds settle) {
  return window_program::SettledRegion(
      patience, settle, [&] { return GrabFrame(folder, frame); },
      [](const QImage& now) { return !window_program::Uniform(now); });
}

// A click on Next, and the page it shows once it has settled (null when nothing changed).
inline QImage NextPage(const std::filesystem::path& folder, const RECT& frame, const QImage& before,
                       std::chrono::milliseconds patience, std::chrono::milliseconds settle) {
  kp::ui::qt_host::FakeClick(POINT{frame.right - kNextFromCorner.x, frame.bottom - kNextFromCorner.y});
  return window_program::SettledRegion(
      patience, settle, [&] { return GrabFrame(folder, frame); }, [&](const QImage& now) { return now != before; });
}

// A click on the button that opens the dialog of that title; answers what failed, empty once
// the dialog has taken the keyboard.
inline std::string OpenDialog(const RECT& frame, POINT fromLowerLeft, const std::string& title,
                              std::chrono::milliseconds patience) {
  kp::ui::qt_host::FakeClick(POINT{frame.left + fromLowerLeft.x, frame.bottom - fromLowerLeft.y});
  if (!window_program::WaitFor(patience, [&] {
        return window_program::CommandOutput({"xdotool", "getactivewindow", "getwindowname"}) == title + "\n";
      })) {
    return "no dialog titled " + title + " took the keyboard";
  }
  return {};
}

// A click on the button that opens the file dialog of that title, the path typed into its name
// field and Return; answers what failed, empty once the dialog is gone.
inline std::string ThroughFileDialog(const RECT& frame, POINT fromLowerLeft, const std::string& title,
                                     const std::string& path, std::chrono::milliseconds patience) {
  if (std::string failed = OpenDialog(frame, fromLowerLeft, title, patience); !failed.empty()) return failed;
  kp::ui::qt_host::FakeTyping(std::wstring(path.begin(), path.end()));
  kp::ui::qt_host::FakeKey(kKeyReturn);
  if (!window_program::WaitFor(patience, [&] { return window_program::WindowWithTitle(title).empty(); })) {
    return "the dialog titled " + title + " did not close";
  }
  return {};
}

// One run of a window program: its steps in user folders of its own (removed when every step
// passed), the failures they report, and the wizard's frame on the screen with its pictures.
class ScreenRun {
 public:
  ScreenRun(const char* name, const char* folder, std::string screenshot, std::chrono::milliseconds patience,
            std::chrono::milliseconds settle)
      : name_(name), folder_(folder), screenshot_(std::move(screenshot)), patience_(patience), settle_(settle) {}
  virtual ~ScreenRun() = default;

  // The program's exit code.
  int Run() {
    root_ = window_program::TakeOwnUserFolders(folder_);
    if (root_.empty()) return window_program::ReportFailures(name_, {"no user folders"});
    std::filesystem::create_directories(std::filesystem::path(screenshot_).parent_path());
    Steps();
    if (failures_.empty()) std::filesystem::remove_all(root_);
    return window_program::ReportFailures(name_, failures_);
  }

 protected:
  virtual void Steps() = 0;
  void Fail(const std::string& what) { failures_.push_back(what); }
  // A picture of that name beside the run's own screenshot.
  std::string Screenshot(const char* name) const {
    return std::filesystem::path(screenshot_).replace_filename(name).string();
  }
  bool FindWizard(const char* title) {
    const std::string failed = FindMappedFrame(title, patience_, frame_);
    if (!failed.empty()) Fail(failed);
    return failed.empty();
  }
  QImage GrabWindow() { return GrabFrame(root_, frame_); }
  QImage SettledWindow() { return SettledFrame(root_, frame_, patience_, settle_); }
  QImage Next(const QImage& before) { return NextPage(root_, frame_, before, patience_, settle_); }
  bool OpenDialog(POINT fromCorner, const std::string& title) {
    const std::string failed = kmo_window::OpenDialog(frame_, fromCorner, title, patience_);
    if (!failed.empty()) Fail(failed);
    return failed.empty();
  }
  bool ThroughFileDialog(POINT fromCorner, const std::string& title, const std::string& path) {
    const std::string failed = kmo_window::ThroughFileDialog(frame_, fromCorner, title, path, patience_);
    if (!failed.empty()) Fail(failed);
    return failed.empty();
  }

  // Once the disc build has gone on to the folder browser: its folder field (Alt+O) holds the
  // home folder and Return is its OK; false when the browser or the box telling of the copy did
  // not come. The browser is photographed as `browserScreenshot`, the box as the run's own
  // screenshot, which Return then closes.
  bool CopyVideoFolderHome(const std::string& browserScreenshot) {
    constexpr unsigned kKeyAlt = 0xFFE9;
    constexpr char kBrowser[] = "Browse for Folder", kCopied[] = "The VIDEO_TS folder was copied.";
    if (!window_program::WaitFor(patience_, [&] { return !window_program::WindowWithTitle(kBrowser).empty(); })) {
      return Fail("the build did not go on to the folder browser"), false;
    }
    window_program::WaitFor(settle_, [] { return false; });
    PhotographScreen(browserScreenshot, 50, failures_);
    kp::ui::qt_host::FakeKey('o', kKeyAlt);
    window_program::WaitFor(settle_, [] { return false; });
    kp::ui::qt_host::FakeKey(kKeyReturn);
    if (!window_program::WaitFor(patience_, [&] { return !window_program::WindowWithTitle(kCopied).empty(); })) {
      PhotographScreen(screenshot_, 50, failures_);
      return Fail("no box told that the VIDEO_TS folder was copied"), false;
    }
    window_program::WaitFor(settle_, [] { return false; });
    PhotographScreen(screenshot_, 50, failures_);
    kp::ui::qt_host::FakeKey(kKeyReturn);
    return true;
  }

  const char* const name_;
  const char* const folder_;
  const std::string screenshot_;
  const std::chrono::milliseconds patience_, settle_;
  std::filesystem::path root_;
  RECT frame_{};
  std::vector<std::string> failures_;
};

}  // namespace kmo_window
