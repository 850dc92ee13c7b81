// SPDX-License-Identifier: GPL-3.0-or-later
// What the window programs that run the print publisher read back from the PDF that each
// publication type's walk exported (publisher_screen.h), through tools no one here wrote: qpdf's
// check, pdfinfo's pages and size, pdfimages' list of images, pdftotext's words against the
// texts the walk typed and the fields expand to (and a calendar's first weeks against ncal), and
// the groups of photo pixels on pdftoppm's rasters of its pages.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "klu/tests/publisher_screen.h"
#include "tests/support/pdf_pages.h"

namespace publisher_pdf {

namespace fs = std::filesystem;
using publisher_screen::Walk;

// A grey above this is the paper's white (the photos stay below 217).
constexpr int kPaper = 235;

inline void CheckSound(const fs::path& pdf, Walk& walk) {
  if (!editor_screen::RunTool({"qpdf", "--check", pdf.string()}, walk.root)) walk.Fail("qpdf --check finds the PDF faulty");
}

inline std::string Pages(const fs::path& pdf) { return kelvo::test::PdfInfoValue(pdf, "Pages"); }

// The rows of images pdfimages lists (below its two heading lines).
inline int ListedImages(const fs::path& pdf) {
  std::istringstream lines(window_program::CommandOutput({"pdfimages", "-list", pdf.string()}));
  std::string line;
  int images = 0;
  for (int row = 0; std::getline(lines, line); ++row) {
    if (row >= 2 && line.find(" image ") != std::string::npos) ++images;
  }
  return images;
}

// pdftotext's words of the pages `first` to `last` (all without them) with every space left out:
// it leaves out the spaces it finds too narrow, so none is compared.
inline std::string Words(const fs::path& pdf, int first = 0, int last = 0) {
  std::vector<std::string> argv{"pdftotext"};
  if (first > 0) argv.insert(argv.end(), {"-f", std::to_string(first), "-l", std::to_string(last)});
  argv.insert(argv.end(), {pdf.string(), "-"});
  std::string text = window_program::CommandOutput(argv);
  std::erase(text, ' ');
  return text;
}

inline void CheckWords(const std::string& words, const std::vector<std::string>& expected, const std::string& where,
                       Walk& walk) {
  for (const std::string& word : expected) {
    if (words.find(word) == std::string::npos) walk.Fail("pdftotext does not read \"" + word + "\" " + where + ": " + words);
  }
}

// The boxes of the groups of touching pixels darker than the paper.
inline std::vector<RECT> DarkGroups(const kelvo::test::GreyPage& page) {
  std::vector<RECT> boxes;
  std::vector<char> seen(page.pixels.size(), 0);
  std::vector<std::pair<int, int>> stack;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (seen[size_t(y) * page.width + x] || page.At(x, y) > kPaper) continue;
      RECT box{x, y, x, y};
      stack.assign(1, {x, y});
      seen[size_t(y) * page.width + x] = 1;
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        box = RECT{std::min<LONG>(box.left, px), std::min<LONG>(box.top, py), std::max<LONG>(box.right, px),
                   std::max<LONG>(box.bottom, py)};
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int nx = px + dx, ny = py + dy;
          if (nx < 0 || ny < 0 || nx >= page.width || ny >= page.height) continue;
          char& mark = seen[size_t(ny) * page.width + nx];
          if (mark || page.At(nx, ny) > kPaper) continue;
          mark = 1;
          stack.push_back({nx, ny});
        }
      }
      boxes.push_back(RECT{box.left, box.top, box.right + 1, box.bottom + 1});
    }
  }
  return boxes;
}

// The mean difference of the grey levels of two boxes of the page, over the part of their size
// both share, from their top left corners.
inline double MeanDifference(const kelvo::test::GreyPage& page, const RECT& a, const RECT& b) {
  const int w = std::min(a.right - a.left, b.right - b.left), h = std::min(a.bottom - a.top, b.bottom - b.top);
  double sum = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) sum += std::abs(page.At(a.left + x, a.top + y) - page.At(b.left + x, b.top + y));
  }
  return w > 0 && h > 0 ? sum / (double(w) * h) : 1e9;
}

