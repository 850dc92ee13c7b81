// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF slide show on a real X server: the dialog opens over ten photos, a click through the
// X server chooses the second page, which gets the Push transition and five seconds typed
// through it, and the dialog is photographed and confirmed; the show is
// written through the engine's writer, checked by qpdf and pdfinfo, and its second page is
// rendered by pdftoppm into a picture. The scan dialog is photographed too. Exits 0 only when
// every check passes.
#include <filesystem>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/acquire/pdf_config_dialog.h"
#include "klu/acquire/pdf_slideshow_dialog.h"
#include "klu/acquire/pdf_slideshow_writer.h"
#include "klu/acquire/scanner_dialogs.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/twain_helper.h"
#include "platform/ui/combobox.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

// Drives two real dialogs by script and checks the PDF that comes out of the first. Each dialog is
// wrapped in a ScriptedModal whose steps pair an action with a condition that must become true.
// Run sets up the session, makes the photos, runs the slide show dialog, passes its pages and
// times to the writer and has outside tools examine the file, then runs the scan dialog. Failures
// from every stage gather in one list, so an early one does not hide the later ones, and that list
// decides the result.
constexpr int kPhotos = 10;
constexpr int kPushEffect = 18;
// X keysyms, as the keys are sent through the X server: the digit 5 and Tab.
constexpr unsigned kFiveKey = 0x35, kTabKey = 0xFF09;

class SlideshowWindow : public ScriptedModal<CPDFSlideshowDlg> {
 public:
  SlideshowWindow(const std::string& screenshot, const std::vector<std::wstring>& photos)
      : ScriptedModal(screenshot, IDOK, nullptr, photos) {}

 private:
  CPDFSlideshowList& List() {
    // The cast holds only because the dialog has attached its own CPDFSlideshowList to this
    // control; the lookup finds permanently attached objects alone.
    return *static_cast<CPDFSlideshowList*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, kListId)));
  }
  POINT RowCentre(int index) {
    const RECT row = List().GetItemRect(index);
    // A row from (0, 40) to (200, 80) gives (100, 60) in the list's client area; the conversion
    // below turns it into the screen position that the click needs.
    POINT centre{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
    ::ClientToScreen(List().m_hWnd, &centre);
    return centre;
  }
  // Asks for exactly one selected row, so a click that merely adds to a selection does not pass.
  bool IsChosen(int index) { return List().GetSelectedCount() == 1 && List().IsItemSelected(index); }

  // Indexes count from 0, so row 1 is the second page. CB_SETCURSEL sends no CBN_SELCHANGE by
  // itself, so the step sends that notification after it; otherwise the dialog would not learn of
  // the new effect.
  std::vector<ScriptStep> Steps() override {
    return {
        {"the dialog shows the ten photos", [] {},
         [this] { return ::IsWindowVisible(m_hWnd) && List().GetItemCount() == kPhotos; }},
        {"a click through the X server chooses the second page", [this] { qt::FakeClick(RowCentre(1)); },
         [this] { return IsChosen(1); }},
        {"the second page gets the Push transition and five seconds typed through the X server",
         [this] {
           ::SendDlgItemMessageW(m_hWnd, kEffectId, CB_SETCURSEL, kPushEffect, 0);
           ::SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(kEffectId, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, kEffectId)));
           // The duration control wraps its edit field as a child window, and the focus and the
           // selection have to go to that field.
           const HWND field = ::GetWindow(::GetDlgItem(m_hWnd, kDurationId), GW_CHILD);
           ::SetFocus(field);
           ::SendMessageW(field, EM_SETSEL, 0, -1);
           // The whole text is selected, so the 5 replaces the old duration instead of being added
           // to it; Tab then moves on from the field.
           qt::FakeKey(kFiveKey);
           qt::FakeKey(kTabKey);
         },
         [this] {
           // These starting values cannot pass the check below, so the step succeeds only with
           // values that came from the list.
           int effect = -1;
           float duration = 0;
           List().GetItemInfo(1, &effect, &duration, nullptr);
           // 5 has an exact float form, so comparing for equality is sound here.
           return effect == kPushEffect && duration == 5.0f;
         }},
        PhotographStep(),
    };
  }
};

// Opens the scan dialog only to switch to the PDF target and photograph it; it ends with Cancel,
// so no scan is started. The PDF settings button being enabled shows that the click took effect.
class ScanWindow : public ScriptedModal<CScanDialog> {
 public:
  ScanWindow(const std::string& screenshot, CTwainHelper& bridge, const fs::path& folder)
      : ScriptedModal(screenshot, IDCANCEL, bridge, folder.wstring().c_str(), nullptr) {}

