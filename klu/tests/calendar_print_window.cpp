// SPDX-License-Identifier: GPL-3.0-or-later
// A calendar printed through the print publisher from the main program's browser on a real
// desktop: "klu /b" on a folder of twelve photos that ImageMagick makes, beside a private print
// server whose PDF queue is the default printer. Through the X server a click and Ctrl+A select
// the photos and the browser's Publish button starts the print publisher. Next walks its pages,
// each photographed: the photos, the page format, the calendar template and date (the year
// typed: 2027, the first month January), the calendar layout, the automatic placement, the
// placement and the finish page, whose print button opens the print dialog, where Return prints.
// The queue's PDF is read by pdfinfo (twelve pages) and qpdf's check; the finish page's PDF
// export by pdftotext (January's, February's and December's titles and first and last weeks
// as ncal shows them) and qpdf.
#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/klu_desktop_session.h"
#include "klu/tests/screen_area.h"
#include "klu/tests/publisher_pdf.h"
#include "klu/tests/publisher_screen.h"
#include "klu/tests/wizard_screen.h"
#include "platform/ui/tests/screenshot_program.h"
#include "tests/support/print_server.h"

namespace {

namespace fs = std::filesystem;
using editor_screen::ClickAnswered;
using editor_screen::KeysEachAnswered;
using editor_screen::Sibling;
using editor_screen::WindowActive;
using publisher_screen::Walk;
using window_program::WaitFor;
using wizard_screen::kPatience;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr int kPhotos = 12;
// The browser's Publish button on the 1280 x 1024 screen.
constexpr POINT kPublishButton{414, 100};

bool MakePhotos(const fs::path& folder) {
  fs::create_directories(folder);
  for (int i = 1; i <= kPhotos; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.jpg", i);
    const std::string seed = std::to_string(i);
    if (window_program::CommandOutput({"convert", "-seed", seed, "-size", "320x240", "plasma:", "-write",
                                       (folder / name).string(), "-format", "ok", "info:"}) != "ok") {
      return false;
    }
  }
  return true;
}

// Once the thumbnails show, a click on the first one and Ctrl+A select the photos and the
// browser's Publish button opens the publisher.
bool OpenFromPublishButton(Walk& walk) {
  const std::string shot = (walk.root / "step.png").string();
  if (!screen_area::Stands(shot, wizard_screen::kCell, kPatience,
                           [](const QImage& cell) { return screen_area::Colours(cell) > 100; })) {
    return walk.Fail("the browser did not show the photos' thumbnails");
  }
  if (!ClickAnswered(wizard_screen::kCellMiddle, 1, walk.root) || !KeysEachAnswered({"ctrl+a"}, walk.root)) {
    return walk.Fail("a click and Ctrl+A did not select the photos");
  }
  if (!ClickAnswered(kPublishButton, 1, walk.root)) return walk.Fail("the browser's Publish button did not answer");
  return publisher_screen::PlacePublisher(walk);
}

// The finish page's Print (Alt+P) and Return on the print dialog, until the queue has written
// its PDF.
bool Print(Walk& walk, const kelvo::test::PrintServer& server) {
  if (!editor_screen::Keys({"alt+p"}, walk.root) ||
      !WaitFor(kPatience, [&] { return WindowActive("Print", walk.root); }) || !publisher_screen::Settled(walk.root)) {
    return walk.Fail("the finish page's Print (Alt+P) opened no print dialog");
  }
  walk.Photograph("calendar_print_dialog.png");
  if (!editor_screen::Keys({"Return"}, walk.root) ||
      !WaitFor(kPatience, [&] { return WindowActive(publisher_screen::kWizardTitle, walk.root); })) {
    return walk.Fail("Return did not print from the print dialog");
  }
  if (!server.WaitUntilIdle() || !WaitFor(kPatience, [&] { return fs::exists(server.OutputPath()); })) {
    return walk.Fail("the queue wrote no PDF: " + server.ErrorLog());
  }
  return publisher_screen::Settled(walk.root) || walk.Fail("the finish page did not settle after printing");
}

bool Succeeds(const std::vector<std::string>& argv) {
  window_program::Child tool(argv);
  return tool.ExitCodeWithin(std::chrono::seconds(120)) == 0;
}

// The printed sheets: sound, one a month, each a page picture of its own (the months differ);
// January's sheet is kept beside the screenshots.
void CheckPrinted(const fs::path& pdf, const fs::path& root, const std::string& screenshot,
                  std::vector<std::string>& failures) {
  if (!Succeeds({"qpdf", "--check", pdf.string()})) failures.push_back("qpdf finds the printed PDF damaged");
  const std::string info = window_program::CommandOutput({"pdfinfo", pdf.string()});
  if (info.find("Pages:           12\n") == std::string::npos) failures.push_back("the printed PDF: " + info);
  const fs::path first = root / "printed-1", second = root / "printed-2";
  if (!Succeeds({"pdftoppm", "-r", "30", "-f", "1", "-l", "1", "-singlefile", "-png", pdf.string(), first.string()}) ||
      !Succeeds({"pdftoppm", "-r", "30", "-f", "2", "-l", "2", "-singlefile", "-png", pdf.string(), second.string()}) ||
      editor_screen::SamePixels(first.string() + ".png", second.string() + ".png", root)) {
    failures.push_back("the printed January and February are not two different sheets");
  }
  std::error_code ignored;
  fs::copy_file(first.string() + ".png", Sibling(screenshot, "calendar_print_sheet.png"),
                fs::copy_options::overwrite_existing, ignored);
}

std::vector<std::string> Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-calendar-print");
  if (root.empty()) return {"no scratch folder"};
  if (!MakePhotos(root / "photos")) return {"ImageMagick did not make the photos"};
  // The PDF settings open the exported file in a reader by default: the desktop's opener runs
  // the stand-in "true" instead of looking for a web browser.
  setenv("BROWSER", "true", 1);
  kelvo::test::PrintServer server(root / "cups");
  if (!server.Running()) return {"the print server did not start"};
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", (root / "photos").string()}, kTitle, kPatience,
      [&] { return editor_screen::WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) {
        Walk walk{{root, screenshot, failures}, "calendar_print"};
        const fs::path exported = root / "out" / "calendar.pdf";
        fs::create_directories(exported.parent_path());
        if (OpenFromPublishButton(walk) && publisher_screen::WalkCalendar<2027>(walk) && Print(walk, server)) {
          CheckPrinted(server.OutputPath(), root, screenshot, failures);
          if (publisher_screen::ExportAndFinish(walk, exported)) publisher_pdf::CheckCalendar<2027>(exported, walk);
        }
      },
      "calendar_print_window");
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("calendar_print_window", Run(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "calendar_print_window", Main); }
