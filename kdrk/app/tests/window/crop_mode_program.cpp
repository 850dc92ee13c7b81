// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's crop mode on a real desktop under a window manager (openbox): `kdrk
// photo.dng` with a DNG of the library's writer. Once the preview shows, the Image menu's
// "Crop" (by its mnemonic) shows the whole photo with the dotted blue crop frame round it; the
// frame's bottom-right handle dragged through the X server pulls the frame in; the preview's
// context menu locks the ratio 16:9 and the frame takes it. The crop reaches the photo's side
// file, whose settings package (read by Python's XML and zip modules) holds the frame's
// fractions of the picture, and the
// converter started again on the photo shows the same frame in crop mode. Before that the
// history list's first row brings back the whole crop and its last row the locked one. Each
// step is photographed.
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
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
#include "tests/support/window_manager.h"

namespace fs = std::filesystem;

namespace {

using window_program::Child;
using window_program::WaitFor;
using window_program::WindowInfo;

constexpr auto kPatience = std::chrono::seconds(60);
// The preview with its frame and a margin round it, in the client area (between the film strip
// and the side panel).
constexpr int kRebar = kdrk_desktop::kRebarHeight;
constexpr RECT kPreviewArea{160, 24 + kRebar, 664, 600 + kRebar};
// The middle of the history list's first row, in the client area, and the rows' height.
constexpr POINT kHistoryRows{60, 444 + kRebar};
constexpr int kHistoryRowHeight = 20;
// The Image menu's title in the menu bar, and the keysyms used.
constexpr POINT kImageMenu{158, 12};
constexpr unsigned kKeyO = 0x6F, kKeyDown = 0xFF54, kKeyReturn = 0xFF0D, kKeyF4 = 0xFFC1, kKeyAlt = 0xFFE9;

std::string Output(const std::vector<std::string>& argv) { return window_program::CommandOutput(argv); }

bool Blue(QRgb p) { return qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60; }
bool Picture(QRgb p) { return qRed(p) + qGreen(p) + qBlue(p) > 30 && !Blue(p); }

// The bounding box of the pixels that pass `test`, in the image's coordinates (inclusive);
// empty when none does.
template <typename Test>
RECT BoxOf(const QImage& image, Test test) {
  RECT box{image.width(), image.height(), -1, -1};
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!test(image.pixel(x, y))) continue;
      box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x),
                 std::max<LONG>(box.bottom, y)};
    }
  }
  return box.right < 0 ? RECT{} : box;
}

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," + std::to_string(r.bottom);
}

bool Near(const RECT& a, const RECT& b, int tolerance) {
  return std::abs(a.left - b.left) <= tolerance && std::abs(a.top - b.top) <= tolerance &&
         std::abs(a.right - b.right) <= tolerance && std::abs(a.bottom - b.bottom) <= tolerance;
}

class CropModeRun {
 public:
  explicit CropModeRun(std::string screenshot) : screenshot_(std::move(screenshot)) {}

  int Run() {
    root_ = fs::temp_directory_path() / ("kdrk-crop-mode-" + std::to_string(getpid()));
    fs::remove_all(root_);
    const std::map<std::string, std::string> env = window_program::MakeUserFolders(root_);
    fs::create_directories(fs::path(screenshot_).parent_path());
    Steps(env);
    if (failures_.empty()) fs::remove_all(root_);
    return window_program::ReportFailures("kdrk_crop_mode", failures_);
  }

 private:
  void Fail(const std::string& what) { failures_.push_back(what); }

  void Steps(const std::map<std::string, std::string>& env) {
    photo_ = root_ / "photo.dng";
    Child maker({std::string(KELVO_TEST_DIR) + "/kba_dng_maker", photo_.string()});
    if (maker.ExitCodeWithin(kPatience) != 0 || !fs::exists(photo_)) return Fail("no DNG was written");
    Child openbox({"openbox", "--sm-disable"}, {.environment = env});
    if (!openbox.Started()) return Fail("openbox did not start");
    if (!WaitFor(kPatience, kelvo::test::WindowManagerRunning)) {
      return Fail("the window manager did not take the screen");
    }
    RECT locked{};
    {
      Child kdrk({std::string(KELVO_BIN_DIR) + "/kdrk", photo_.string()}, {.environment = env, .folder = root_});
      if (!kdrk.Started()) return Fail("kdrk did not start");
      if (FindMainWindow() && WaitForPreview() && EnterCropMode("kdrk_crop_mode_entered.png")) {
        if (DragCorner()) locked = LockRatio();
        if (failures_.empty()) HistoryRows(locked);
      }
      if (failures_.empty()) WaitForSideFile(locked);
      PhotographScreen(screenshot_, 50, failures_);
      Close(kdrk);
    }
    if (!failures_.empty()) return;
    Child again({std::string(KELVO_BIN_DIR) + "/kdrk", photo_.string()}, {.environment = env, .folder = root_});
    if (!again.Started()) return Fail("kdrk did not start again");
    if (FindMainWindow() && WaitForPreview() && EnterCropMode("kdrk_crop_mode_again.png")) {
      const RECT frame = Frame();
      if (!Near(frame, locked, 2)) Fail("started again, the frame is " + Text(frame) + " instead of " + Text(locked));
    }
    Close(again);
  }

