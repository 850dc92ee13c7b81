// SPDX-License-Identifier: GPL-3.0-or-later
// The print publisher's paper saver run from the main program's browser on a real desktop:
// "klu /b" on a folder of six photos; through the X server a click and Ctrl+A select them,
// Ctrl+P opens the publisher and Alt+S chooses the paper saver. On its page the spacing is set
// and three sizes are added by their fields (Alt+W, Alt+H, Alt+P and Add), two prints each; the automatic placement trims the photos to their prints (Alt+R). Each
// page is photographed on the way, and the finish page exports the sheets to PDF. On pdftoppm's
// unsmoothed rasters of its pages every print stands apart from the others at its printed size,
// turned or not, each size as many times as it was asked for.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "klu/tests/publisher_screen.h"
#include "platform/ui/tests/screenshot_program.h"
#include "tests/support/pdf_pages.h"

namespace {

namespace fs = std::filesystem;
using publisher_screen::Walk;

constexpr int kDpi = 100;
constexpr int kPaper = 235;  // a grey above this is the paper's white (the photos stay below 217)

struct PrintSize {
  double width, height;  // millimetres
  int prints;
  const char* widthText;
  const char* heightText;
};
constexpr PrintSize kSizes[] = {{90, 130, 2, "90", "130"}, {50, 50, 2, "50", "50"}, {35, 45, 2, "35", "45"}};

// The spacing is typed again once the sizes are in: keys sent just after the page came may
// reach it before its fields take them, and typing the same value twice changes nothing.
bool AddSizes(Walk& walk) {
  if (!walk.Type("alt+s", "2")) return false;
  for (const PrintSize& size : kSizes) {
    if (!walk.Type("alt+w", size.widthText) || !walk.Type("alt+h", size.heightText) ||
        !walk.Type("alt+p", std::to_string(size.prints)) ||
        !walk.Press({"alt+a"}, std::string("Add did not take ") + size.widthText + " x " + size.heightText)) {
      return false;
    }
  }
  return walk.Type("alt+s", "2");
}

bool WalkToFinish(Walk& walk) {
  walk.Photograph("paper_saver_photos.png");
  if (!walk.Next("photos page")) return false;
  if (!walk.Press({"alt+s"}, "Alt+S did not choose the paper saver")) return false;
  walk.Photograph("paper_saver_type.png");
  if (!walk.Next("type page")) return false;
  walk.Photograph("paper_saver_format.png");
  if (!walk.Next("page format page")) return false;
  if (!AddSizes(walk)) return false;
  walk.Photograph("paper_saver_sizes.png");
  if (!walk.Next("paper saver page")) return false;
  if (!walk.Press({"alt+r"}, "Alt+R did not choose trimming")) return false;
  walk.Photograph("paper_saver_placing.png");
  if (!walk.Next("automatic placement page")) return false;
  if (!publisher_screen::ThumbnailShown(walk, publisher_screen::kPlacementThumbnail, "image placement page")) return false;
  walk.Photograph("paper_saver_by_hand.png");
  if (!walk.Next("image placement page")) return false;
  walk.Photograph(fs::path(walk.screenshot).filename().string());
  return true;
}

// The boxes of the groups of touching pixels darker than the paper, as width and height.
std::vector<std::pair<int, int>> PrintBoxes(const kelvo::test::GreyPage& page) {
  std::vector<std::pair<int, int>> boxes;
  std::vector<char> seen(page.pixels.size(), 0);
  std::vector<std::pair<int, int>> stack;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (seen[size_t(y) * page.width + x] || page.At(x, y) > kPaper) continue;
      int left = x, right = x, top = y, bottom = y;
      stack.assign(1, {x, y});
      seen[size_t(y) * page.width + x] = 1;
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        left = std::min(left, px), right = std::max(right, px), top = std::min(top, py), bottom = std::max(bottom, py);
        for (const auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int nx = px + dx, ny = py + dy;
          if (nx < 0 || ny < 0 || nx >= page.width || ny >= page.height) continue;
          char& mark = seen[size_t(ny) * page.width + nx];
          if (mark || page.At(nx, ny) > kPaper) continue;
          mark = 1;
          stack.push_back({nx, ny});
        }
      }
      boxes.push_back({right - left + 1, bottom - top + 1});
    }
  }
  return boxes;
}

// Within a pixel of the raster at each edge, and the photo's own overhang: a placed photo is
// drawn at its whole pixels resampled to 150 ppi, up to a fifth of a millimetre over its print.
bool Measures(int pixels, double millimetres) { return std::abs(pixels - millimetres * kDpi / 25.4) <= 2.5; }

void CheckSheets(const fs::path& pdf, Walk& walk) {
  if (!editor_screen::RunTool({"qpdf", "--check", pdf.string()}, walk.root)) walk.Fail("qpdf --check finds the PDF faulty");
  const int pages = std::atoi(kelvo::test::PdfInfoValue(pdf, "Pages").c_str());
  if (pages < 1) return (void)walk.Fail("pdfinfo finds no page in the PDF");
  std::vector<int> found(std::size(kSizes), 0);
  for (int number = 1; number <= pages; ++number) {
    const kelvo::test::GreyPage page = kelvo::test::RasterisePage(pdf, kDpi, number, false);
    if (page.pixels.empty()) return (void)walk.Fail("pdftoppm did not draw page " + std::to_string(number));
    for (const auto& [w, h] : PrintBoxes(page)) {
      const auto size = std::find_if(std::begin(kSizes), std::end(kSizes), [&](const PrintSize& s) {
        return (Measures(w, s.width) && Measures(h, s.height)) || (Measures(w, s.height) && Measures(h, s.width));
      });
      if (size == std::end(kSizes)) {
        walk.Fail("sheet " + std::to_string(number) + " holds a print of " + std::to_string(w) + " x " +
                  std::to_string(h) + " pixels at " + std::to_string(kDpi) + " dpi, of no size asked for");
      } else {
        ++found[size_t(size - std::begin(kSizes))];
      }
    }
  }
  for (size_t i = 0; i < std::size(kSizes); ++i) {
    if (found[i] != kSizes[i].prints) {
      walk.Fail("the sheets hold " + std::to_string(found[i]) + " prints of " + std::to_string(kSizes[i].width) +
                " x " + std::to_string(kSizes[i].height) + " mm, not " + std::to_string(kSizes[i].prints));
    }
  }
}

int Main(const std::string& screenshot) {
  const auto failures = publisher_screen::RunOnPhotos("kelvo-paper-saver", screenshot, [](Walk& walk) {
    const fs::path pdf = walk.root / "out" / "sheets.pdf";
    if (publisher_screen::OpenPublisher(walk) && WalkToFinish(walk) && publisher_screen::ExportAndFinish(walk, pdf)) {
      CheckSheets(pdf, walk);
    }
  });
  return window_program::ReportFailures("browser_paper_saver_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "browser_paper_saver_window", Main); }
