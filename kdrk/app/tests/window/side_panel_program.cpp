// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's side panel on a real desktop under a window manager (openbox): `kdrk
// photo.dng` with a DNG of the library's writer. Once the photo's preview shows, each of the
// five tabs above the panels is clicked through the X server and the column photographed: the
// four tabs of panel groups show four different columns, the last one all the panels, which its
// scroll bar scrolls. Then a drag of the exposure slider in the first tab develops the photo
// again: the preview brightens.
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "kdrk/app/tests/window/kdrk_desktop.h"
#include "klu/tests/child_program.h"
#include "klu/tests/program_folder.h"
#include "klu/tests/screen_region.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace fs = std::filesystem;

namespace {

using kdrk_desktop::Brightness;
using window_program::WaitFor;

constexpr auto kPatience = std::chrono::seconds(60);
// The preview and the side panel in the client area (the panel's place of the main window's
// template below the menu bar's strip and the rebar), the tab strip its top 30 pixels.
constexpr int kRebar = kdrk_desktop::kRebarHeight;
constexpr RECT kPreviewArea{180, 30 + kRebar, 665, 580 + kRebar};
constexpr RECT kPanelArea{666, 222 + kRebar, 978, 541 + kRebar};
constexpr int kTabStrip = 30, kTabWidth = 32;


class SidePanelRun {
 public:
  explicit SidePanelRun(std::string screenshot) : screenshot_(std::move(screenshot)) {}

  int Run() {
    root_ = fs::temp_directory_path() / ("kdrk-side-panel-" + std::to_string(getpid()));
    fs::remove_all(root_);
    const std::map<std::string, std::string> env = window_program::MakeUserFolders(root_);
    fs::create_directories(fs::path(screenshot_).parent_path());
    Steps(env);
    if (failures_.empty()) fs::remove_all(root_);
    return window_program::ReportFailures("kdrk_side_panel", failures_);
  }

 private:
  void Fail(const std::string& what) { failures_.push_back(what); }

  void Steps(const std::map<std::string, std::string>& env) {
    kdrk_desktop::ConverterSession session;
    const std::string failure = session.Start(root_ / "photo.dng", env, root_, kPatience);
    if (!failure.empty()) return Fail(failure);
    client_ = session.Client();
    if (WaitForPreview()) {
      Tabs();
      if (failures_.empty()) DragExposure();
    }
    PhotographScreen(screenshot_, 50, failures_);
    kp::ui::qt_host::FakeKey(0xFFC1, 0xFFE9);  // Alt+F4
    const int code = session.Converter()->ExitCodeWithin(kPatience);
    if (code != 0) Fail("kdrk ended with " + std::to_string(code) + " after Alt+F4");
  }

  QImage Grab(const RECT& area) { return kdrk_desktop::Grab(root_, client_, area); }

  void Save(const QImage& image, const std::string& name) {
    image.save(QString::fromStdString(fs::path(screenshot_).replace_filename(name).string()));
  }

  void Click(POINT at, int button = 1) {
    kp::ui::qt_host::FakeMouse(POINT{client_.x + at.x, client_.y + at.y}, button, true);
    kp::ui::qt_host::FakeMouse(POINT{client_.x + at.x, client_.y + at.y}, button, false);
  }

  // The full-quality preview, once it stops changing.
  bool WaitForPreview() {
    preview_ = window_program::SettledRegion(
        kPatience, std::chrono::milliseconds(1500), [&] { return Grab(kPreviewArea); },
        [&](const QImage& image) { return Brightness(image) > 60; });
    if (preview_.isNull()) return Fail("the preview shows no picture"), false;
    return true;
  }

  RECT Column() const { return RECT{kPanelArea.left, kPanelArea.top + kTabStrip, kPanelArea.right, kPanelArea.bottom}; }

