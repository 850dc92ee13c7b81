// SPDX-License-Identifier: GPL-3.0-or-later
// A print publication made from six photos that ImageMagick makes, on a real desktop, through
// the X server: either from the main program's browser ("klu /b" on their folder; a click and
// Ctrl+A select them and Ctrl+P opens the publisher) or through the program's one-shot
// print-publishing start ("klu /publish:<folder>", which runs the publisher alone, its photos
// page listing the folder's photos all ticked), as this program was built. The publication type
// it was built for is walked page by page with Next, each page photographed: a layout from a
// template (the second photo dragged from the placement page's list onto the first frame),
// photos with texts (a two-by-two grid and a typed page header), a calendar (of 2028, a leap
// year) or a paper saver (three sizes, two prints each). The finish page exports the
// publication to PDF and Finish closes the wizard (and ends a one-shot start); qpdf, pdfinfo,
// pdfimages, pdftotext, ncal and pdftoppm's rasters read the PDF back. The one-shot start of a
// layout is also given an output path ending in ".pdf" ("/output:"), so that the placement
// page's Finish saves the publication there as a PDF and ends the program.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/publisher_pdf.h"
#include "klu/tests/publisher_screen.h"
#include "platform/ui/tests/screenshot_program.h"

namespace {

namespace fs = std::filesystem;
using publisher_screen::Walk;
using window_program::WaitFor;

// Each publication type, numbered as the type page offers them: its walk and check, its name
// and the exported file.
struct PublicationWalk {
  publisher_pdf::Publication publication;
  const char* name;
  const char* pdf;
};
constexpr PublicationWalk kWalks[] = {
    {{publisher_screen::WalkLayout, publisher_pdf::CheckLayout}, "print_layout", "layout.pdf"},
    {{publisher_screen::WalkImageText, publisher_pdf::CheckImageText}, "image_text", "texts.pdf"},
    {{publisher_screen::WalkCalendar<2028>, publisher_pdf::CheckCalendar<2028>}, "calendar", "calendar.pdf"},
    {{publisher_screen::WalkPaperSaver, publisher_pdf::CheckSheets}, "paper_saver", "sheets.pdf"},
};
constexpr PublicationWalk kWalk = kWalks[KELVO_PUBLICATION];
constexpr bool kStartMode = KELVO_PUBLISH_START != 0;

// "browser_<type>" or "publish_start_<type>": the stem of the program's screenshots.
const std::string kStem = std::string(kStartMode ? "publish_start_" : "browser_") + kWalk.name;
const std::string kProgram = kStem + "_window";

// The start with an output path: the walk ends with the placement page's Finish, which writes
// the PDF and closes the publisher.
std::vector<std::string> WalkToOutputPath(const std::string& screenshot) {
  constexpr char kOutput[] = "direct.pdf";
  // The session's user folders, its temporary folder among them, go with it: the next session
  // makes its own where this one did.
  const char* temporary = std::getenv("TMPDIR");
  const std::string before = temporary != nullptr ? temporary : "";
  auto failures = publisher_screen::RunOnPhotos(
      "kelvo-" + kStem + "_output", screenshot, kStem + "_output", publisher_screen::Start::kPublishMode,
      [&](Walk& walk) {
        if (!kWalk.publication.walk(walk)) return;
        const auto pdf = walk.root / "out" / kOutput;
        if (!WaitFor(publisher_screen::kPatience, [&] {
              return fs::exists(pdf) && !editor_screen::WindowShown(publisher_screen::kWizardTitle, walk.root);
            })) {
          walk.Fail("Finish with an output path wrote no " + pdf.string());
          return;
        }
        kWalk.publication.check(pdf, walk);
      },
      kOutput);
  if (before.empty()) {
    ::unsetenv("TMPDIR");
  } else {
    ::setenv("TMPDIR", before.c_str(), 1);
  }
  return failures;
}

int Main(const std::string& screenshot) {
  std::vector<std::string> failures;
  if constexpr (kStartMode && KELVO_PUBLICATION == 0) failures = WalkToOutputPath(screenshot);
  const auto start = kStartMode ? publisher_screen::Start::kPublishMode : publisher_screen::Start::kBrowser;
  const auto walked = publisher_screen::RunOnPhotos(
      "kelvo-" + kStem, screenshot, kStem, start,
      [](Walk& walk) { publisher_pdf::WalkExportAndCheck(kWalk.publication, walk.root / "out" / kWalk.pdf, walk); });
  failures.insert(failures.end(), walked.begin(), walked.end());
  return window_program::ReportFailures(kProgram.c_str(), failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, kProgram.c_str(), Main); }