  void Close(Child& kdrk) {
    kp::ui::qt_host::FakeKey(kKeyF4, kKeyAlt);
    const int code = kdrk.ExitCodeWithin(kPatience);
    if (code != 0) Fail("kdrk ended with " + std::to_string(code) + " after Alt+F4");
  }

  bool FindMainWindow() {
    const std::string failure = kdrk_desktop::FindMainWindow(photo_, kPatience, &client_);
    if (!failure.empty()) Fail(failure);
    return failure.empty();
  }

  QImage Grab(const RECT& area) { return kdrk_desktop::Grab(root_, client_, area); }

  void Save(const QImage& image, const std::string& name) {
    image.save(QString::fromStdString(fs::path(screenshot_).replace_filename(name).string()));
  }

  // A point of the preview area on the screen.
  POINT OnScreen(POINT in_preview) const {
    return POINT{client_.x + kPreviewArea.left + in_preview.x, client_.y + kPreviewArea.top + in_preview.y};
  }

  QImage Settled() {
    return window_program::SettledRegion(
        kPatience, std::chrono::milliseconds(1000), [&] { return Grab(kPreviewArea); }, [](const QImage&) { return true; });
  }

  bool WaitForPreview() {
    const QImage shown = window_program::SettledRegion(
        kPatience, std::chrono::milliseconds(1500), [&] { return Grab(kPreviewArea); },
        [](const QImage& image) { return BoxOf(image, Picture).right > 100; });
    if (shown.isNull()) return Fail("the preview shows no picture"), false;
    return true;
  }

  // The dotted blue crop frame, in the preview area.
  RECT Frame() { return BoxOf(Settled(), Blue); }

  bool EnterCropMode(const std::string& name) {
    const RECT below{90, 30, 330, 230};
    const QImage closed = Grab(below);
    kp::ui::qt_host::FakeMouse(POINT{client_.x + kImageMenu.x, client_.y + kImageMenu.y}, 1, true);
    kp::ui::qt_host::FakeMouse(POINT{client_.x + kImageMenu.x, client_.y + kImageMenu.y}, 1, false);
    if (!WaitFor(kPatience, [&] { return Grab(below) != closed; })) {
      return Fail("the Image menu did not drop down"), false;
    }
    usleep(300000);
    kp::ui::qt_host::FakeKey(kKeyO);
    RECT frame{};
    if (!WaitFor(kPatience, [&] { return (frame = BoxOf(Grab(kPreviewArea), Blue)).right - frame.left > 100; })) {
      Save(Grab(kPreviewArea), "kdrk_crop_mode_failed.png");
      return Fail("crop mode shows no crop frame"), false;
    }
    const QImage shown = Settled();
    Save(shown, name);
    // The whole crop's frame lies on the picture's edges.
    whole_ = BoxOf(shown, Blue);
    return true;
  }

  // The frame's bottom-right handle dragged up and left.
  bool DragCorner() {
    const POINT from = OnScreen(POINT{whole_.right - 3, whole_.bottom - 3});
    const POINT to = OnScreen(POINT{whole_.right - 120, whole_.bottom - 70});
    kp::ui::qt_host::FakeMouse(from, 0, false);
    kp::ui::qt_host::FakeMouse(from, 1, true);
    for (int step = 1; step <= 8; ++step) {
      kp::ui::qt_host::FakeMouse(POINT{from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8}, 0, false);
    }
    kp::ui::qt_host::FakeMouse(to, 1, false);
    RECT frame{};
    if (!WaitFor(kPatience, [&] {
          frame = BoxOf(Grab(kPreviewArea), Blue);
          return std::abs(frame.right - (whole_.right - 117)) <= 4 && std::abs(frame.bottom - (whole_.bottom - 67)) <= 4;
        })) {
      Save(Grab(kPreviewArea), "kdrk_crop_drag_failed.png");
      return Fail("the dragged frame is " + Text(frame) + " from " + Text(whole_)), false;
    }
    if (frame.left != whole_.left || frame.top != whole_.top) Fail("the drag moved the fixed corner: " + Text(frame));
    Save(Settled(), "kdrk_crop_dragged.png");
    return true;
  }

