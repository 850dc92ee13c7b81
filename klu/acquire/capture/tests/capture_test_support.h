// SPDX-License-Identifier: GPL-3.0-or-later
// What the screen capture tests share on the headless host: windows of one colour as the scene,
// a shell that records what reaches the editor and the browser, answers to the message boxes
// and dialogs that open, and ImageMagick as the judge of the files written.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/acquire/capture/screen_capture_controller.h"
#include "klu/tests/language_module.h"
#include "platform/gdi/draw.h"
#include "platform/ui/button.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace capture_test {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

inline constexpr COLORREF kRed = RGB(200, 30, 60), kBlue = RGB(20, 40, 220);

struct RecordingShell : IScreenCaptureShell {
  HWND main = nullptr;
  std::vector<HIMAGE> editorImages;
  std::vector<std::wstring> browsed;

  ~RecordingShell() { ReleaseEditorImages(); }
  // Gives back the images the editor took, which it owns.
  void ReleaseEditorImages() {
    for (const HIMAGE image : editorImages) KIMDeleteImage(image);
    editorImages.clear();
  }
  HWND MainWindow() override { return main; }
  BOOL OpenImageInEditor(HIMAGE image) override {
    editorImages.push_back(image);
    return TRUE;
  }
  void BrowseToFolder(const wchar_t* folder) override { browsed.emplace_back(folder); }
};

// A shown top-level popup window (or a child of `parent`) filled with the colour.
inline HWND ColouredWindow(COLORREF colour, const RECT& rect, HWND parent = nullptr) {
  const std::wstring name = L"KeloCaptureTestColour" + std::to_wstring(colour);
  WNDCLASSW existing{};
  if (!::GetClassInfoW(nullptr, name.c_str(), &existing)) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hbrBackground = ::CreateSolidBrush(colour);
    wc.lpszClassName = name.c_str();
    ::RegisterClassW(&wc);
  }
  const HWND window = ::CreateWindowExW(0, name.c_str(), L"", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, rect.left,
                                        rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                                        nullptr, nullptr);
  ::UpdateWindow(window);
  return window;
}

// Answers the dialogs that open in turn: `act` gets each one (its text recorded first) and
// answers it; idle moments without a dialog wait on.
struct DialogAnswers {
  std::vector<std::function<void(HWND)>> acts;
  std::vector<std::wstring> texts;

  static bool IsDialog(HWND window) {
    wchar_t name[32] = {};
    ::GetClassNameW(window, name, 32);
    return std::wstring(name) == L"#32770";
  }
  void Arm() {
    null_host::WhenIdle([this] {
      const HWND box = ::GetActiveWindow();
      if (!box || !IsDialog(box)) return Arm();
      texts.push_back(BoxText(box));
      const size_t index = texts.size() - 1;
      if (texts.size() < acts.size()) Arm();
      acts[index](box);
    });
  }
};

// Clicks the button of a message box or dialog.
inline std::function<void(HWND)> Press(int button) {
  return [button](HWND box) { ::SendDlgItemMessageW(box, button, BM_CLICK, 0, 0); };
}

// ImageMagick's pixel difference count between two pictures, -1 when compare fails.
inline long long DifferingPixels(const fs::path& a, const fs::path& b) {
  const auto run = kelvo::test::RunProgram("/usr/bin/compare", {"-metric", "AE", a.string(), b.string(), "null:"});
  if (run.exit_code > 1) return -1;
  return std::stoll(run.err);
}

// A picture ImageMagick draws: a black canvas of the size with the rectangles (right and
// bottom included) in their colours, in order.
struct Fill {
  RECT rect;
  COLORREF colour;
};
inline fs::path Expected(const fs::path& path, SIZE size, const std::vector<Fill>& fills) {
  std::vector<std::string> args = {"-size", std::to_string(size.cx) + "x" + std::to_string(size.cy), "xc:black"};
  for (const Fill& fill : fills) {
    char colour[16];
    std::snprintf(colour, sizeof(colour), "#%02X%02X%02X", GetRValue(fill.colour), GetGValue(fill.colour),
                  GetBValue(fill.colour));
    args.insert(args.end(), {"-fill", colour, "-draw",
                             "rectangle " + std::to_string(fill.rect.left) + "," + std::to_string(fill.rect.top) + " " +
                                 std::to_string(fill.rect.right) + "," + std::to_string(fill.rect.bottom)});
  }
  args.push_back(path.string());
  EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/convert", args).exit_code, 0);
  return path;
}

// The width and height ImageMagick reads from a picture.
inline std::string PictureSize(const fs::path& path) {
  return kelvo::test::RunProgram("/usr/bin/identify", {"-format", "%wx%h", path.string()}).out;
}

inline std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The settings of a run saving PNG files named by the prefix and a counter into the folder.
inline ScreenCaptureSettings FileSettings(const fs::path& folder, const wchar_t* prefix, int start, int step,
                                          int digits) {
  ScreenCaptureSettings settings{};
  wcscpy(settings.folder, (folder.wstring() + L"/").c_str());
  wcscpy(settings.prefix, prefix);
  settings.start = start;
  settings.step = step;
  settings.digits = digits;
  settings.format = 100;
  settings.bitDepth = 24;
  settings.timerInterval = 1.0f;
  return settings;
}

class CaptureTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoScreenCaptureTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    dir_ = kelvo::test::MakeTempDir("capture");
    shell_.main = ColouredWindow(RGB(90, 90, 90), RECT{1500, 800, 1700, 900});
  }
  void TearDown() override {
    controller_.reset();
    if (window_) ::DestroyWindow(window_);
    ::DestroyWindow(shell_.main);
    shell_.ReleaseEditorImages();
    KbaDone();
  }
  // The scene: a red top-level window with a blue child (in the window's client area).
  void MakeScene(const RECT& window, const RECT& child) {
    window_ = ColouredWindow(kRed, window);
    child_ = ColouredWindow(kBlue, child, window_);
  }
  CScreenCaptureController& Controller() {
    if (!controller_) controller_ = std::make_unique<CScreenCaptureController>(shell_);
    return *controller_;
  }
  // A run in the mode with the settings, started.
  CScreenCaptureController& StartRun(int mode, const ScreenCaptureSettings& settings) {
    CScreenCaptureController& controller = Controller();
    controller.SetSettings(settings);
    controller.RestartCounter();
    controller.SetOwnerWindow(shell_.main);
    controller.SetCaptureMode(mode);
    controller.Start();
    return controller;
  }

  null_host::Scope host_;
  const KluLanguageModule texts_;
  fs::path dir_;
  RecordingShell shell_;
  std::unique_ptr<CScreenCaptureController> controller_;
  DialogAnswers answers_;
  HWND window_ = nullptr;
  HWND child_ = nullptr;
};

}  // namespace capture_test
