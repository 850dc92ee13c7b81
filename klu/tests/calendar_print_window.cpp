// SPDX-License-Identifier: GPL-3.0-or-later
// A calendar printed through the print publisher from the main program's browser on a real
// desktop: "klu /b" on a folder of twelve photos that ImageMagick makes, beside a private print
// server whose PDF queue is the default printer. Through the X server a click and Ctrl+A select
// the photos, the View menu (Alt+V, T) opens the Tasks panel, whose publishing task for
// calendars starts the print publisher. Next walks its pages, each photographed: the photos, the
// page format, the calendar template and date (the year typed: 2027, the first month January),
// the calendar layout, the automatic placement, the placement and the finish page, whose print
// button opens the print dialog, where Return prints. The queue's PDF is read by pdfinfo (twelve
// pages), pdftotext (January's and December's titles and days as ncal shows them) and qpdf's check.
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
#include "klu/tests/wizard_screen.h"
#include "platform/ui/tests/screenshot_program.h"
#include "tests/support/print_server.h"

namespace {

namespace fs = std::filesystem;
using editor_screen::ClickAnswered;
using editor_screen::KeysEachAnswered;
using editor_screen::Photograph;
using editor_screen::RunTool;
using editor_screen::Sibling;
using editor_screen::WindowActive;
using window_program::WaitFor;
using wizard_screen::kPatience;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kWizardTitle[] = "Publish";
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

struct Session : wizard_screen::WizardRun {
  std::string Shot(const char* name) const { return Sibling(screenshot, name); }
  // The window that has the keyboard has drawn itself and stands still.
  bool Settled() const {
    const RECT active = wizard_screen::ActiveWindowRect();
    return screen_area::Stands((root / "step.png").string(), active, kPatience, [](const QImage&) { return true; });
  }
  // Next, once the wizard has taken it: the page's photograph changes and stands again.
  bool NextAnswered(const char* page) {
    if (!editor_screen::Answered([&] { return Next(); }, root) || !Settled()) {
      return Fail(std::string("Next did not leave the ") + page);
    }
    return true;
  }
  bool OpenPublisher() {
    const std::string shot = (root / "step.png").string();
    if (!screen_area::Stands(shot, wizard_screen::kCell, kPatience,
                             [](const QImage& cell) { return screen_area::Colours(cell) > 100; })) {
      return Fail("the browser did not show the photos' thumbnails");
    }
    if (!ClickAnswered(wizard_screen::kCellMiddle, 1, root) || !KeysEachAnswered({"ctrl+a"}, root)) {
      return Fail("a click and Ctrl+A did not select the photos");
    }
    if (!ClickAnswered(kPublishButton, 1, root) || !WaitFor(kPatience, [&] { return WindowActive(kWizardTitle, root); })) {
      return Fail("the browser's Publish button did not open the print publisher");
    }
    RunTool({"xdotool", "getactivewindow", "windowsize", "1000", "720", "windowmove", "120", "100"}, root);
    const auto resized = [] {
      const RECT wizard = wizard_screen::ActiveWindowRect();
      return wizard.right - wizard.left >= 1000;
    };
    if (!WaitFor(kPatience, resized) || !Settled()) {
      return Fail("the print publisher did not take its new size");
    }
    Photograph(Shot("calendar_print_photos.png"), failures);
    return true;
  }
  // The calendar type (Alt+C), the page format, then the date page with 2027 typed into the
  // year (Alt+Y) and January chosen as the first month (Alt+M, Home).
  bool ChooseCalendar() {
    if (!NextAnswered("photos page")) return false;
    if (!KeysEachAnswered({"alt+c"}, root)) return Fail("Alt+C did not choose the calendar");
    Photograph(Shot("calendar_print_type.png"), failures);
    if (!NextAnswered("type page")) return false;
    Photograph(Shot("calendar_print_format.png"), failures);
    if (!NextAnswered("page format page")) return false;
    if (!KeysEachAnswered({"alt+y"}, root) || !editor_screen::Keys({"ctrl+a"}, root) ||
        !RunTool({"xdotool", "type", "--delay", "50", "2027"}, root) || !KeysEachAnswered({"Tab"}, root)) {
      return Fail("the year could not be typed");
    }
    if (!editor_screen::Keys({"alt+m"}, root) || !editor_screen::Keys({"Home"}, root)) {
      return Fail("the first month could not be chosen");
    }
    if (!Settled()) return Fail("the date page did not settle");
    Photograph(Shot("calendar_print_date.png"), failures);
    return true;
  }
  // The layout page, the automatic placement (which places the twelve photos on Next), the
  // placement page and the finish page, each photographed; then Print (Alt+P) and Return on the
  // print dialog.
  bool PlaceAndPrint(const kelvo::test::PrintServer& server) {
    if (!NextAnswered("date page")) return false;
    Photograph(Shot("calendar_print_layout.png"), failures);
    if (!NextAnswered("layout page")) return false;
    Photograph(Shot("calendar_print_autoplace.png"), failures);
    if (!NextAnswered("automatic placement page")) return false;
    // The progress window counts the photos into the frames; the placement page follows it.
    if (!WaitFor(kPatience, [&] { return WindowActive(kWizardTitle, root); }) || !Settled()) {
      return Fail("the automatic placement did not end on the placement page");
    }
    Photograph(Shot("calendar_print_place.png"), failures);
    if (!NextAnswered("placement page")) return false;
    Photograph(screenshot, failures);
    if (!editor_screen::Keys({"alt+p"}, root) || !WaitFor(kPatience, [&] { return WindowActive("Print", root); }) ||
        !Settled()) {
      return Fail("the finish page's Print (Alt+P) opened no print dialog");
    }
    Photograph(Shot("calendar_print_dialog.png"), failures);
    if (!editor_screen::Keys({"Return"}, root) || !WaitFor(kPatience, [&] { return WindowActive(kWizardTitle, root); })) {
      return Fail("Return did not print from the print dialog");
    }
    if (!server.WaitUntilIdle() || !WaitFor(kPatience, [&] { return fs::exists(server.OutputPath()); })) {
      return Fail("the queue wrote no PDF: " + server.ErrorLog());
    }
    return true;
  }
  // Export to PDF (Alt+D): Return takes the PDF settings, the path is typed into Save As; then
  // Return on the finish page ends the wizard.
  bool ExportAndFinish(const fs::path& pdf) {
    if (!editor_screen::Keys({"alt+d"}, root) || !WaitFor(kPatience, [&] { return WindowActive("PDF Settings", root); })) {
      return Fail("the finish page's Export to PDF (Alt+D) opened no PDF settings");
    }
    if (!editor_screen::Keys({"Return"}, root) ||
        !WaitFor(kPatience, [&] { return WindowActive("Save As", root); })) {
      return Fail("the finish page's Export to PDF (Alt+D) did not ask where to save");
    }
    if (!Settled()) return Fail("Save As did not settle");
    if (!editor_screen::Keys({"ctrl+a"}, root) || !RunTool({"xdotool", "type", "--delay", "10", pdf.string()}, root) ||
        !editor_screen::Keys({"Return"}, root) ||
        !WaitFor(kPatience, [&] { return fs::exists(pdf) && WindowActive(kWizardTitle, root); })) {
      return Fail("the publication was not exported to " + pdf.string());
    }
    if (!Settled()) return Fail("the finish page did not settle after the export");
    if (!editor_screen::Keys({"Return"}, root) ||
        !WaitFor(kPatience, [&] { return !editor_screen::WindowShown(kWizardTitle, root); })) {
      return Fail("Finish did not end the print publisher");
    }
    return true;
  }
};

// What ncal shows of a month's first week: its days, as text with single spaces.
std::string NcalFirstWeek(int month) {
  const std::string shown = window_program::CommandOutput({"ncal", "-b", "-h", "-M", std::to_string(month), "2027"});
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = shown.find('\n', at)) != std::string::npos; at = end + 1) lines.push_back(shown.substr(at, end - at));
  if (lines.size() < 3) return {};
  std::string week, word;
  for (char c : lines[2] + " ") {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      week += (week.empty() ? "" : " ") + word;
      word.clear();
    }
  }
  return week;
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

