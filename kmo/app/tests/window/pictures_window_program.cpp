// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow maker's pictures page on a real desktop under a window manager (openbox): kmo
// starts with a list file of a red and a blue photo, Next reaches the pictures page, and a green
// photo is dragged onto its picture list from another program and then dragged to the top of the
// list. The blue picture is chosen and its fade from the red one previewed: pictures of the
// screen taken while the preview plays show mixes of red and blue, at least one strictly between
// them. A title typed into the image settings goes with the blue picture; the transitions box
// opened by a click gives the blue picture the transition after the fade (Down and Return), and
// the title font dialog the font family after the current one (Down, then Tab and Return). The
// project saved through Save, which xmllint reads, holds the three pictures in their new order, the
// blue one with its title and a transition of its own, and the slideshow's titles in a family
// that fc-list lists. The screen is photographed on the pictures page before and after the
// drop, after the move, while the preview plays, with the transitions open and after the
// choice, and with the font dialog after the choice.
#include <QImage>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/peer_drag.h"
#include "klu/tests/program_folder.h"
#include "klu/tests/screen_region.h"
#include "kmo/app/tests/window/wizard_on_screen.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"

namespace fs = std::filesystem;

namespace {

using window_program::Child;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Reel";
constexpr auto kPatience = std::chrono::seconds(60);
constexpr auto kSettle = std::chrono::milliseconds(1500);
constexpr unsigned kKeyF4 = 0xFFC1, kKeyAlt = 0xFFE9, kKeyBackSpace = 0xFF08, kKeyDown = 0xFF54, kKeyTab = 0xFF09;
// Places from the frame's lower left corner: the middle of the Save button, of the picture
// list's first, second and third rows (and the first row's upper edge), of the preview button
// of the image settings' title edit, transitions box and title font button.
constexpr POINT kSaveFromCorner{97, 25};
constexpr POINT kFirstRow{169, 286};
constexpr POINT kFirstRowTop{169, 310};
constexpr POINT kThirdRow{169, 148};
constexpr POINT kPreviewButton{363, 341};
constexpr POINT kTitleEdit{483, 124};
constexpr POINT kTransitionBox{427, 169};
constexpr POINT kTitleFontButton{365, 74};
// The image settings' transitions box and the length row below it, which its open list covers,
// from the frame's lower left corner: left and right edges, lower and upper ones. The title edit
// below, whose caret blinks, stays out.
constexpr int kBoxLeft = 318, kBoxRight = 640, kBoxLower = 139, kBoxUpper = 186;
// Where the other program's window stands, beside the wizard.
constexpr POINT kPeerPlace{900, 600};

// Whether the colour is a mix of red and blue strictly between the two.
bool StrictMix(QRgb pixel) {
  const int red = qRed(pixel), green = qGreen(pixel), blue = qBlue(pixel);
  return green < 40 && red > 40 && red < 215 && blue > 40 && blue < 215;
}

int MixedPixels(const QImage& picture) {
  int mixed = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) mixed += StrictMix(picture.pixel(x, y)) ? 1 : 0;
  }
  return mixed;
}

class PicturesRun : public kmo_window::ScreenRun {
 public:
  explicit PicturesRun(std::string screenshot)
      : ScreenRun("kmo_pictures_window", "kmo-pictures", std::move(screenshot), kPatience, kSettle) {}

