// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's preset list on a real desktop under a window manager (openbox): `kdrk
// photo.dng` with a DNG of the library's writer and a preset "Bright" (the exposure group at
// +2) in the presets folder. Once the preview shows, the preset list on the rebar is opened by a
// click through the X server, its last entry taken with End and Return: the preview brightens
// and the list names the preset. The screen is photographed.
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kdrk/app/tests/window/kdrk_desktop.h"
#include "klu/tests/child_program.h"
#include "klu/tests/program_folder.h"
#include "klu/tests/screen_region.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"

namespace fs = std::filesystem;

namespace {

using kdrk_desktop::Brightness;
using window_program::WaitFor;

constexpr auto kPatience = std::chrono::seconds(60);
constexpr int kRebar = kdrk_desktop::kRebarHeight;
constexpr RECT kPreviewArea{180, 30 + kRebar, 665, 580 + kRebar};
// The rebar's strip right of the crop-aspect list, where the preset list lies, and the row
// through the middle of the lists' boxes.
constexpr RECT kPresetStrip{660, 25, 1000, 25 + kRebar};
constexpr int kBoxRow = 13;
constexpr unsigned kKeyEnd = 0xFF57, kKeyReturn = 0xFF0D, kKeyF4 = 0xFFC1, kKeyAlt = 0xFFE9;
constexpr char kPreset[] = "<kdv:develop>\r\n<kdv:GroupMask>1</kdv:GroupMask>\r\n<kdv:expcomp>2.00</kdv:expcomp>\r\n</kdv:develop>\r\n";

class PresetsRun {
 public:
  explicit PresetsRun(std::string screenshot) : screenshot_(std::move(screenshot)) {}

  int Run() {
    root_ = fs::temp_directory_path() / ("kdrk-presets-" + std::to_string(getpid()));
    fs::remove_all(root_);
    const std::map<std::string, std::string> env = window_program::MakeUserFolders(root_);
    fs::create_directories(fs::path(screenshot_).parent_path());
    const fs::path presets = fs::path(env.at("XDG_DATA_HOME")) / "kelvo/Kdrk/Presets";
    fs::create_directories(presets);
    std::ofstream(presets / "Bright", std::ios::binary) << kPreset;
    Steps(env);
    if (failures_.empty()) fs::remove_all(root_);
    return window_program::ReportFailures("kdrk_presets", failures_);
  }

 private:
  void Fail(const std::string& what) { failures_.push_back(what); }

  void Steps(const std::map<std::string, std::string>& env) {
    kdrk_desktop::ConverterSession session;
    const std::string failure = session.Start(root_ / "photo.dng", env, root_, kPatience);
    if (!failure.empty()) return Fail(failure);
    client_ = session.Client();
    if (WaitForPreview()) ApplyThePreset();
    PhotographScreen(screenshot_, 50, failures_);
    kp::ui::qt_host::FakeKey(kKeyF4, kKeyAlt);
    const int code = session.Converter()->ExitCodeWithin(kPatience);
    if (code != 0) Fail("kdrk ended with " + std::to_string(code) + " after Alt+F4");
  }

  QImage Grab(const RECT& area) { return kdrk_desktop::Grab(root_, client_, area); }

  bool WaitForPreview() {
    preview_ = window_program::SettledRegion(
        kPatience, std::chrono::milliseconds(1500), [&] { return Grab(kPreviewArea); },
        [&](const QImage& image) { return Brightness(image) > 60; });
    if (preview_.isNull()) return Fail("the preview shows no picture"), false;
    return true;
  }

  // The preset list's white box: the longest run of white pixels along the strip's box row.
  bool FindPresetList(RECT* box) {
    const QImage strip = Grab(kPresetStrip);
    int best = 0, start = -1;
    for (int x = 0; x <= strip.width(); ++x) {
      const bool white = x < strip.width() && strip.pixel(x, kBoxRow) == qRgb(255, 255, 255);
      if (white && start < 0) start = x;
      if (!white && start >= 0) {
        if (x - start > best) {
          best = x - start;
          *box = RECT{kPresetStrip.left + start, kPresetStrip.top + kBoxRow, kPresetStrip.left + x, kPresetStrip.top + kBoxRow};
        }
        start = -1;
      }
    }
    return best > 100;
  }

  void ApplyThePreset() {
    RECT box{};
    if (!FindPresetList(&box)) return Fail("no preset list on the rebar");
    const QImage closed = Grab(kPresetStrip);
    const POINT at{client_.x + (box.left + box.right) / 2, client_.y + box.top};
    // The dropped list covers the preview's top below the box: that area is taken before the
    // click, since the list may drop before a picture taken after it.
    const RECT below{box.left, box.top + 12, box.right, box.top + 60};
    const QImage shut = Grab(below);
    kp::ui::qt_host::FakeMouse(at, 1, true);
    kp::ui::qt_host::FakeMouse(at, 1, false);
    if (!WaitFor(kPatience, [&] { return Grab(below) != shut; })) return Fail("the preset list did not open");
    kp::ui::qt_host::GrabScreenPng((root_ / "dropped.png").string());
    fs::copy_file(root_ / "dropped.png", fs::path(screenshot_).replace_filename("kdrk_presets_list.png"),
                  fs::copy_options::overwrite_existing);
    kp::ui::qt_host::FakeKey(kKeyEnd);
    kp::ui::qt_host::FakeKey(kKeyReturn);
    const int before = Brightness(preview_);
    QImage after;
    if (!WaitFor(kPatience, [&] {
          after = Grab(kPreviewArea);
          return Brightness(after) > before + 15;
        })) {
      return Fail("the preset did not brighten the preview: " + std::to_string(before) + " then " +
                  std::to_string(Brightness(after)));
    }
    if (Grab(kPresetStrip) == closed) Fail("the preset list does not show the preset taken");
  }

  const std::string screenshot_;
  fs::path root_;
  std::vector<std::string> failures_;
  POINT client_{};
  QImage preview_;
};

int Run(const std::string& screenshot) {
  const kp::ui::qt_host::Scope host;
  return PresetsRun(screenshot).Run();
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "kdrk_presets", Run); }
