// SPDX-License-Identifier: GPL-3.0-or-later
// What the window programs that run the print publisher from the main program's browser share:
// six photos made by ImageMagick, "klu /b" on their folder with user folders of its own, the
// photos selected and the publisher opened (Ctrl+P) and placed, a page left by its Next button
// once the screen has answered, and the finish page's export to PDF through the PDF settings
// and Save As, then Finish, until the wizard has gone.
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
  return screen_area::Stands((root / "settled.png").string(), RECT{0, 0, 1280, 1024}, kPatience,
                             [](const QImage&) { return true; });
}

// What a walk keeps (the scratch folder, the screenshot's path and the failures) and does.
struct Walk : wizard_screen::WizardRun {
  // The screenshot beside the program's own, named `name`.
  void Photograph(const std::string& name) {
    editor_screen::Photograph(editor_screen::Sibling(screenshot, name), failures);
  }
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

// Once the thumbnails show, a click on the first one and Ctrl+A select the photos and Ctrl+P
// opens the publisher, which is put at (90, 60) in 1100 x 880.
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
  if (!Keys({"ctrl+p"}, walk.root) || !WaitFor(kPatience, [&] { return WindowActive(kWizardTitle, walk.root); })) {
    return walk.Fail("Ctrl+P did not open the print publisher");
  }
  RunTool({"xdotool", "getactivewindow", "windowsize", "1100", "880", "windowmove", "90", "60"}, walk.root);
  return (WaitFor(kPatience, [&] { return wizard_screen::ActiveWindowRect().right == 90 + 1100; }) &&
          Settled(walk.root)) ||
         walk.Fail("the publisher did not take its place");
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

// The PDF settings of the user folders below `root` open no reader once the file is written (in
// the store beside the first start's record), so that no other program takes the screen.
inline bool KeepReaderShut(const fs::path& root) {
  return RunQuietly({"sqlite3", (root / "home/.config/kelvo/registry.db").string(),
                     "INSERT INTO keys VALUES (6, 4, 'Dialogs', 'DIALOGS', 0), (7, 6, 'PDFConfig', 'PDFCONFIG', 0);"
                     "INSERT INTO key_values VALUES (7, 'ViewResultInReader', 'VIEWRESULTINREADER', 4, X'00000000');"});
}

// The browser on the photos' folder with user folders of its own below a scratch folder named
// after `stem`, `steps` walked once its window shows (their screenshots beside `screenshot`); the
// failures.
inline std::vector<std::string> RunOnPhotos(const std::string& stem, const std::string& screenshot,
                                            const std::function<void(Walk&)>& steps) {
  const fs::path root = window_program::TakeOwnUserFolders(stem);
  if (root.empty()) return {"no scratch folder"};
  if (!KeepReaderShut(root)) return {"sqlite3 could not write the settings store"};
  if (!MakePhotos(root / "photos")) return {"ImageMagick did not make the photos"};
  fs::create_directories(root / "out");
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", (root / "photos").string()}, kTitle, kPatience,
      [&] { return editor_screen::WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) {
        Walk walk{{root, screenshot, failures}};
        steps(walk);
      },
      stem.c_str());
}

}  // namespace publisher_screen