 private:
  void Steps() override {
    const fs::path red = root_ / "red.png", blue = root_ / "blue.png", green = root_ / "green.png";
    for (const auto& [photo, colour] : {std::pair{red, "red"}, std::pair{blue, "blue"}, std::pair{green, "lime"}}) {
      Child maker({"convert", "-size", "320x240", std::string("xc:") + colour, photo.string()});
      if (maker.ExitCodeWithin(kPatience) != 0) return Fail("ImageMagick wrote no photo");
    }
    const fs::path list = fs::path(std::getenv("TMPDIR")) / "KmoFL9C4.tmp";
    kmo_window::WriteFileList(list, {red, blue});
    Child openbox({"openbox", "--sm-disable"});
    if (!openbox.Started()) return Fail("openbox did not start");
    if (!kmo_window::WindowManagerReady(kPatience)) return Fail("the window manager did not take the screen");
    Child kmo({std::string(KELVO_BIN_DIR) + "/kmo", "-filelist:" + list.string()}, {.folder = root_});
    if (!kmo.Started()) return Fail("kmo did not start");
    if (!FindWizard(kTitle)) return;
    const QImage projectPage = SettledWindow();
    if (projectPage.isNull()) return Fail("the project page did not settle");
    const QImage picturesPage = Next(projectPage);
    if (picturesPage.isNull()) return Fail("Next did not take the wizard to the pictures page");
    PhotographScreen(Screenshot("kmo_pictures_window_two.png"), 50, failures_);
    if (!DropFrom(green)) return;
    const QImage withGreen = window_program::SettledRegion(
        kPatience, kSettle, [&] { return GrabWindow(); }, [&](const QImage& now) { return now != picturesPage; });
    if (withGreen.isNull()) return Fail("the pictures page did not change after the drop");
    PhotographScreen(Screenshot("kmo_pictures_window_dropped.png"), 50, failures_);
    const QImage moved = DragRow(At(kThirdRow), At(kFirstRowTop), withGreen);
    if (moved.isNull()) return Fail("dragging the green row to the top changed nothing");
    PhotographScreen(Screenshot("kmo_pictures_window_moved.png"), 50, failures_);
    PreviewBlue();
    // The click puts the caret after the default title, which goes key by key.
    kp::ui::qt_host::FakeClick(At(kTitleEdit));
    for (size_t key = 0; key < std::string("Title").size(); ++key) kp::ui::qt_host::FakeKey(kKeyBackSpace);
    kp::ui::qt_host::FakeTyping(L"Harbour at dusk");
    if (!ChooseNextTransition() || !ChooseNextTitleFont()) return;
    const fs::path project = root_ / "colours.kmo";
    if (!ThroughFileDialog(kSaveFromCorner, "Save As", (root_ / "colours").string())) return;
    if (!WaitFor(kPatience, [&] { return Read(project, "//imagefile/@cImageFileName") != ""; })) {
      return Fail("no project was saved");
    }
    std::string names;
    for (const char* row : {"1", "2", "3"}) {
      names += Read(project, std::string("//imagefile[") + row + "]/@cImageFileName");
      names.back() = ' ';
    }
    if (names != green.string() + " " + red.string() + " " + blue.string() + " ") {
      Fail("the saved pictures are not the dropped green moved to the top, red and blue: " + names);
    }
    // A key may reach the list before the click has moved the focus, so the default title may
    // keep a beginning.
    const std::string fade = Read(project, "//imagefile[1]/@eTransition");
    const std::string chosen = Read(project, "//imagefile[3]/@eTransition");
    if (chosen == fade || Read(project, "//imagefile[2]/@eTransition") != fade) {
      Fail("the blue picture's transition is " + FirstLine(chosen) + " beside the others' " + FirstLine(fade));
    }
    CheckTitleFamily(Read(project, "//titleparams/@cFaceName"));
    const std::string title = Read(project, "//imagefile[3]/@cImageTitle"), typed = "Harbour at dusk\n";
    const size_t kept = title.size() - std::min(title.size(), typed.size());
    if (!title.ends_with(typed) || std::string("Title").rfind(title.substr(0, kept), 0) != 0) {
      Fail("the blue picture's title is " + title);
    }
    kp::ui::qt_host::FakeKey(kKeyF4, kKeyAlt);
    const int code = kmo.ExitCodeWithin(kPatience);
    if (code != 0) Fail("kmo ended with " + std::to_string(code) + " after Alt+F4");
  }

