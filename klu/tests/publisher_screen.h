// SPDX-License-Identifier: GPL-3.0-or-later
// What the window programs that run the print publisher share: six photos made by ImageMagick,
// the publisher reached either from "klu /b" on their folder (the photos selected, Ctrl+P) or
// through the program's print-publishing start on that folder, which runs it alone, with user
// folders of its own and put at (90, 60) in 1100 x 880; the walk of each publication type's
// pages to the finish page, each page left by its Next button once the screen has answered and
// photographed; and the finish page's export to PDF through the PDF settings and Save As, then
// Finish, until the wizard has gone.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/klu_desktop_session.h"
#include "klu/tests/run_quietly.h"
#include "klu/tests/screen_area.h"
#include "klu/tests/wizard_screen.h"

namespace publisher_screen {

namespace fs = std::filesystem;
using editor_screen::Keys;
using editor_screen::RunTool;
using editor_screen::WindowActive;
using wizard_screen::kPatience;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kWizardTitle[] = "Publish";
constexpr int kPhotoCount = 6;

// The photos: plasma pictures of 480 x 360, each from its own seed, their levels kept between
// 10 % and 85 % so that no pixel of a placed photo passes for the white paper.
inline bool MakePhotos(const fs::path& folder) {
  fs::create_directories(folder);
  for (int i = 1; i <= kPhotoCount; ++i) {
    if (!RunQuietly({"convert", "-size", "480x360", "-seed", std::to_string(40 + i), "plasma:fractal", "-blur", "0x2",
                     "+level", "10%,85%", (folder / ("photo" + std::to_string(i) + ".jpg")).string()})) {
      return false;
    }
  }
  return true;
}

// Whether the screen stands: two grabs in a row find it the same.
inline bool Settled(const fs::path& root) {
  return screen_area::Stands((root / "settled.png").string(), screen_area::kWholeScreen, kPatience,
                             [](const QImage&) { return true; });
}

// A point of the window that has the keyboard, from its top left corner, on the screen.
inline POINT OnActive(POINT at) {
  const RECT wizard = wizard_screen::ActiveWindowRect();
  return POINT{wizard.left + at.x, wizard.top + at.y};
}

// What a walk keeps (the scratch folder, the screenshot's path, the failures and the stem of
// its pages' screenshots) and does.
struct Walk : wizard_screen::WizardRun {
  std::string pages;
  // The screenshot beside the program's own, named `name`.
  void Photograph(const std::string& name) {
    editor_screen::Photograph(editor_screen::Sibling(screenshot, name), failures);
  }
  // The screenshot of the page `page` of this walk.
  void PhotographPage(const std::string& page) { Photograph(pages + "_" + page + ".png"); }
  // Next, once the screen has answered it: the next page drawn and standing.
  bool Next(const std::string& page) {
    return editor_screen::Answered([&] { return wizard_screen::ClickNext(root); }, root) ||
           Fail("Next did not leave the " + page);
  }
  // The keys pressed each once the screen has answered the one before.
  bool Press(const std::vector<std::string>& keys, const std::string& what) {
    return editor_screen::KeysEachAnswered(keys, root) || Fail(what);
  }
  // The field reached by its mnemonic takes the text in place of what it held.
  bool Type(const std::string& mnemonic, const std::string& text) {
    return (Keys({mnemonic, "ctrl+a"}, root) && RunTool({"xdotool", "type", "--delay", "20", text}, root) &&
            Settled(root)) ||
           Fail("the field of " + mnemonic + " did not take " + text);
  }
};

// Once the wizard has the keyboard, it is put at (90, 60) in 1100 x 880; it has taken its place
// when its strip of buttons along the lower edge is drawn there (the frame around the page may
// be drawn some time after the page itself).
inline bool PlacePublisher(Walk& walk) {
  if (!WaitFor(kPatience, [&] { return WindowActive(kWizardTitle, walk.root); })) {
    return walk.Fail("the print publisher did not take the keyboard");
  }
  RunTool({"xdotool", "getactivewindow", "windowsize", "1100", "880", "windowmove", "90", "60"}, walk.root);
  constexpr RECT kButtonStrip{90 + 800, 60 + 830, 90 + 1090, 60 + 870};
  return (WaitFor(kPatience, [&] { return wizard_screen::ActiveWindowRect().right == 90 + 1100; }) &&
          screen_area::Drawn((walk.root / "step.png").string(), kButtonStrip, 3, kPatience) && Settled(walk.root)) ||
         walk.Fail("the publisher did not take its place");
}

// Once the thumbnails show, a click on the first one and Ctrl+A select the photos and Ctrl+P
// opens the publisher.
inline bool OpenPublisher(Walk& walk) {
  const std::string shot = (walk.root / "step.png").string();
  if (!screen_area::Stands(shot, wizard_screen::kCell, kPatience,
                           [](const QImage& cell) { return screen_area::Colours(cell) > 100; })) {
    return walk.Fail("the browser did not show the photos' thumbnails");
  }
  if (!editor_screen::ClickAnswered(wizard_screen::kCellMiddle, 1, walk.root) ||
      !editor_screen::KeysEachAnswered({"ctrl+a"}, walk.root)) {
    return walk.Fail("a click and Ctrl+A did not select the photos");
  }
  if (!Keys({"ctrl+p"}, walk.root)) return walk.Fail("xdotool did not press Ctrl+P");
  return PlacePublisher(walk);
}

// The finish page's "Export to PDF" (Alt+D) opens the PDF settings, whose Return goes on to
// Save As, which takes the path; once the file is
// written, Finish (at Next's place) closes the wizard without asking.
inline bool ExportAndFinish(Walk& walk, const fs::path& pdf) {
  if (!Keys({"alt+d"}, walk.root) ||
      !WaitFor(kPatience, [&] { return !WindowActive(kWizardTitle, walk.root) && !WindowActive(kTitle, walk.root); })) {
    return walk.Fail("the finish page's Export to PDF (Alt+D) opened no PDF settings");
  }
  if (!Keys({"Return"}, walk.root) || !WaitFor(kPatience, [&] { return WindowActive("Save As", walk.root); })) {
    return walk.Fail("the PDF settings did not go on to the save dialog");
  }
  if (!RunTool({"xdotool", "type", "--delay", "10", pdf.string()}, walk.root) || !Keys({"Return"}, walk.root)) {
    return walk.Fail("xdotool did not type the PDF's name");
  }
  if (!WaitFor(kPatience, [&] { return fs::exists(pdf) && WindowActive(kWizardTitle, walk.root); })) {
    return walk.Fail("the export wrote no " + pdf.string());
  }
  if (!wizard_screen::ClickNext(walk.root) ||
      !WaitFor(kPatience, [&] { return !editor_screen::WindowShown(kWizardTitle, walk.root); })) {
    return walk.Fail("Finish did not close the publisher");
  }
  return true;
}

// Where the photos page and the image placement page show their first photo's thumbnail, from
// the wizard's top left corner.
constexpr RECT kPhotosThumbnail{50, 160, 130, 210};
constexpr RECT kPlacementThumbnail{30, 100, 100, 150};

// Waits until the page shows the first photo's thumbnail in `cell` (a page's thumbnails load
// after it shows): far more colours than its "Loading preview..." box.
inline bool ThumbnailShown(Walk& walk, const RECT& cell, const std::string& page) {
  const RECT wizard = wizard_screen::ActiveWindowRect();
  const RECT area{wizard.left + cell.left, wizard.top + cell.top, wizard.left + cell.right, wizard.top + cell.bottom};
  return screen_area::Stands((walk.root / "step.png").string(), area, kPatience,
                             [](const QImage& shown) { return screen_area::Colours(shown) > 1000; }) ||
         walk.Fail("the " + page + " showed no thumbnail of the first photo");
}

// The photos page once its first thumbnail shows, then the type page, where `typeKey` chooses
// the publication type; both photographed.
inline bool ChooseType(Walk& walk, const std::string& typeKey) {
  if (!ThumbnailShown(walk, kPhotosThumbnail, "photos page")) return false;
  walk.PhotographPage("photos");
  if (!walk.Next("photos page")) return false;
  if (!walk.Press({typeKey}, typeKey + " did not choose the publication type")) return false;
  walk.PhotographPage("type");
  return walk.Next("type page");
}

// On the placement page (the wizard at its place): the second photo's thumbnail in the list
// and the middles of the first page's two frames of the two-photo template.
constexpr POINT kSecondThumbnail{65, 214};
constexpr POINT kFirstFrame{626, 285};
constexpr RECT kFirstFrameArea{560, 200, 690, 370};

// The second photo dragged from the list onto the first frame, which held the first photo: the
// press on its thumbnail, a move out of it (the drag begins), a move onto the frame and the
// release. The frame shows the photo once the screen has answered.
inline bool DragSecondPhotoOntoFirstFrame(Walk& walk) {
  const RECT wizard = wizard_screen::ActiveWindowRect();
  const RECT frame{wizard.left + kFirstFrameArea.left, wizard.top + kFirstFrameArea.top,
                   wizard.left + kFirstFrameArea.right, wizard.top + kFirstFrameArea.bottom};
  const std::string shot = (walk.root / "step.png").string();
  const QImage before = screen_area::Now(shot, frame);
  return (editor_screen::DragOnScreen(OnActive(kSecondThumbnail), OnActive(kFirstFrame), walk.root) &&
          screen_area::Changes(shot, frame, before, kPatience)) ||
         walk.Fail("the second photo dragged onto the first frame did not show there");
}

// The automatic placement page, then the placement page once it shows the photos (the progress
// window of the placement has gone), with `byHand` done there, and the finish page, its
// photograph the program's own screenshot.
inline bool PlaceAndFinish(Walk& walk, const std::function<bool(Walk&)>& byHand = nullptr) {
  walk.PhotographPage("placing");
  if (!walk.Next("automatic placement page")) return false;
  if (!WaitFor(kPatience, [&] { return WindowActive(kWizardTitle, walk.root); })) {
    return walk.Fail("the automatic placement did not end on the placement page");
  }
  if (!ThumbnailShown(walk, kPlacementThumbnail, "image placement page")) return false;
  if (byHand && !byHand(walk)) return false;
  walk.PhotographPage("by_hand");
  if (!walk.Next("image placement page")) return false;
  walk.Photograph(fs::path(walk.screenshot).filename().string());
  return true;
}

// A layout from a template (Alt+L): the template page's first template, two photos a page with
// its header, footer and title texts; the second photo dragged onto the first frame by hand.
inline bool WalkLayout(Walk& walk) {
  if (!ChooseType(walk, "alt+l")) return false;
  walk.PhotographPage("template");
  return walk.Next("template page") && PlaceAndFinish(walk, DragSecondPhotoOntoFirstFrame);
}

// The text typed into the page header of the photos with texts.
constexpr char kTypedHeader[] = "Kelvo walk header";
// The page header's text button on the photos-with-texts page, from the wizard's corner, and
// the text dialog's OK from the dialog's.
constexpr POINT kHeaderTextButton{215, 199};
constexpr POINT kTextDialogOk{324, 347};

// Photos with texts (Alt+P): two columns (Alt+C) and two rows (Alt+R), the page header switched
// on (Alt+H) and its text dialog's text replaced by the typed header.
inline bool WalkImageText(Walk& walk) {
  if (!ChooseType(walk, "alt+p")) return false;
  walk.PhotographPage("format");
  if (!walk.Next("page format page")) return false;
  if (!walk.Type("alt+c", "2") || !walk.Type("alt+r", "2") ||
      !walk.Press({"alt+h"}, "Alt+H did not switch the page header on")) {
    return false;
  }
  walk.PhotographPage("grid");
  if (!editor_screen::ClickAnswered(OnActive(kHeaderTextButton), 1, walk.root) ||
      !WaitFor(kPatience, [&] { return WindowActive("Text", walk.root); }) || !Settled(walk.root)) {
    return walk.Fail("the page header's text button opened no text dialog");
  }
  if (!RunTool({"xdotool", "type", "--delay", "20", kTypedHeader}, walk.root) || !Settled(walk.root)) {
    return walk.Fail("the text dialog did not take the header");
  }
  walk.PhotographPage("header_text");
  if (!editor_screen::ClickAnswered(OnActive(kTextDialogOk), 1, walk.root) ||
      !WaitFor(kPatience, [&] { return WindowActive(kWizardTitle, walk.root); }) || !Settled(walk.root)) {
    return walk.Fail("the text dialog's OK did not go back to the page");
  }
  walk.PhotographPage("texts");
  return walk.Next("photos with texts page") && PlaceAndFinish(walk);
}

// A calendar (Alt+C): the year typed (Alt+Y) and January chosen as the first month (Alt+M,
// Home) on the date page, then the layout page.
template <int Year>
inline bool WalkCalendar(Walk& walk) {
  if (!ChooseType(walk, "alt+c")) return false;
  walk.PhotographPage("format");
  if (!walk.Next("page format page")) return false;
  if (!walk.Type("alt+y", std::to_string(Year)) || !walk.Press({"Tab"}, "Tab did not leave the year")) return false;
  if (!Keys({"alt+m"}, walk.root) || !Keys({"Home"}, walk.root) || !Settled(walk.root)) {
    return walk.Fail("the first month could not be chosen");
  }
  walk.PhotographPage("date");
  if (!walk.Next("date page")) return false;
  walk.PhotographPage("layout");
  return walk.Next("layout page") && PlaceAndFinish(walk);
}

// The paper saver's sizes: width, height and number of prints, as typed.
struct PrintSize {
  double width, height;  // millimetres
  int prints;
  const char* widthText;
  const char* heightText;
};
constexpr PrintSize kPrintSizes[] = {{90, 130, 2, "90", "130"}, {50, 50, 2, "50", "50"}, {35, 45, 2, "35", "45"}};

// The spacing is typed again once the sizes are in: keys sent just after the page came may
// reach it before its fields take them, and typing the same value twice changes nothing.
inline bool AddPrintSizes(Walk& walk) {
  if (!walk.Type("alt+s", "2")) return false;
  for (const PrintSize& size : kPrintSizes) {
    if (!walk.Type("alt+w", size.widthText) || !walk.Type("alt+h", size.heightText) ||
        !walk.Type("alt+p", std::to_string(size.prints)) ||
        !walk.Press({"alt+a"}, std::string("Add did not take ") + size.widthText + " x " + size.heightText)) {
      return false;
    }
  }
  return walk.Type("alt+s", "2");
}

// The paper saver (Alt+S): the spacing and three sizes of two prints each added by their fields
// (Alt+W, Alt+H, Alt+P and Add); the automatic placement trims the photos to their prints (Alt+R).
inline bool WalkPaperSaver(Walk& walk) {
  if (!ChooseType(walk, "alt+s")) return false;
  walk.PhotographPage("format");
  if (!walk.Next("page format page") || !AddPrintSizes(walk)) return false;
  walk.PhotographPage("sizes");
  if (!walk.Next("paper saver page")) return false;
  return walk.Press({"alt+r"}, "Alt+R did not choose trimming") && PlaceAndFinish(walk);
}

// The PDF settings of the user folders below `root` open no reader once the file is written (in
// the store beside the first start's record), so that no other program takes the screen.
inline bool KeepReaderShut(const fs::path& root) {
  return RunQuietly({"sqlite3", (root / "home/.config/kelvo/registry.db").string(),
                     "INSERT INTO keys VALUES (6, 4, 'Dialogs', 'DIALOGS', 0), (7, 6, 'PDFConfig', 'PDFCONFIG', 0);"
                     "INSERT INTO key_values VALUES (7, 'ViewResultInReader', 'VIEWRESULTINREADER', 4, X'00000000');"});
}

// How the walk reaches the publisher: from the browser, or through the program's one-shot
// print-publishing start.
enum class Start { kBrowser, kPublishMode };

// The program on the photos' folder with user folders of its own below a scratch folder named
// after `stem`, the publisher reached as `start` says and put at its place, then `steps` walked
// (the pages' screenshots beside `screenshot`, named after `pages`); the failures. A one-shot
// start given an `output` name is started with the output path of that name in "out".
inline std::vector<std::string> RunOnPhotos(const std::string& stem, const std::string& screenshot,
                                            const std::string& pages, Start start,
                                            const std::function<void(Walk&)>& steps,
                                            const std::string& output = "") {
  const fs::path root = window_program::TakeOwnUserFolders(stem);
  if (root.empty()) return {"no scratch folder"};
  if (!KeepReaderShut(root)) return {"sqlite3 could not write the settings store"};
  const fs::path photos = root / "photos";
  if (!MakePhotos(photos)) return {"ImageMagick did not make the photos"};
  fs::create_directories(root / "out");
  const bool browser = start == Start::kBrowser;
  std::vector<std::string> arguments =
      browser ? std::vector<std::string>{"/b", photos.string()} : std::vector<std::string>{"/publish:" + photos.string()};
  if (!browser && !output.empty()) arguments.push_back("/output:" + (root / "out" / output).string());
  const std::string shownTitle = browser ? kTitle : kWizardTitle;
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", arguments, shownTitle, kPatience,
      [&] { return editor_screen::WindowShown(shownTitle, root); },
      [&](std::vector<std::string>& failures) {
        Walk walk{{root, screenshot, failures}, pages};
        if (browser ? OpenPublisher(walk) : PlacePublisher(walk)) steps(walk);
      },
      stem.c_str());
}

}  // namespace publisher_screen
