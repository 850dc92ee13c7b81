// SPDX-License-Identifier: GPL-3.0-or-later
// One slideshow taken from its photos to a disc by the real kmo on a real desktop under a window
// manager (openbox). kmo starts with a list file of a red and a blue photo on its project page: the
// menu template is changed through its box (Down and Return), the menu title typed, the background
// colour and the highlight colour typed into the colour picker's hex field, and the menu preview
// follows each change of template, title and background. Next reaches the pictures page: a green
// photo is dragged onto its picture list from another program and then dragged to the top of the
// list. The blue picture is chosen and its fade from the red one previewed: pictures of the screen
// taken while the preview plays show mixes of red and blue, at least one strictly between them. A
// title typed into the image settings goes with the blue picture; the transitions box opened by a
// click gives the blue picture the transition after the fade (Down and Return), and the title font
// dialog the font family after the current one (Down, then Tab and Return). On the pan-and-zoom
// sub-page the end rectangle's lower right corner is dragged towards its middle, and the red
// picture goes to the second slideshow that the template made through the Move to button's menu.
// Next reaches the sounds page, whose Add button takes a 45-second WAV file that sox wrote. The
// project saved through Save, which xmllint reads, holds the menu's template, title and colours,
// the green and the blue picture in the first slideshow and the red one in the second, the blue one
// with its title, a transition of its own and its drawn end rectangle, the slideshow's titles in a
// family that fc-list lists, and the sound with its measured length. Next reaches the finish page,
// whose "Save the VIDEO_TS folder" button (Alt+V) builds the disc; the folder browser's OK copies
// the VIDEO_TS folder into the home folder, and lsdvd reads the copy as a PAL title of the first
// slideshow's 12 s. The screen is photographed on every page and at every step.
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <regex>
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
constexpr char kRender[] = "Building the disc";
constexpr auto kPatience = std::chrono::seconds(120);
constexpr auto kSettle = std::chrono::milliseconds(1500);
constexpr unsigned kKeyAlt = 0xFFE9, kKeyBackSpace = 0xFF08, kKeyDown = 0xFF54, kKeyTab = 0xFF09,
                   kKeyEnd = 0xFF57;
// Places from the frame's lower left corner: the middle of the Save button, of the picture
// list's first, second and third rows (and the first row's upper edge), of the preview button
// of the image settings' title edit, transitions box and title font button, of the pan-and-zoom
// tab and of the sounds page's Add button.
constexpr POINT kSaveFromCorner{97, 25};
constexpr POINT kFirstRow{169, 286};
constexpr POINT kFirstRowTop{169, 310};
constexpr POINT kSecondRow{169, 217};
constexpr POINT kThirdRow{169, 148};
constexpr POINT kPreviewButton{363, 341};
constexpr POINT kTitleEdit{483, 124};
constexpr POINT kTransitionBox{427, 169};
constexpr POINT kTitleFontButton{365, 74};
constexpr POINT kPanZoomTab{408, 196};
constexpr POINT kAddSoundFromCorner{70, 67};
constexpr POINT kMoveButton{283, 63};
// The project page's template box, menu title edit and background and highlight colour buttons.
constexpr POINT kTemplateBox{124, 151};
constexpr POINT kMenuTitleEdit{103, 126};
constexpr POINT kBackgroundButton{125, 58};
constexpr POINT kHighlightButton{206, 58};
// Areas from the frame's lower left corner as left, lower, right and upper edges: the image
// settings' transitions box and the length row below it, which its open list covers (the title
// edit below, whose caret blinks, stays out); the inside of that title edit, where its caret
// shows; the project page's template box with the menu
// fields its open list covers; the menu preview; the pan-and-zoom sub-page and its editor.
struct Area {
  int left, lower, right, upper;
};
constexpr Area kTransitionArea{318, 139, 640, 186};
constexpr Area kTitleEditInside{380, 119, 585, 129};
constexpr Area kTemplateArea{26, 135, 222, 160};
constexpr Area kMenuPreview{356, 56, 630, 322};
constexpr Area kPanZoomSheet{322, 56, 640, 190};
constexpr Area kPanZoomEditor{324, 54, 628, 138};
// The menu of the other slideshows that opens below the Move to button.
constexpr Area kMoveMenu{250, -60, 420, 50};
// Where the other program's window stands, beside the wizard.
constexpr POINT kPeerPlace{900, 600};
constexpr char kDefaultMenuTitle[] = "My slideshows";
constexpr char kMenuTitle[] = "Summer by the sea";
// The colours typed, and the same colours as the project stores them (0x00BBGGRR).
constexpr char kBackground[] = "#2E8B57";
constexpr char kHighlight[] = "#FFD700";
constexpr unsigned kBackgroundValue = 0x578B2E, kHighlightValue = 0x00D7FF;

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