  // The preview's context menu in crop mode: the free entry, then the twelve ratios; 16:9 is
  // the eleventh.
  RECT LockRatio() {
    const RECT before = Frame();
    const POINT inside = OnScreen(POINT{(before.left + before.right) / 2 - 40, (before.top + before.bottom) / 2});
    kp::ui::qt_host::FakeMouse(inside, 0, false);
    kp::ui::qt_host::FakeMouse(inside, 3, true);
    kp::ui::qt_host::FakeMouse(inside, 3, false);
    usleep(500000);
    for (int i = 0; i < 11; ++i) kp::ui::qt_host::FakeKey(kKeyDown);
    kp::ui::qt_host::FakeKey(kKeyReturn);
    RECT frame{};
    const auto ratio = [](const RECT& r) { return (r.right - r.left + 1.0) / (r.bottom - r.top + 1.0); };
    if (!WaitFor(kPatience, [&] {
          frame = BoxOf(Grab(kPreviewArea), Blue);
          return std::abs(ratio(frame) - 16.0 / 9) < 0.03;
        })) {
      Save(Grab(kPreviewArea), "kdrk_crop_ratio_failed.png");
      Fail("the locked frame is " + Text(frame) + ", not 16:9");
      return frame;
    }
    Save(Settled(), "kdrk_crop_locked.png");
    return Frame();
  }

  // The history's first row brings the whole crop back, its last one the locked crop.
  void HistoryRows(const RECT& locked) {
    for (const auto& [row, wanted, name] : {std::tuple{0, whole_, "kdrk_crop_history_first.png"},
                                            std::tuple{1, locked, "kdrk_crop_history_last.png"}}) {
      const RECT want = wanted;  // a lambda takes a copy, not the binding
      const POINT at{client_.x + kHistoryRows.x, client_.y + kHistoryRows.y + kHistoryRowHeight * row};
      kp::ui::qt_host::FakeMouse(at, 0, false);
      kp::ui::qt_host::FakeMouse(at, 1, true);
      kp::ui::qt_host::FakeMouse(at, 1, false);
      RECT frame{};
      if (!WaitFor(kPatience, [&] { return Near(frame = BoxOf(Grab(kPreviewArea), Blue), want, 2); })) {
        return Fail("history row " + std::to_string(row) + " shows the frame " + Text(frame) + " instead of " + Text(want));
      }
      Save(Settled(), name);
    }
  }

  // The side file's crop, read by Python's XML parser, is the frame's share of the picture.
  void WaitForSideFile(const RECT& frame) {
    const fs::path side = fs::path(photo_).replace_extension(".xmp");
    // The settings ride in the XMP packet as a base64 zip package holding settings.xml.
    const std::string reader =
        "import sys, io, re, base64, zipfile, xml.etree.ElementTree as e\n"
        "for n in e.parse(sys.argv[1]).iter():\n"
        "    if n.tag.endswith('}DevelopSettings'):\n"
        "        xml = zipfile.ZipFile(io.BytesIO(base64.b64decode(n.text))).read('settings.xml').decode()\n"
        "        m = re.search(r'<kdv:croprect>([^<]*)</kdv:croprect>', xml)\n"
        "        if m: print(m.group(1))\n";
    std::string text;
    const double w = whole_.right - whole_.left, h = whole_.bottom - whole_.top;
    const double want[4] = {(frame.left - whole_.left) / w, (frame.top - whole_.top) / h, (frame.right - whole_.left) / w,
                            (frame.bottom - whole_.top) / h};
    double got[4] = {0, 0, 0, 0};
    const bool matches = WaitFor(kPatience, [&] {
      if (!fs::exists(side)) return false;
      text = Output({"python3", "-c", reader, side.string()});
      char comma;
      std::istringstream in(text);
      if (!(in >> got[0] >> comma >> got[1] >> comma >> got[2] >> comma >> got[3])) return false;
      for (int i = 0; i < 4; ++i) {
        if (std::fabs(got[i] - want[i]) > 3.0 / w) return false;
      }
      return true;
    });
    if (!matches) Fail("the side file's crop is \"" + text + "\" for the frame " + Text(frame) + " on " + Text(whole_));
  }

  const std::string screenshot_;
  fs::path root_, photo_;
  std::vector<std::string> failures_;
  POINT client_{};
  RECT whole_{};
};

int Run(const std::string& screenshot) {
  const kp::ui::qt_host::Scope host;
  return CropModeRun(screenshot).Run();
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "kdrk_crop_mode", Run); }
