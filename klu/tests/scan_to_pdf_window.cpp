// SPDX-License-Identifier: GPL-3.0-or-later
// Scanning two pages into one PDF file from the main program on a real desktop: "klu /b" on a
// folder of one photo, with the scanner bridge beside klu and SANE's test device alone in a
// private configuration. The scan command is given a hot key as the keyboard page stores it;
// through the X server a click on the photo and the key open the scan dialog, Alt+P chooses the
// PDF target (photographed over the browser) and Return starts the collection: the first page
// comes, the dialog's Scan button (Alt+S) takes a second one once it is enabled (photographed),
// and a click on Done keeps the document. pdfinfo counts its two pages, its first page's image
// (pdfimages) equals scanimage's page with the same options (AE 0), and the browser shows the
// new file beside the photo (photographed). The program runs with user folders of its own.
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/klu_desktop_session.h"
#include "klu/tests/sane_test_device.h"
#include "klu/tests/screen_area.h"
#include "klu/tests/stored_hot_keys.h"
#include "klu/tests/wizard_screen.h"
#include "platform/ui/tests/screenshot_program.h"

namespace {

namespace fs = std::filesystem;
using editor_screen::ClickAnswered;
using editor_screen::Keys;
using editor_screen::KeysEachAnswered;
using editor_screen::Photograph;
using editor_screen::RunTool;
using editor_screen::Sibling;
using editor_screen::WindowActive;
using editor_screen::WindowShown;
using window_program::WaitFor;
using wizard_screen::kPatience;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kRegistryRoot[] = "Software\\KELVO\\Kelvo Lumiva 13";
constexpr char kScanTitle[] = "Scan";
constexpr char kCollectionTitle[] = "Scanning into a PDF file";
constexpr int kScanCommand = 10011;
constexpr unsigned kVirtualF8 = 0x77;
constexpr char kScanKey[] = "ctrl+shift+F8";
// The browser's second thumbnail cell, where the new file comes after the photo.
constexpr RECT kSecondCell{wizard_screen::kCell.left + 170, wizard_screen::kCell.top, wizard_screen::kCell.right + 170,
                           wizard_screen::kCell.bottom};

// The hot key, and the PDF settings: pages kept without loss (ZIP) and no reader opened after.
bool StoreSettings() {
  KbaInit();
  KbaSetRegRoot(kRegistryRoot);
  KbaSaveRegIntW(L"Dialogs\\AcquireToPDF", L"BMPCompress24b", 1, 0);
  KbaSaveRegBOOLW(L"Dialogs\\AcquireToPDF", L"ViewResultInReader", FALSE, 0);
  const bool stored = window_program::StoreHotkeys({{kScanCommand, kVirtualF8, window_program::kCtrlShiftBrowser}});
  KbaDone();
  return stored;
}

std::vector<fs::path> PdfFilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path());
  }
  return files;
}

// Whether the area shows a button of the dialog's light face with a dark caption: an enabled
// button's caption is dark, a disabled one's grey, and the browser's dark face is no button.
bool EnabledButton(const QImage& area) {
  int dark = 0, light = 0;
  for (int y = 0; y < area.height(); ++y) {
    for (int x = 0; x < area.width(); ++x) {
      const QRgb pixel = area.pixel(x, y);
      dark += qRed(pixel) < 0x50 && qGreen(pixel) < 0x50 && qBlue(pixel) < 0x50 ? 1 : 0;
      light += qRed(pixel) > 0xD0 && qGreen(pixel) > 0xD0 && qBlue(pixel) > 0xD0 ? 1 : 0;
    }
  }
  return dark > 0 && light > area.width() * area.height() / 2;
}

// Parts of the collection dialog, as shares of its window with the title bar: the page count's
// line, the Scan button at the left of the button row and the middle of its Done button.
RECT Share(const RECT& window, double left, double top, double right, double bottom) {
  const int w = window.right - window.left, h = window.bottom - window.top;
  return RECT{window.left + static_cast<int>(w * left), window.top + static_cast<int>(h * top),
              window.left + static_cast<int>(w * right), window.top + static_cast<int>(h * bottom)};
}
RECT CountLine(const RECT& dialog) { return Share(dialog, 0.02, 0.3, 0.98, 0.5); }
RECT ScanButton(const RECT& dialog) { return Share(dialog, 0.03, 0.62, 0.34, 0.9); }
POINT DoneButton(const RECT& dialog) {
  const RECT middle = Share(dialog, 0.54, 0.75, 0.54, 0.75);
  return POINT{middle.left, middle.top};
}

struct Run {
  const fs::path& root;
  const fs::path& folder;
  std::string screenshot;
  std::vector<std::string>& failures;
  QImage emptyCell{};
  std::string Shot() const { return (root / "step.png").string(); }
  bool Fail(const std::string& what) {
    failures.push_back(what);
    return false;
  }
};

// Waits until the collection dialog's Scan button stands enabled: the bridge was ready once
// the first page had been delivered and counted.
bool ScanEnabled(Run& run, const RECT& dialog) {
  return screen_area::Stands(run.Shot(), ScanButton(dialog), kPatience, EnabledButton);
}