// The smallest rectangle holding the pure blue pixels of the picture's right half (empty when
// there are none), in the picture's coordinates, right and bottom exclusive.
RECT BlueInRightHalf(const QImage& picture) {
  RECT found{picture.width(), picture.height(), 0, 0};
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = picture.width() / 2; x < picture.width(); ++x) {
      const QRgb pixel = picture.pixel(x, y);
      if (qBlue(pixel) < 215 || qRed(pixel) > 40 || qGreen(pixel) > 40) continue;
      found = RECT{std::min<int>(found.left, x), std::min<int>(found.top, y), std::max<int>(found.right, x + 1),
                   std::max<int>(found.bottom, y + 1)};
    }
  }
  return found.right > found.left ? found : RECT{};
}

class DiscRun : public kmo_window::ScreenRun {
 public:
  explicit DiscRun(std::string screenshot)
      : ScreenRun("kmo_pictures_window", "kmo-pictures", std::move(screenshot), kPatience, kSettle) {}

 private:
  void Steps() override {
    const fs::path red = root_ / "red.png", blue = root_ / "blue.png", green = root_ / "green.png";
    for (const auto& [photo, colour] : {std::pair{red, "red"}, std::pair{blue, "blue"}, std::pair{green, "lime"}}) {
      Child maker({"convert", "-size", "320x240", std::string("xc:") + colour, photo.string()});
      if (maker.ExitCodeWithin(kPatience) != 0) return Fail("ImageMagick wrote no photo");
    }
    const fs::path sound = root_ / "tide.wav";
    Child sox({"sox", "-n", "-r", "8000", "-c", "1", sound.string(), "synth", "45", "sine", "440"});
    if (sox.ExitCodeWithin(kPatience) != 0) return Fail("sox wrote no sound");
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
    PhotographScreen(Screenshot("kmo_pictures_window_project.png"), 50, failures_);
    if (!DesignMenu()) return;
    const QImage picturesPage = Next(SettledWindow());
    if (picturesPage.isNull()) return Fail("Next did not take the wizard to the pictures page");
    PhotographScreen(Screenshot("kmo_pictures_window_two.png"), 50, failures_);
    if (!DropFrom(green)) return;
    const QImage withGreen = window_program::SettledRegion(
        kPatience, kSettle, [&] { return GrabWindow(); }, [&](const QImage& now) { return now != picturesPage; });
    if (withGreen.isNull()) return Fail("the pictures page did not change after the drop");
    PhotographScreen(Screenshot("kmo_pictures_window_dropped.png"), 50, failures_);
    const QImage moved = Drag(At(kThirdRow), At(kFirstRowTop), [&] { return GrabWindow(); }, withGreen);
    if (moved.isNull()) return Fail("dragging the green row to the top changed nothing");
    PhotographScreen(Screenshot("kmo_pictures_window_moved.png"), 50, failures_);
    PreviewBlue();
    // The click puts the caret after the default title, which goes key by key.
    if (!FocusTitleEdit()) return;
    for (size_t key = 0; key < std::string("Title").size(); ++key) kp::ui::qt_host::FakeKey(kKeyBackSpace);
    kp::ui::qt_host::FakeTyping(L"Harbour at dusk");
    if (!ChooseNextTransition() || !ChooseNextTitleFont() || !DrawEndRectangle() || !MoveRedToSecondSlideshow()) {
      return;
    }
    const QImage beforeSounds = SettledWindow();
    const QImage soundsPage = Next(beforeSounds);
    if (soundsPage.isNull()) return Fail("Next did not take the wizard to the sounds page");
    if (!ThroughFileDialog(kAddSoundFromCorner, "Open", sound.string())) return;
    const QImage withSound = window_program::SettledRegion(
        kPatience, kSettle, [&] { return GrabWindow(); }, [&](const QImage& now) { return now != soundsPage; });
    if (withSound.isNull()) return Fail("the sounds page did not change after the sound was added");
    PhotographScreen(Screenshot("kmo_pictures_window_sound.png"), 50, failures_);
    const fs::path project = root_ / "colours.kmo";
    if (!ThroughFileDialog(kSaveFromCorner, "Save As", (root_ / "colours").string())) return;
    if (!WaitFor(kPatience, [&] { return Read(project, "//soundfile/@dSoundLength") != ""; })) {
      return Fail("no project was saved");
    }
    CheckMenu(project);
    CheckPictures(project, green, red, blue);
    if (const std::string length = Read(project, "//soundfile/@dSoundLength"); length != "45.0000\n") {
      Fail("the saved sound's length is " + length);
    }
    BuildDisc();
    kmo.Stop(std::chrono::seconds(10));
  }