// The layout from a template: two photos to a page of A4 (595 x 842 points), one image for each
// filled frame, the titles and footers its fields expand to; and on the first page the first
// frame shows the photo dragged onto it, the second one's: the two largest groups of photo
// pixels are the same picture within the rasteriser's rounding, where two of the photos differ
// by tens of levels.
inline void CheckLayout(const fs::path& pdf, Walk& walk) {
  CheckSound(pdf, walk);
  if (const std::string pages = Pages(pdf); pages != "3") walk.Fail("pdfinfo counts " + pages + " pages, not 3");
  if (kelvo::test::PdfInfoValue(pdf, "Page size").rfind("595", 0) != 0) walk.Fail("the pages are not A4");
  if (const int images = ListedImages(pdf); images != publisher_screen::kPhotoCount) {
    walk.Fail("pdfimages lists " + std::to_string(images) + " images, not one for each frame");
  }
  CheckWords(Words(pdf), {"Photo1", "Photo6", "1/3", "3/3"}, "in the layout", walk);
  const kelvo::test::GreyPage first = kelvo::test::RasterisePage(pdf, 50, 1, false);
  std::vector<RECT> groups = DarkGroups(first);
  const auto area = [](const RECT& r) { return (r.right - r.left) * (r.bottom - r.top); };
  std::sort(groups.begin(), groups.end(), [&](const RECT& a, const RECT& b) { return area(a) > area(b); });
  if (groups.size() < 2) return (void)walk.Fail("pdftoppm's first page shows no two photos");
  std::sort(groups.begin(), groups.begin() + 2, [](const RECT& a, const RECT& b) { return a.top < b.top; });
  constexpr double kRounding = 4;
  if (const double difference = MeanDifference(first, groups[0], groups[1]); difference > kRounding) {
    walk.Fail("the first frame does not show the second photo dragged onto it: it differs from the second frame by " +
              std::to_string(difference) + " grey levels");
  }
}

// The photos with texts: two pages of a two-by-two grid, one image for each photo, the typed
// page header on both pages and each photo's description, its file name.
inline void CheckImageText(const fs::path& pdf, Walk& walk) {
  CheckSound(pdf, walk);
  if (const std::string pages = Pages(pdf); pages != "2") walk.Fail("pdfinfo counts " + pages + " pages, not 2");
  if (const int images = ListedImages(pdf); images != publisher_screen::kPhotoCount) {
    walk.Fail("pdfimages lists " + std::to_string(images) + " images, not one for each filled frame");
  }
  std::string header = publisher_screen::kTypedHeader;
  std::erase(header, ' ');
  CheckWords(Words(pdf, 1, 1), {header, "photo1.jpg", "photo4.jpg"}, "on page 1", walk);
  CheckWords(Words(pdf, 2, 2), {header, "photo5.jpg", "photo6.jpg"}, "on page 2", walk);
}

// What ncal shows of a week of a month of the year (weeks from Monday): the days of its first
// week or of its last one, as text with single spaces.
inline std::string NcalWeek(int year, int month, bool last) {
  std::istringstream shown(window_program::CommandOutput(
      {"ncal", "-b", "-h", "-M", std::to_string(month), std::to_string(year)}));
  std::vector<std::string> weeks;
  int row = 0;
  for (std::string line; std::getline(shown, line); ++row) {
    std::istringstream words(line);
    std::string week;
    for (std::string day; words >> day;) week += (week.empty() ? "" : " ") + day;
    if (row >= 2 && !week.empty()) weeks.push_back(week);
  }
  if (weeks.empty()) return {};
  return last ? weeks.back() : weeks.front();
}