bool OpenScanDialog(Run& run) {
  if (!screen_area::Stands(run.Shot(), wizard_screen::kCell, kPatience,
                           [](const QImage& cell) { return screen_area::Colours(cell) > 10; })) {
    return run.Fail("the browser did not show the photo's thumbnail");
  }
  run.emptyCell = screen_area::Now(run.Shot(), kSecondCell);
  if (!ClickAnswered(wizard_screen::kCellMiddle, 1, run.root) || !Keys({kScanKey}, run.root) ||
      !WaitFor(kPatience, [&] { return WindowActive(kScanTitle, run.root); })) {
    return run.Fail("the scan command's key did not open the scan dialog");
  }
  return true;
}

// Alt+P chooses the PDF target, the dialog is photographed and Return starts the collection.
bool ChoosePdf(Run& run) {
  const auto drawn = [](const QImage&) { return true; };
  if (!screen_area::Stands(run.Shot(), wizard_screen::ActiveWindowRect(), kPatience, drawn)) {
    return run.Fail("the scan dialog was never drawn to the end");
  }
  if (!KeysEachAnswered({"alt+p"}, run.root)) return run.Fail("Alt+P did not choose the PDF target");
  Photograph(run.screenshot, run.failures);
  if (!Keys({"Return"}, run.root) || !WaitFor(kPatience, [&] { return WindowActive(kCollectionTitle, run.root); })) {
    return run.Fail("OK did not start the collection into a PDF file");
  }
  return true;
}

// The first page comes by itself; Alt+S, pressed once the Scan button is enabled, asks for the
// second, which changes the page count; a click on Done keeps the document, whichever button
// has the focus.
bool TakeTwoPages(Run& run) {
  const RECT dialog = wizard_screen::ActiveWindowRect();
  if (!ScanEnabled(run, dialog)) return run.Fail("the collection dialog's Scan button stayed disabled");
  const QImage firstCount = screen_area::Now(run.Shot(), CountLine(dialog));
  if (!Keys({"alt+s"}, run.root) || !screen_area::Changes(run.Shot(), CountLine(dialog), firstCount, kPatience)) {
    return run.Fail("Alt+S did not change the page count");
  }
  Photograph(Sibling(run.screenshot, "scan_to_pdf_pages.png"), run.failures);
  const POINT done = DoneButton(dialog);
  if (!RunTool({"xdotool", "mousemove", std::to_string(done.x), std::to_string(done.y), "click", "1"}, run.root) ||
      !WaitFor(kPatience, [&] { return !WindowShown(kCollectionTitle, run.root); })) {
    return run.Fail("Done did not end the collection");
  }
  return true;
}

// The document's pages counted by pdfinfo, its first image pixel-equal to scanimage's page.
void CheckDocument(Run& run) {
  // The document is written once the collection has ended, on a loaded machine some time after
  // its window went: it is read once pdfinfo can read it.
  WaitFor(kPatience, [&] {
    const std::vector<fs::path> found = PdfFilesIn(run.folder);
    return found.size() == 1 && RunTool({"pdfinfo", found[0].string()}, run.root);
  });
  const std::vector<fs::path> documents = PdfFilesIn(run.folder);
  if (documents.size() != 1) return run.failures.push_back("no PDF file was kept in the browser's folder");
  const std::string info = window_program::CommandOutput({"pdfinfo", documents[0].string()});
  if (info.find("\nPages:           2\n") == std::string::npos) {
    run.failures.push_back("the PDF file does not hold two pages: " + info);
  }
  const fs::path reference = run.root / "scanimage.pnm", image = run.root / "page";
  if (!RunTool({"scanimage", "-d", "test:0", "--format=pnm", "-o", reference.string()}, run.root) ||
      !RunTool({"pdfimages", "-png", "-f", "1", "-l", "1", documents[0].string(), image.string()}, run.root)) {
    return run.failures.push_back("scanimage or pdfimages failed");
  }
  if (!editor_screen::SamePixels(run.root / "page-000.png", reference, run.root)) {
    run.failures.push_back("the PDF's first page differs from scanimage's page");
  }
}

std::vector<std::string> Session(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-scan-to-pdf");
  if (root.empty()) return {"no scratch folder"};
  const fs::path folder = root / "scans";
  fs::create_directories(folder);
  if (!RunTool({"convert", "-size", "160x120", "gradient:white-blue", (folder / "IMG_0001.JPG").string()}, root)) {
    return {"ImageMagick did not make the photo"};
  }
  window_program::ConfigureSaneTestDevice(root / "sane");
  if (!StoreSettings()) return {"the scan command's hot key could not be stored"};
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", folder.string()}, kTitle, kPatience,
      [&] { return WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) {
        Run run{root, folder, screenshot, failures};
        if (!OpenScanDialog(run) || !ChoosePdf(run) || !TakeTwoPages(run)) return;
        CheckDocument(run);
        if (!screen_area::Changes(run.Shot(), kSecondCell, run.emptyCell, kPatience)) {
          failures.push_back("the browser did not show the new PDF file");
        }
        Photograph(Sibling(screenshot, "scan_to_pdf_browser.png"), failures);
      },
      "scan_to_pdf_window");
}

int Main(const std::string& screenshot) { return window_program::ReportFailures("scan_to_pdf_window", Session(screenshot)); }

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "scan_to_pdf_window", Main); }