  // The template box, the menu title and the background and highlight colours changed on the
  // project page; the preview follows the template, the title and the background. False when a
  // step failed.
  bool DesignMenu() {
    QImage preview = Grab(kMenuPreview);
    if (!ChooseNextEntry(kTemplateBox, kTemplateArea, "kmo_pictures_window_templates.png", "template")) return false;
    if ((preview = Changed(kMenuPreview, preview)).isNull()) return Fail("the menu preview kept its template"), false;
    // The preview outlines the title once its edit has the keyboard; a click on an edit that
    // has it already changes nothing.
    const auto focused = [&] {
      kp::ui::qt_host::FakeClick(At(kMenuTitleEdit));
      return WaitFor(std::chrono::seconds(3), [&] { return Grab(kMenuPreview) != preview; });
    };
    if (!WaitFor(kPatience, focused)) return Fail("the menu preview outlined no title after a click in it"), false;
    preview = Changed(kMenuPreview, QImage());
    kp::ui::qt_host::FakeKey(kKeyEnd);
    for (size_t key = 0; key < std::string(kDefaultMenuTitle).size(); ++key) kp::ui::qt_host::FakeKey(kKeyBackSpace);
    kp::ui::qt_host::FakeTyping(std::wstring(kMenuTitle, kMenuTitle + std::size(kMenuTitle) - 1));
    if ((preview = Changed(kMenuPreview, preview)).isNull()) return Fail("the menu preview kept its title"), false;
    if (!PickColour(kBackgroundButton, kBackground)) return false;
    if ((preview = Changed(kMenuPreview, preview)).isNull()) return Fail("the menu preview kept its background"), false;
    if (!PickColour(kHighlightButton, kHighlight)) return false;
    PhotographScreen(Screenshot("kmo_pictures_window_menu.png"), 50, failures_);
    return true;
  }