 private:
  std::vector<ScriptStep> Steps() override {
    return {
        {"the PDF target is chosen", [this] { ::SendDlgItemMessageW(m_hWnd, kPdfId, BM_CLICK, 0, 0); },
         [this] { return ::IsWindowVisible(m_hWnd) && ::IsWindowEnabled(::GetDlgItem(m_hWnd, kPdfSettingsId)); }},
        PhotographStep(),
    };
  }
};

std::vector<std::wstring> MakePhotos(const fs::path& folder) {
  std::vector<std::wstring> photos;
  for (int i = 0; i < kPhotos; ++i) {
    const fs::path photo = folder / ("photo" + std::to_string(i) + ".jpg");
    std::vector<std::string> command = {"convert"};
    // The fourth photo is 800x200 among pictures of 480x360, so the list and the show also meet a
    // very wide page.
    for (const std::string& argument : window_program::PlasmaPhoto(i == 3 ? "800x200" : "480x360", i + 1))
      command.push_back(argument);
    command.push_back(photo.string());
    std::string ignored;
    OutputOf(command, ignored);
    photos.push_back(photo.wstring());
  }
  return photos;
}

// Each check adds its own failure and the next still runs, so one call can report several faults
// of the same file.
void CheckShow(const fs::path& pdf, const std::string& picture, std::vector<std::string>& failures) {
  std::string output;
  if (!OutputOf({"qpdf", "--check", pdf.string()}, output)) failures.push_back("qpdf --check refuses the show");
  OutputOf({"pdfinfo", pdf.string()}, output);
  // The text includes the padding pdfinfo puts after its label, so the spaces must match exactly.
  if (output.find("Pages:           10") == std::string::npos) failures.push_back("the show has not ten pages");
  // The path counts Kids from 1, so 2 is the page that row 1 of the list stands for.
  OutputOf({"mutool", "show", pdf.string(), "trailer/Root/Pages/Kids/2/Trans/S"}, output);
  if (output.find("/Push") == std::string::npos) failures.push_back("the second page has no Push transition");
  // With -singlefile pdftoppm adds ".png" to the name it is given, so the extension is taken off
  // first; otherwise the file would not be found under the picture's name.
  const fs::path stem = fs::path(picture).replace_extension("");
  if (!OutputOf({"pdftoppm", "-png", "-r", "72", "-f", "2", "-l", "2", "-singlefile", pdf.string(), stem.string()},
                output) ||
      !fs::exists(picture))
    failures.push_back("pdftoppm did not render the second page");
}

int Run(const std::string& screenshot) {
  // Declared first, so it is destroyed last, after the dialogs and the scratch folder that are
  // made below it.
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoPdfSlideshowWindow", .media = true, .scheme = 0, .language = true});
  KbaDeleteRegKeyW(nullptr, nullptr);
  SetAppMediaContext(session.media());
  const window_program::ScratchFolder scratch("pdf_slideshow_window");
  std::vector<std::string> failures;
  const std::vector<std::wstring> photos = MakePhotos(scratch.path());
  SlideshowWindow slides(screenshot, photos);
  if (slides.DoModal() != IDOK) failures.push_back("the slide show dialog did not end with OK");
  failures.insert(failures.end(), slides.failures.begin(), slides.failures.end());
  const CPDFConfigDlg settings(nullptr, L"Dialogs\\PDFConfig", TRUE);
  const fs::path pdf = scratch.path() / "show.pdf";
  // The pages and times are read after the dialog has closed, which works because the object
  // outlives its window.
  const PdfSlideshow show{slides.Pages(), slides.EffectTime(), {}};
  if (!WritePdfSlideshow(pdf.wstring(), show, settings, [] { return true; })) {
    failures.push_back("the show was not written");
  } else {
    // The rendered page is put beside the screenshot, outside the scratch folder.
    CheckShow(pdf, fs::path(screenshot).replace_filename("pdf_slideshow_page.png").string(), failures);
  }
  CTwainHelper bridge;
  ScanWindow scan(fs::path(screenshot).replace_filename("scan_dialog.png").string(), bridge, scratch.path());
  // The result is not looked at, since this dialog is scripted to end with Cancel; its step
  // failures are collected below.
  scan.DoModal();
  failures.insert(failures.end(), scan.failures.begin(), scan.failures.end());
  // Clears the application's pointer while the session that supplied the media context still
  // exists.
  SetAppMediaContext(nullptr);
  return window_program::ReportFailures("klu_pdf_slideshow_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_pdf_slideshow_window", Run); }