  // Each tab shows its column; the four group tabs four different ones.
  void Tabs() {
    std::vector<QImage> columns;
    for (int tab = 0; tab < 5; ++tab) {
      const QImage before = Grab(Column());
      Click(POINT{kPanelArea.left + kTabWidth * tab + 16, kPanelArea.top + 12});
      if (tab > 0 && !WaitFor(kPatience, [&] { return Grab(Column()) != before; })) {
        return Fail("tab " + std::to_string(tab) + " did not change the column");
      }
      const QImage shown = window_program::SettledRegion(
          kPatience, std::chrono::milliseconds(500), [&] { return Grab(kPanelArea); }, [](const QImage&) { return true; });
      Save(shown, "kdrk_side_panel_tab" + std::to_string(tab) + ".png");
      columns.push_back(shown);
    }
    for (int a = 0; a < 4; ++a) {
      for (int b = a + 1; b < 4; ++b) {
        if (columns[a] == columns[b]) Fail("tabs " + std::to_string(a) + " and " + std::to_string(b) + " show one column");
      }
    }
    // All panels: the scroll bar's lower arrow scrolls the column down.
    const QImage top = Grab(Column());
    Click(POINT{kPanelArea.right - 9, kPanelArea.bottom - 11});
    if (!WaitFor(kPatience, [&] { return Grab(Column()) != top; })) return Fail("the column of all panels did not scroll");
    const QImage end = window_program::SettledRegion(
        kPatience, std::chrono::milliseconds(500), [&] { return Grab(kPanelArea); }, [](const QImage&) { return true; });
    Save(end, "kdrk_side_panel_all_scrolled.png");
    if (end == columns[4]) Fail("the column of all panels shows its top after scrolling");
    Click(POINT{kPanelArea.left + 16, kPanelArea.top + 12});
    if (!WaitFor(kPatience, [&] { return Grab(kPanelArea) == columns[0]; })) Fail("the first tab did not come back");
  }

  // The exposure slider is the first panel's first row; its thumb starts in the middle of the
  // track (0 of -4 to 4). Dragged right it brightens the preview once the photo develops again.
  void DragExposure() {
    const int row = kTabStrip + 1 + 25 + 4 + 10;
    // The thumb's place for 0 on this column's width.
    const POINT from{kPanelArea.left + 176, kPanelArea.top + row};
    const int before = Brightness(preview_);
    kp::ui::qt_host::FakeMouse(POINT{client_.x + from.x, client_.y + from.y}, 0, false);
    kp::ui::qt_host::FakeMouse(POINT{client_.x + from.x, client_.y + from.y}, 1, true);
    for (int dx = 4; dx <= 24; dx += 4) {
      kp::ui::qt_host::FakeMouse(POINT{client_.x + from.x + dx, client_.y + from.y}, 0, false);
    }
    kp::ui::qt_host::FakeMouse(POINT{client_.x + from.x + 24, client_.y + from.y}, 1, false);
    QImage after;
    if (!WaitFor(kPatience, [&] {
          after = Grab(kPreviewArea);
          return Brightness(after) > before + 15;
        })) {
      Save(Grab(kPanelArea), "kdrk_side_panel_drag_failed.png");
      return Fail("the exposure drag did not brighten the preview: " + std::to_string(before) + " then " +
                  std::to_string(Brightness(after)));
    }
    Save(window_program::SettledRegion(
             kPatience, std::chrono::milliseconds(1500), [&] { return Grab(kPreviewArea); },
             [](const QImage&) { return true; }),
         "kdrk_side_panel_brighter.png");
    Save(Grab(kPanelArea), "kdrk_side_panel_dragged.png");
  }

  const std::string screenshot_;
  fs::path root_;
  std::vector<std::string> failures_;
  POINT client_{};
  QImage preview_;
};

int Run(const std::string& screenshot) {
  const kp::ui::qt_host::Scope host;
  return SidePanelRun(screenshot).Run();
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "kdrk_side_panel", Run); }