  // The other program's drag of the photo onto the picture list, until that program ends.
  bool DropFrom(const fs::path& photo) {
    const std::unique_ptr<Child> peer = peer_drag::Start(kPeerPlace, {photo.string()});
    if (!peer->Started()) return Fail("the dragging program could not be started"), false;
    if (!WaitFor(kPatience, [&] { return peer->Output().find("ready") != std::string::npos; })) {
      return Fail("the dragging program never showed its window"), false;
    }
    // One step at a time, so that the other program's drag loop reads every move.
    for (int step = 0; !peer_drag::Step(step, kPeerPlace, At(kFirstRow)); ++step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (peer->ExitCodeWithin(kPatience) != 0) return Fail("the drop was refused: " + peer->Output()), false;
    return true;
  }

  // A row pressed, moved in steps the list reads one by one, and let go; the frame once it has
  // settled after the drag changed it, null when nothing changed.
  QImage DragRow(POINT from, POINT to, const QImage& before) {
    constexpr int kSteps = 8;
    kp::ui::qt_host::FakeMouse(from, 0, false);
    kp::ui::qt_host::FakeMouse(from, 1, true);
    for (int step = 1; step <= kSteps; ++step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      kp::ui::qt_host::FakeMouse({from.x, from.y + (to.y - from.y) * step / kSteps}, 0, false);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kp::ui::qt_host::FakeMouse(to, 1, false);
    return window_program::SettledRegion(
        kPatience, kSettle, [&] { return GrabWindow(); }, [&](const QImage& now) { return now != before; });
  }

  // The blue row clicked, then the preview button, and pictures of the frame until one shows a
  // mix strictly between red and blue or the patience ends.
  void PreviewBlue() {
    // A click that comes while the drop is still being finished may be lost; choosing the row
    // again changes nothing, so the click is repeated until the row shows it is chosen.
    const QImage before = GrabWindow();
    const auto chosen = [&] {
      kp::ui::qt_host::FakeClick(At(kThirdRow));
      return WaitFor(std::chrono::seconds(2), [&] { return GrabWindow() != before; });
    };
    if (!WaitFor(kPatience, chosen)) return Fail("a click on the blue row changed nothing");
    kp::ui::qt_host::FakeClick(At(kPreviewButton));
    bool photographed = false;
    if (!WaitFor(kPatience, [&] {
          const QImage now = GrabWindow();
          if (MixedPixels(now) < 100) return false;
          if (!photographed) PhotographScreen(Screenshot("kmo_pictures_window_fading.png"), 50, failures_);
          photographed = true;
          return true;
        })) {
      PhotographScreen(Screenshot("kmo_pictures_window_unmixed.png"), 50, failures_);
      Fail("no picture of the playing preview showed a mix of red and blue");
    }
  }

  // The transitions box opened by a click and the entry after the current one taken with Down
  // and Return: false when the box did not settle, did not open or then showed no other
  // transition.
  bool ChooseNextTransition() {
    const auto sheet = [&] { return kmo_window::GrabFrame(root_, TransitionBox()); };
    const QImage before = window_program::SettledRegion(kPatience, kSettle, sheet, [](const QImage&) { return true; });
    if (before.isNull()) return Fail("the transitions box did not settle"), false;
    // A click that comes while the window is still busy can be lost: it is repeated while the
    // box stays closed, which a second click on an opened box could not be.
    QImage open;
    const auto opened = [&] {
      kp::ui::qt_host::FakeClick(At(kTransitionBox));
      open = window_program::SettledRegion(std::chrono::seconds(10), kSettle, sheet,
                                           [&](const QImage& now) { return now != before; });
      return !open.isNull();
    };
    if (!WaitFor(kPatience, opened)) return Fail("a click on the transitions box opened nothing"), false;
    PhotographScreen(Screenshot("kmo_pictures_window_transitions.png"), 50, failures_);
    kp::ui::qt_host::FakeKey(kKeyDown);
    kp::ui::qt_host::FakeKey(kmo_window::kKeyReturn);
    const QImage chosen = window_program::SettledRegion(
        kPatience, kSettle, sheet, [&](const QImage& now) { return now != open && now != before; });
    if (chosen.isNull()) return Fail("Down and Return in the transitions chose nothing"), false;
    PhotographScreen(Screenshot("kmo_pictures_window_transition.png"), 50, failures_);
    return true;
  }

  // The title font dialog opened by its button, the family after the current one taken with
  // Down in its font box, and the dialog closed by Tab and Return: false when the dialog did not
  // open or settle, showed no other family or did not close.
  bool ChooseNextTitleFont() {
    if (!OpenDialog(kTitleFontButton, "Text")) return false;
    RECT dialog{};
    if (const std::string failed = kmo_window::FindMappedFrame("Text", kPatience, dialog); !failed.empty()) {
      return Fail(failed), false;
    }
    const auto grab = [&] { return kmo_window::GrabFrame(root_, dialog); };
    const QImage before = window_program::SettledRegion(kPatience, kSettle, grab, [](const QImage&) { return true; });
    if (before.isNull()) return Fail("the font dialog did not settle"), false;
    kp::ui::qt_host::FakeKey(kKeyDown);
    if (window_program::SettledRegion(kPatience, kSettle, grab, [&](const QImage& now) { return now != before; })
            .isNull()) {
      return Fail("Down in the font dialog showed no other family"), false;
    }
    PhotographScreen(Screenshot("kmo_pictures_window_font.png"), 50, failures_);
    // Return in the font box only confirms its choice; from the next field it presses OK.
    kp::ui::qt_host::FakeKey(kKeyTab);
    kp::ui::qt_host::FakeKey(kmo_window::kKeyReturn);
    if (!WaitFor(kPatience, [] { return window_program::WindowWithTitle("Text").empty(); })) {
      return Fail("the font dialog did not close"), false;
    }
    return true;
  }

  // The saved family of the titles is another than the first one and a family fc-list lists.
  void CheckTitleFamily(const std::string& face) {
    const std::string families = "\n" + window_program::CommandOutput({"fc-list", ":", "family"});
    const std::string family = FirstLine(face);
    const bool listed = !family.empty() && (families.find("\n" + family + "\n") != std::string::npos ||
                                            families.find("\n" + family + ",") != std::string::npos ||
                                            families.find("," + family + "\n") != std::string::npos ||
                                            families.find("," + family + ",") != std::string::npos);
    if (family == "Tahoma" || !listed) Fail("the titles' family is " + family);
  }

  RECT TransitionBox() const {
    return RECT{frame_.left + kBoxLeft, frame_.bottom - kBoxUpper, frame_.left + kBoxRight, frame_.bottom - kBoxLower};
  }

  POINT At(POINT fromCorner) const { return POINT{frame_.left + fromCorner.x, frame_.bottom - fromCorner.y}; }

  static std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

  // The attribute the XPath names in the project file, as xmllint reads it from iconv's UTF-8.
  static std::string Read(const fs::path& file, const std::string& path) {
    return window_program::CommandOutput(
        {"sh", "-c", "iconv -f UTF-16LE -t UTF-8 \"$0\" | xmllint --xpath \"string($1)\" -", file.string(),
         path});
  }
};

int Run(const std::string& screenshot) {
  const kp::ui::qt_host::Scope host;
  return PicturesRun(screenshot).Run();
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "kmo_pictures_window", Run); }