// The calendar of `Year`, a month a page from January on: January's, February's and the last
// page's month's first and last weeks as ncal shows them (weeks from Monday, the publisher's
// default; a leap year's February ends on the 29th), each on a row of its page, under the
// month's English name.
template <int Year>
inline void CheckCalendar(const fs::path& pdf, Walk& walk) {
  static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  CheckSound(pdf, walk);
  const int pages = std::atoi(Pages(pdf).c_str());
  if (pages < 2 || pages > 12) return (void)walk.Fail("pdfinfo counts " + Pages(pdf) + " months");
  for (const int month : {1, 2, pages}) {
    const std::string page = std::to_string(month);
    const std::string text =
        window_program::CommandOutput({"pdftotext", "-layout", "-f", page, "-l", page, pdf.string(), "-"});
    std::string squeezed;
    for (char c : text) {
      if (c == ' ' && (squeezed.empty() || squeezed.back() == ' ' || squeezed.back() == '\n')) continue;
      squeezed += c;
    }
    for (const bool last : {false, true}) {
      const std::string week = NcalWeek(Year, month, last);
      if (week.empty() || squeezed.find("\n" + week + "\n") == std::string::npos) {
        walk.Fail("month " + page + " of " + std::to_string(Year) + " lacks its week " + week + " in:\n" + squeezed);
      }
    }
    const char* title = kMonths[month - 1];
    if (squeezed.find(title) == std::string::npos) walk.Fail("month " + page + " is not titled " + title);
  }
}

constexpr int kSheetDpi = 100;

// Within a pixel of the raster at each edge, and the photo's own overhang: a placed photo is
// drawn at its whole pixels resampled to 150 ppi, up to a fifth of a millimetre over its print.
inline bool Measures(int pixels, double millimetres) { return std::abs(pixels - millimetres * kSheetDpi / 25.4) <= 2.5; }

// The paper saver's sheets: on pdftoppm's unsmoothed rasters of its pages every print stands
// apart from the others at its printed size, turned or not, each size as many times as it was
// asked for.
inline void CheckSheets(const fs::path& pdf, Walk& walk) {
  using publisher_screen::kPrintSizes;
  using publisher_screen::PrintSize;
  CheckSound(pdf, walk);
  const int pages = std::atoi(Pages(pdf).c_str());
  if (pages < 1) return (void)walk.Fail("pdfinfo finds no page in the PDF");
  std::vector<int> found(std::size(kPrintSizes), 0);
  for (int number = 1; number <= pages; ++number) {
    const kelvo::test::GreyPage page = kelvo::test::RasterisePage(pdf, kSheetDpi, number, false);
    if (page.pixels.empty()) return (void)walk.Fail("pdftoppm did not draw page " + std::to_string(number));
    for (const RECT& box : DarkGroups(page)) {
      const int w = box.right - box.left, h = box.bottom - box.top;
      const auto size = std::find_if(std::begin(kPrintSizes), std::end(kPrintSizes), [&](const PrintSize& s) {
        return (Measures(w, s.width) && Measures(h, s.height)) || (Measures(w, s.height) && Measures(h, s.width));
      });
      if (size == std::end(kPrintSizes)) {
        walk.Fail("sheet " + std::to_string(number) + " holds a print of " + std::to_string(w) + " x " +
                  std::to_string(h) + " pixels at " + std::to_string(kSheetDpi) + " dpi, of no size asked for");
      } else {
        ++found[size_t(size - std::begin(kPrintSizes))];
      }
    }
  }
  for (size_t i = 0; i < std::size(kPrintSizes); ++i) {
    if (found[i] != kPrintSizes[i].prints) {
      walk.Fail("the sheets hold " + std::to_string(found[i]) + " prints of " + std::to_string(kPrintSizes[i].width) +
                " x " + std::to_string(kPrintSizes[i].height) + " mm, not " + std::to_string(kPrintSizes[i].prints));
    }
  }
}

// A publication type's walk and the check of its PDF.
struct Publication {
  bool (*walk)(Walk&);
  void (*check)(const fs::path&, Walk&);
};

// The walk to the finish page, the export to `pdf` and its check, each once the step before it
// went through.
inline void WalkExportAndCheck(const Publication& publication, const fs::path& pdf, Walk& walk) {
  if (publication.walk(walk) && publisher_screen::ExportAndFinish(walk, pdf)) publication.check(pdf, walk);
}

}  // namespace publisher_pdf
