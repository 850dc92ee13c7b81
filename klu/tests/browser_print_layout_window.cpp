// SPDX-License-Identifier: GPL-3.0-or-later
// The print publisher run from the main program's browser on a real desktop: "klu /b" on a
// folder of six photos; through the X server a click and Ctrl+A select them and Ctrl+P opens the
// publisher. Its pages are walked with Next and each photographed: the photos (once the first
// one's thumbnail shows), the publication type (Alt+L: a layout from a template), the template
// page with the two-photo layout and its header, footer and title texts, the automatic placement
// and the placement by hand; the finish page exports the publication to PDF and Finish closes the wizard. qpdf finds the PDF sound,
// pdfinfo counts its three pages of A4, pdfimages lists one image for each photo and pdftotext
// reads the titles and footers the template's fields expand to.
#include <sstream>
#include <string>
#include <vector>

#include "klu/tests/publisher_screen.h"
#include "platform/ui/tests/screenshot_program.h"
#include "tests/support/pdf_pages.h"

namespace {

namespace fs = std::filesystem;
using publisher_screen::Walk;

bool WalkToFinish(Walk& walk) {
  if (!publisher_screen::ThumbnailShown(walk, publisher_screen::kPhotosThumbnail, "photos page")) return false;
  walk.Photograph("print_layout_photos.png");
  if (!walk.Next("photos page")) return false;
  if (!walk.Press({"alt+l"}, "Alt+L did not choose a layout from a template")) return false;
  walk.Photograph("print_layout_type.png");
  if (!walk.Next("type page")) return false;
  walk.Photograph("print_layout_template.png");
  if (!walk.Next("template page")) return false;
  walk.Photograph("print_layout_placing.png");
  if (!walk.Next("automatic placement page")) return false;
  if (!publisher_screen::ThumbnailShown(walk, publisher_screen::kPlacementThumbnail, "image placement page")) return false;
  walk.Photograph("print_layout_by_hand.png");
  if (!walk.Next("image placement page")) return false;
  walk.Photograph(fs::path(walk.screenshot).filename().string());
  return true;
}

// The rows of images pdfimages lists (below its two heading lines).
int ListedImages(const fs::path& pdf) {
  std::istringstream lines(window_program::CommandOutput({"pdfimages", "-list", pdf.string()}));
  std::string line;
  int images = 0;
  for (int row = 0; std::getline(lines, line); ++row) {
    if (row >= 2 && line.find(" image ") != std::string::npos) ++images;
  }
  return images;
}

void CheckPdf(const fs::path& pdf, Walk& walk) {
  if (!editor_screen::RunTool({"qpdf", "--check", pdf.string()}, walk.root)) walk.Fail("qpdf --check finds the PDF faulty");
  // Two photos to a page of A4 (595 x 842 points).
  if (const std::string pages = kelvo::test::PdfInfoValue(pdf, "Pages"); pages != "3") {
    walk.Fail("pdfinfo counts " + pages + " pages, not 3");
  }
  if (kelvo::test::PdfInfoValue(pdf, "Page size").rfind("595", 0) != 0) walk.Fail("the pages are not A4");
  if (const int images = ListedImages(pdf); images != publisher_screen::kPhotoCount) {
    walk.Fail("pdfimages lists " + std::to_string(images) + " images, not one for each photo");
  }
  // pdftotext leaves out the spaces it finds too narrow, so none is compared.
  std::string text = window_program::CommandOutput({"pdftotext", pdf.string(), "-"});
  std::erase(text, ' ');
  for (const std::string expected : {"Photo1", "Photo6", "1/3", "3/3"}) {
    if (text.find(expected) == std::string::npos) walk.Fail("pdftotext does not read \"" + expected + "\": " + text);
  }
}

int Main(const std::string& screenshot) {
  const auto failures = publisher_screen::RunOnPhotos("kelvo-print-layout", screenshot, [](Walk& walk) {
    const fs::path pdf = walk.root / "out" / "layout.pdf";
    if (publisher_screen::OpenPublisher(walk) && WalkToFinish(walk) && publisher_screen::ExportAndFinish(walk, pdf)) {
      CheckPdf(pdf, walk);
    }
  });
  return window_program::ReportFailures("browser_print_layout_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "browser_print_layout_window", Main); }