// The exported calendar: each month's first week as ncal shows it (weeks from Monday, the
// publisher's default), on a row of its page, under the month's English name.
void CheckExported(const fs::path& pdf, std::vector<std::string>& failures) {
  if (!Succeeds({"qpdf", "--check", pdf.string()})) failures.push_back("qpdf finds the exported PDF damaged");
  const struct {
    int month;
    const char* title;
  } months[] = {{1, "January"}, {12, "December"}};
  for (const auto& [month, title] : months) {
    const std::string page = std::to_string(month);
    const std::string text =
        window_program::CommandOutput({"pdftotext", "-layout", "-f", page, "-l", page, pdf.string(), "-"});
    std::string squeezed;
    for (char c : text) {
      if (c == ' ' && (squeezed.empty() || squeezed.back() == ' ' || squeezed.back() == '\n')) continue;
      squeezed += c;
    }
    const std::string week = NcalFirstWeek(month);
    if (week.empty() || squeezed.find("\n" + week + "\n") == std::string::npos) {
      failures.push_back("month " + page + " lacks its first week " + week + " in:\n" + squeezed);
    }
    if (squeezed.find(title) == std::string::npos) failures.push_back("month " + page + " is not titled " + title);
  }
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
        Session session{{root, screenshot, failures}};
        const fs::path exported = root / "out" / "calendar.pdf";
        fs::create_directories(exported.parent_path());
        if (session.OpenPublisher() && session.ChooseCalendar() && session.PlaceAndPrint(server)) {
          CheckPrinted(server.OutputPath(), root, screenshot, failures);
          if (session.ExportAndFinish(exported)) CheckExported(exported, failures);
        }
      },
      "calendar_print_window");
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("calendar_print_window", Run(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "calendar_print_window", Main); }