  // The colour picker opened by the button, the colour typed into its hex field (Alt+X) and OK
  // (Return); false when the picker did not open or close.
  bool PickColour(POINT button, const char* hex) {
    if (!OpenDialog(button, "Colour")) return false;
    kp::ui::qt_host::FakeKey('x', kKeyAlt);
    for (int key = 0; key < 8; ++key) kp::ui::qt_host::FakeKey(kKeyBackSpace);
    kp::ui::qt_host::FakeTyping(std::wstring(hex, hex + std::char_traits<char>::length(hex)));
    kp::ui::qt_host::FakeKey(kmo_window::kKeyReturn);
    if (!WaitFor(kPatience, [] { return window_program::WindowWithTitle("Colour").empty(); })) {
      return Fail(std::string("the colour picker for ") + hex + " did not close"), false;
    }
    return true;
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

  // The pointer moved onto `from`, pressed, moved in steps the window reads one by one to `to`
  // and let go; what `grab` answers once it has settled after the drag changed it, null when
  // nothing changed.
  QImage Drag(POINT from, POINT to, const std::function<QImage()>& grab, const QImage& before) {
    constexpr int kSteps = 8;
    kp::ui::qt_host::FakeMouse(from, 0, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kp::ui::qt_host::FakeMouse(from, 1, true);
    for (int step = 1; step <= kSteps; ++step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const POINT at{from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps};
      kp::ui::qt_host::FakeMouse(at, 0, false);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kp::ui::qt_host::FakeMouse(to, 1, false);
    return window_program::SettledRegion(kPatience, kSettle, grab, [&](const QImage& now) { return now != before; });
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

  // The image settings' title edit given the keyboard by a click. A click that comes while the
  // page is still busy with the preview can be lost, and keys typed then reach no edit (with no
  // focus a letter is a mnemonic: "a" presses Add pictures), so the click is repeated until the
  // edit shows its caret; false when it never did.
  bool FocusTitleEdit() {
    const QImage unfocused = Grab(kTitleEditInside);
    const auto focused = [&] {
      kp::ui::qt_host::FakeClick(At(kTitleEdit));
      return WaitFor(std::chrono::seconds(3), [&] { return Grab(kTitleEditInside) != unfocused; });
    };
    if (!WaitFor(kPatience, focused)) return Fail("a click in the title edit showed no caret"), false;
    return true;
  }

  // The box opened by a click and the entry after the current one taken with Down and Return,
  // the area of the box and what its open list covers photographed open; false when the area
  // did not settle, the box did not open or then showed no other entry.
  bool ChooseNextEntry(POINT box, const Area& area, const char* openScreenshot, const std::string& what) {
    const QImage before = window_program::SettledRegion(
        kPatience, kSettle, [&] { return Grab(area); }, [](const QImage&) { return true; });
    if (before.isNull()) return Fail("the " + what + " box did not settle"), false;
    // A click that comes while the window is still busy can be lost: it is repeated while the
    // box stays closed, which a second click on an opened box could not be.
    QImage open;
    const auto opened = [&] {
      kp::ui::qt_host::FakeClick(At(box));
      open = window_program::SettledRegion(
          std::chrono::seconds(10), kSettle, [&] { return Grab(area); },
          [&](const QImage& now) { return now != before; });
      return !open.isNull();
    };
    if (!WaitFor(kPatience, opened)) {
      PhotographScreen(Screenshot("kmo_pictures_window_unopened.png"), 50, failures_);
      return Fail("a click on the " + what + " box opened nothing"), false;
    }
    PhotographScreen(Screenshot(openScreenshot), 50, failures_);
    kp::ui::qt_host::FakeKey(kKeyDown);
    kp::ui::qt_host::FakeKey(kmo_window::kKeyReturn);
    const QImage chosen = window_program::SettledRegion(
        kPatience, kSettle, [&] { return Grab(area); },
        [&](const QImage& now) { return now != open && now != before; });
    if (chosen.isNull()) return Fail("Down and Return in the " + what + " box chose nothing"), false;
    return true;
  }

  bool ChooseNextTransition() {
    if (!ChooseNextEntry(kTransitionBox, kTransitionArea, "kmo_pictures_window_transitions.png", "transitions")) {
      return false;
    }
    PhotographScreen(Screenshot("kmo_pictures_window_transition.png"), 50, failures_);
    return true;
  }

  // The pan-and-zoom sub-page brought to the front by its tab, and the lower right corner of
  // the end rectangle, which holds the whole frame of the blue picture, dragged a third of the
  // way towards the upper left; false when the sub-page or the picture did not show or the drag
  // changed nothing.
  bool DrawEndRectangle() {
    const QImage sheet = Grab(kPanZoomSheet);
    // A click on the tab of the sub-page in front changes nothing, so it may be repeated.
    const auto shown = [&] {
      kp::ui::qt_host::FakeClick(At(kPanZoomTab));
      return WaitFor(std::chrono::seconds(3), [&] { return Grab(kPanZoomSheet) != sheet; });
    };
    if (!WaitFor(kPatience, shown)) return Fail("a click on the pan-and-zoom tab showed nothing"), false;
    RECT end{};
    const QImage editor = window_program::SettledRegion(
        kPatience, kSettle, [&] { return Grab(kPanZoomEditor); },
        [&](const QImage& now) {
          end = BlueInRightHalf(now);
          return end.right - end.left > 30;
        });
    if (editor.isNull()) return Fail("the pan-and-zoom editor showed no blue end picture"), false;
    PhotographScreen(Screenshot("kmo_pictures_window_panzoom.png"), 50, failures_);
    const RECT place = ScreenRect(kPanZoomEditor);
    const POINT corner{place.left + end.right - 1, place.top + end.bottom - 1};
    const POINT inside{corner.x - (end.right - end.left) / 3, corner.y - (end.bottom - end.top) / 3};
    if (Drag(corner, inside, [&] { return Grab(kPanZoomEditor); }, editor).isNull()) {
      return Fail("dragging the end rectangle's corner changed nothing"), false;
    }
    PhotographScreen(Screenshot("kmo_pictures_window_drawn.png"), 50, failures_);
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

  // The red row chosen and moved by the Move to button's menu (Down and Return) into the second
  // slideshow, which the menu's template made; false when the row, the menu or the move showed
  // nothing.
  bool MoveRedToSecondSlideshow() {
    const QImage before = GrabWindow();
    // Choosing the row again changes nothing, so the click may be repeated.
    const auto chosen = [&] {
      kp::ui::qt_host::FakeClick(At(kSecondRow));
      return WaitFor(std::chrono::seconds(2), [&] { return GrabWindow() != before; });
    };
    if (!WaitFor(kPatience, chosen)) return Fail("a click on the red row changed nothing"), false;
    const QImage withRed = SettledWindow();
    const QImage menu = Grab(kMoveMenu);
    kp::ui::qt_host::FakeClick(At(kMoveButton));
    if (Changed(kMoveMenu, menu).isNull()) return Fail("the Move to button opened no menu"), false;
    PhotographScreen(Screenshot("kmo_pictures_window_move.png"), 50, failures_);
    kp::ui::qt_host::FakeKey(kKeyDown);
    kp::ui::qt_host::FakeKey(kmo_window::kKeyReturn);
    const QImage moved = window_program::SettledRegion(
        kPatience, kSettle, [&] { return GrabWindow(); }, [&](const QImage& now) { return now != withRed; });
    if (moved.isNull()) return Fail("the red picture was not moved"), false;
    PhotographScreen(Screenshot("kmo_pictures_window_moved_away.png"), 50, failures_);
    return true;
  }

  // The saved menu has another template than the first one, the typed title and colours.
  void CheckMenu(const fs::path& project) {
    const std::string chosen = FirstLine(Read(project, "//dstl/@iCurrentMenuTemplate"));
    if (chosen.empty() || chosen == "0") Fail("the menu's template is " + chosen);
    if (const std::string title = Read(project, "//dstl/@cMenuTitle"); title != std::string(kMenuTitle) + "\n") {
      Fail("the menu's title is " + title);
    }
    for (const auto& [attribute, value] :
         {std::pair{"clMenuBGColor", kBackgroundValue}, std::pair{"clMenuSelColor", kHighlightValue}}) {
      const std::string stored = FirstLine(Read(project, std::string("//dstl/@") + attribute));
      if (stored != std::to_string(value)) Fail(std::string("the menu's ") + attribute + " is " + stored);
    }
  }

  // The saved pictures: the dropped green one moved to the top and the blue one in the first
  // slideshow, the red one in the second; the blue one has a transition of its own, the typed
  // title and its drawn custom end rectangle, which keeps its upper left corner.
  void CheckPictures(const fs::path& project, const fs::path& green, const fs::path& red, const fs::path& blue) {
    std::string names;
    for (const char* picture : {"(//slideshow[1]//imagefile)[1]", "(//slideshow[1]//imagefile)[2]",
                                "(//slideshow[2]//imagefile)[1]", "(//slideshow[2]//imagefile)[2]"}) {
      names += FirstLine(Read(project, std::string(picture) + "/@cImageFileName")) + " ";
    }
    if (names != green.string() + " " + blue.string() + " " + red.string() + "  ") {
      Fail("the saved slideshows do not hold green and blue, then red: " + names);
    }
    // The blue picture's attributes.
    const std::string blueRow = "(//slideshow[1]//imagefile)[2]/@";
    const std::string fade = Read(project, "(//slideshow[1]//imagefile)[1]/@eTransition");
    const std::string chosen = Read(project, blueRow + "eTransition");
    if (chosen == fade || Read(project, "(//slideshow[2]//imagefile)[1]/@eTransition") != fade) {
      Fail("the blue picture's transition is " + FirstLine(chosen) + " beside the others' " + FirstLine(fade));
    }
    CheckTitleFamily(Read(project, "//titleparams/@cFaceName"));
    // A key may reach the list before the click has moved the focus, so the default title may
    // keep a beginning.
    const std::string title = Read(project, blueRow + "cImageTitle"), typed = "Harbour at dusk\n";
    const size_t kept = title.size() - std::min(title.size(), typed.size());
    if (!title.ends_with(typed) || std::string("Title").rfind(title.substr(0, kept), 0) != 0) {
      Fail("the blue picture's title is " + title);
    }
    if (const std::string mode = FirstLine(Read(project, blueRow + "ePanAndZoomMode")); mode != "255") {
      Fail("the blue picture's pan-and-zoom mode is " + mode);
    }
    const auto side = [&](const char* name) {
      const std::string text = Read(project, blueRow + "drcCustomPanAndZoomEndRect_" + name);
      return text.empty() ? -1.0 : std::stod(text);
    };
    const bool drawn = side("Left") < 0.01 && side("Top") < 0.01 && side("Right") > 0.5 && side("Right") < 0.85 &&
                       side("Bottom") > 0.5 && side("Bottom") < 0.85;
    if (!drawn) {
      Fail("the blue picture's end rectangle is " + std::to_string(side("Left")) + " " + std::to_string(side("Top")) +
           " " + std::to_string(side("Right")) + " " + std::to_string(side("Bottom")));
    }
  }

  // Next to the finish page and its "Save the VIDEO_TS folder" button (Alt+V): the render window
  // builds the disc, the folder browser's OK (Return in its folder field, Alt+O) copies the
  // VIDEO_TS folder into the home folder, a box says so, and lsdvd reads the copy as a PAL title of
  // the first slideshow's 12 s.
  void BuildDisc() {
    if (Next(SettledWindow()).isNull()) return Fail("Next did not take the wizard to the finish page");
    PhotographScreen(Screenshot("kmo_pictures_window_finish.png"), 50, failures_);
    kp::ui::qt_host::FakeKey('v', kKeyAlt);
    if (!WaitFor(kPatience, [] { return !window_program::WindowWithTitle(kRender).empty(); })) {
      return Fail("Alt+V opened no render window");
    }
    PhotographScreen(Screenshot("kmo_pictures_window_build.png"), 50, failures_);
    if (!CopyVideoFolderHome(Screenshot("kmo_pictures_window_browser.png"))) return;
    const fs::path copy = fs::path(std::getenv("HOME")) / "VIDEO_TS";
    if (!fs::exists(copy / "VIDEO_TS.IFO")) return Fail("the home folder holds no copied VIDEO_TS folder");
    const std::string lsdvd = window_program::CommandOutput({"lsdvd", "-v", "-Ox", copy.parent_path().string()});
    std::smatch length;
    const bool title = std::regex_search(lsdvd, length, std::regex("<length>([0-9.]+)</length>")) &&
                       std::abs(std::stod(length[1]) - 12.0) < 0.5 &&
                       lsdvd.find("<format>PAL</format>") != std::string::npos;
    if (!title) Fail("lsdvd does not read the copy as a PAL title of 12 s: " + lsdvd.substr(0, 600));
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

  RECT ScreenRect(const Area& area) const {
    return RECT{frame_.left + area.left, frame_.bottom - area.upper, frame_.left + area.right,
                frame_.bottom - area.lower};
  }
  QImage Grab(const Area& area) const { return kmo_window::GrabFrame(root_, ScreenRect(area)); }
  // The area once it differs from `before` and has settled; null when it did not.
  QImage Changed(const Area& area, const QImage& before) const {
    return window_program::SettledRegion(
        kPatience, kSettle, [&] { return Grab(area); }, [&](const QImage& now) { return now != before; });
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
  return DiscRun(screenshot).Run();
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "kmo_pictures_window", Run); }
