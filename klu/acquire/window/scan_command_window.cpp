// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's scan command on a real X server with the scanner bridge beside the program and
// SANE's test device alone in a private configuration. A click on the frame's button runs the
// command: the scan dialog lists the device's two sources, the files target is clicked, the
// dialog is photographed and OK scans a page into the folder, equal to scanimage's page (AE 0);
// the bridge then ends. A second run chooses the PDF target: the acquisition dialog collects
// the first page, its scan button a second one, it is photographed and OK keeps a PDF of two
// pages (pdfinfo). Exits 0 only when every check passes.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_format_ids.h"
#include "kba/registry.h"
#include "klu/acquire/acquire_twain_to_pdf_dialog.h"
#include "klu/acquire/scan_command.h"
#include "klu/acquire/scanner_dialogs.h"
#include "klu/tests/sane_test_device.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/twain_helper.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/ipc.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr UINT kScanId = 401;

// The main frame's part of a scan: it runs the command and takes the bridge's pages.
class ScanFrame : public ScriptedFrame {
 public:
  ScanFrame(std::string screenshot, fs::path folder) : ScriptedFrame(std::move(screenshot)), folder_(std::move(folder)) {}
  CButton scan;
  CTwainHelper bridge;
  ScanDestination destination;
  bool running = false;
  int runs = 0;

  HWND Dialog(int item) const { return window_program::OpenMessageBox(m_hWnd, item); }
  HWND Item(int dialogItem, int id) const { return ::GetDlgItem(Dialog(dialogItem), id); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && LOWORD(wParam) == kScanId && HIWORD(wParam) == BN_CLICKED && !running) {
      running = true;
      RunScanCommand(this, folder_.wstring().c_str(), m_hWnd, bridge, destination);
      running = false;
      ++runs;
      return 0;
    }
    if (message == CTwainHelper::kImageFile) {
      ReceiveScannedPage(m_hWnd, wParam, bridge, destination, [](HIMAGE) { return FALSE; });
      return 0;
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }

 private:
  const fs::path folder_;
};

std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == extension) files.push_back(entry.path());
  }
  return files;
}

int SourceCount(HWND combo) { return static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0)); }

bool Checked(HWND button) { return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckPage(const fs::path& page, const fs::path& scratch, std::vector<std::string>& failures) {
  const fs::path reference = scratch / "scanimage.pnm";
  std::string output;
  if (!OutputOf({"scanimage", "-d", "test:0", "--format=pnm", "-o", reference.string()}, output)) {
    failures.push_back("scanimage did not scan");
    return;
  }
  OutputOf({"sh", "-c", "compare -metric AE '" + page.string() + "' '" + reference.string() + "' null: 2>&1"}, output);
  if (output.rfind("0", 0) != 0 || output.size() > 2) failures.push_back("the page differs from scanimage's: " + output);
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_scan_command_window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoScanCommandWindow", .media = true, .scheme = 0, .language = true});
  KbaDeleteRegKeyW(nullptr, nullptr);
  // Pages are saved as PNG, so they can be compared with scanimage's pixel for pixel.
  KbaSaveRegIntW(CScanDialog::kSettingsKey, L"ImageFormat", kKimFormatPNG, 0);
  window_program::ConfigureSaneTestDevice(scratch.path() / "sane");
  const fs::path folder = scratch.path() / "scans";
  fs::create_directories(folder);
  const std::string stem = screenshot.substr(0, screenshot.size() - 4);
  using Scan = CScanDialog;
  using Pdf = CAcquireFromTWAINtoPDF;
  std::vector<std::string> failures;
  {
    ScanFrame frame(screenshot, folder);
    window_program::CreateFrameWithButton(frame, L"Kelvo Lumiva 13 x64", POINT{40, 40}, SIZE{700, 520}, frame.scan,
                                          L"Scan", kScanId);
    wchar_t frameClass[256] = {};
    ::GetClassNameW(frame.m_hWnd, frameClass, 256);
    kp::ui::ipc::PublishWindowClass(frameClass);
    // Sent again when slow, a click finds no button once its dialog has closed, and clicks nothing.
    const auto click = [&](int dialogItem, int id) {
      if (const HWND item = frame.Item(dialogItem, id)) qt::FakeClick(CentreOf(item));
    };
    frame.SetSteps({
        {"a click on Scan opens the scan dialog over the test device's two sources",
         [&] { qt::FakeClick(CentreOf(frame.scan.m_hWnd)); },
         [&] { return frame.running && frame.Dialog(Scan::kSourceId) && SourceCount(frame.Item(Scan::kSourceId, Scan::kSourceId)) == 2; }},
        {"a click chooses the files target", [&] { click(Scan::kSourceId, Scan::kFilesId); },
         [&] {
           return Checked(frame.Item(Scan::kSourceId, Scan::kFilesId)) &&
                  ::IsWindowEnabled(frame.Item(Scan::kSourceId, Scan::kFolderId)) && !::GetCapture();
         }},
        {"the scan dialog photographed", [&] { frame.Photograph(stem + "_dialog.png"); }, [] { return true; }},
        {"OK scans a page into the folder, and the bridge ends", [&] { click(Scan::kSourceId, IDOK); },
         [&] { return !frame.running && FilesIn(folder, ".png").size() == 1 && !CTwainHelper::IsHelperWindowPresent(); }},
        {"a second run with the PDF target opens the acquisition dialog with the first page",
         [&] {
           qt::FakeClick(CentreOf(frame.scan.m_hWnd));
         },
         [&] { return frame.running && frame.Dialog(Scan::kSourceId) && SourceCount(frame.Item(Scan::kSourceId, Scan::kSourceId)) == 2; }},
        {"the PDF target clicked and confirmed", [&] { click(Scan::kSourceId, Scan::kPdfId); },
         [&] { return Checked(frame.Item(Scan::kSourceId, Scan::kPdfId)) && !::GetCapture(); }},
        {"OK starts the collection, which takes the first page", [&] { click(Scan::kSourceId, IDOK); },
         [&] { return frame.destination.pdfDialog && frame.destination.pdfDialog->PageCount() == 1; }},
        {"its scan button takes a second page",
         [&] {
           // Clicked again only while the dialog holds the first page alone.
           if (frame.destination.pdfDialog && frame.destination.pdfDialog->PageCount() == 1) {
             click(Pdf::kCountId, Pdf::kScanButtonId);
           }
         },
         [&] { return frame.destination.pdfDialog && frame.destination.pdfDialog->PageCount() == 2; }},
        {"the acquisition dialog photographed", [&] { frame.Photograph(stem + "_pdf.png"); }, [] { return true; }},
        {"OK keeps the document", [&] { click(Pdf::kCountId, IDOK); },
         [&] { return !frame.running && frame.runs == 2 && FilesIn(folder, ".pdf").size() == 1; }},
    });
    failures = frame.Run(true);
  }
  const std::vector<fs::path> pages = FilesIn(folder, ".png");
  if (pages.size() == 1) CheckPage(pages[0], scratch.path(), failures);
  const std::vector<fs::path> documents = FilesIn(folder, ".pdf");
  std::string info;
  if (documents.size() != 1 || !OutputOf({"pdfinfo", documents[0].string()}, info) ||
      info.find("Pages:           2") == std::string::npos) {
    failures.push_back("no PDF of two pages: " + info);
  }
  return window_program::ReportFailures("klu_scan_command_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_scan_command_window", Run); }
