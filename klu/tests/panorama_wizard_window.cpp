// SPDX-License-Identifier: GPL-3.0-or-later
// The panorama wizard on a real desktop over a folder of four overlapping photos that nona
// renders from one wide picture made by ImageMagick (the first tagged by exiftool). Through the
// X server (xdotool) Next takes the ticked photos to the arrange page and on to the merge page,
// where Merge stitches them (photographed); Next leads to the overlaps page and on to the crop
// page, where a rectangle is dragged over the panorama (photographed) and the size set to 50 %;
// Next renders the full-size
// panorama and the finish page saves it. ImageMagick's identify reads the saved size, which the
// crop page showed, and exiftool the first photo's camera. Exits 0 only when every check passes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/media_folder.h"
#include "klu/tests/panorama_photos.h"
#include "klu/tests/scripted_wizard.h"
#include "klu/tests/window_program.h"
#include "klu/wizards/panorama_wizard/panorama_sheet.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
using panorama_photos::Exec;
using panorama_photos::kPhotos;
using panorama_photos::MakePhotos;
// Used twice: the wizard is constructed with this key, and the save step loads its settings from
// the same one.
constexpr wchar_t kKey[] = L"Dialogs\\Panorama";
// Control identifiers on the crop page. Selecting an entry of the combo with CB_SETCURSEL sends no
// CBN_SELCHANGE, so the step that sets the size sends that notification itself for the page to
// react to.
constexpr UINT kSizeLabel = 21598, kSizeCombo = 21600, kCropCheck = 21597;

// Drives the sheet through its pages by a list of steps and keeps what RunWizard needs once the
// dialog has closed: the size label, the photo failures and the saved file.
class WizardWindow : public ScriptedWizard<CPanoramaSheet> {
 public:
  // The base class is initialised before the members, so it receives the screenshot path intact
  // before the move into shot_ empties the parameter.
  WizardWindow(std::string screenshot, tagKdaContext* context, IKdaFolder* folder, fs::path saved)
      : ScriptedWizard(screenshot, IDCANCEL, nullptr, 0, kKey, 7, context, folder),
        shot_(std::move(screenshot)),
        saved_(std::move(saved)) {}
  // The crop page's size text, copied here because RunWizard compares it with the saved file only
  // after the dialog has ended.
  std::wstring sizeLabel;

 private:
  // A path in the screenshot's own folder: for /tmp/out/shot.png and "panorama_merge.png" it gives
  // /tmp/out/panorama_merge.png.
  std::string Sibling(const std::string& name) { return (fs::path(shot_).parent_path() / name).string(); }

  // Each step is a name, an action and a condition that tells whether the action has taken effect.
  // The order matters, since every page builds on the state the earlier ones left in project.
  std::vector<ScriptStep> Steps() override {
    return {
        {"the image page lists the four photos ticked", [] {},
         [this] { return On(&imagePage) && imagePage.GetCheckedCount() == kPhotos; }},
        {"Next loads them onto the arrange page", NextFrom(&imagePage),
         [this] { return On(&arrangePage) && project.imageCount == kPhotos && project.layout == 1; }},
        {"Next goes on to the merge page", NextFrom(&arrangePage), [this] { return On(&mergePage); }},
        // Clicked again only while there is no panorama: Merge stitches the photos again.
        {"Merge stitches the photos",
         [this] {
           if (project.hResult == 0) ClickOnScreen(CentreOf(::GetDlgItem(mergePage.m_hWnd, 21628)));
         },
         [this] { return project.hResult != 0 && stitcher.displayFlags == kPanoramaShowResult; }},
        {"the merge page photographed",
         [this] { PhotographScreen(Sibling("panorama_merge.png"), 16, photoFailures_); }, [] { return true; }},
        {"Next goes on to the overlaps page with the overlaps shown", NextFrom(&mergePage),
         [this] { return On(&overlapsPage) && overlapsView.showOverlaps == 1; }},
        {"Next goes on to the crop page with the covered part proposed", NextFrom(&overlapsPage),
         [this] { return On(&cropPage) && cropView.GetCropRect(nullptr) == 1; }},
        {"a click on the crop box clears the proposed rectangle",
         // The box toggles: clicked again only while it is still ticked.
         [this] {
           // A second click after the box has been cleared would tick it again, so the state is
           // read before each click.
           if (::IsDlgButtonChecked(cropPage.m_hWnd, kCropCheck) == BST_CHECKED) {
             ClickOnScreen(CentreOf(::GetDlgItem(cropPage.m_hWnd, kCropCheck)));
           }
         },
         [this] {
           return cropView.GetCropRect(nullptr) == 0 && ::IsDlgButtonChecked(cropPage.m_hWnd, kCropCheck) != BST_CHECKED;
         }},
        {"a rectangle dragged over the panorama becomes the crop and ticks the box",
         [this] {
           // The corners are picked in panorama pixels and then turned into screen coordinates,
           // which xdotool needs. A result of 1000 x 400 gives a drag from (200, 100) to (800,
           // 300).
           POINT from = cropView.ImageToClient(project.resultWidth / 5, project.resultHeight / 4);
           POINT to = cropView.ImageToClient(project.resultWidth * 4 / 5, project.resultHeight * 3 / 4);
           ::ClientToScreen(cropView.m_hWnd, &from);
           ::ClientToScreen(cropView.m_hWnd, &to);
           // One xdotool call carries the whole gesture, with a stop halfway so that the view sees
           // movement between the press and the final corner.
           Exec({"xdotool", "mousemove", std::to_string(from.x), std::to_string(from.y), "mousedown", "1", "mousemove",
                std::to_string((from.x + to.x) / 2), std::to_string((from.y + to.y) / 2), "mousemove",
                std::to_string(to.x), std::to_string(to.y), "mouseup", "1"});
         },
         [this] {
           RECT r{};
           // Tolerance in panorama pixels, because the pointer can only land on whole screen
           // pixels. At a viewScale of 0.25 it is 2 + 4 = 6.
           const int slack = 2 + static_cast<int>(1 / project.viewScale);
           return cropView.GetCropRect(&r) && std::abs(r.left - project.resultWidth / 5) <= slack &&
                  std::abs(r.right - project.resultWidth * 4 / 5) <= slack &&
                  ::IsDlgButtonChecked(cropPage.m_hWnd, kCropCheck) == BST_CHECKED;
         }},
        {"the size set to 50 %",
         [this] {
           ::SendDlgItemMessageW(cropPage.m_hWnd, kSizeCombo, CB_SETCURSEL, 3, 0);
           ::SendMessageW(cropPage.m_hWnd, WM_COMMAND, MAKEWPARAM(kSizeCombo, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(::GetDlgItem(cropPage.m_hWnd, kSizeCombo)));
         },
         [this] {
           wchar_t label[64] = {};
           ::GetDlgItemTextW(cropPage.m_hWnd, kSizeLabel, label, 64);
           // Stored on every check, so the value kept is the text that let the step pass.
           sizeLabel = label;
           return !sizeLabel.empty();
         }},
        PhotographStep(),
        {"Next renders the panorama and shows the finish page", NextFrom(&cropPage),
         [this] { return On(&finishPage) && project.hResultView != 0; }},
        {"the panorama is saved as a JPEG",
         [this] {
           // Format and quality are set after loading, so stored settings cannot change these two;
           // the other fields stay as loaded.
           PanoramaSaveSettings settings = LoadPanoramaSaveSettings(kKey, project.outputBpp);
           settings.format = 90, settings.compressionQuality = 90;
           // The temporary wide string lives until the end of the full expression, so the pointer
           // from c_str() stays valid throughout the call.
           saved_ok_ = SavePanoramaAs(project.hResultView, kp::Utf8ToWide(saved_.string()).c_str(), settings, nullptr);
         },
         [this] { return saved_ok_ == 1; }},
    };
  }

 public:
  // Filled by the merge page's photograph and kept apart from the base's failures; RunWizard joins
  // the two lists.
  std::vector<std::string> photoFailures_;

 private:
  std::string shot_;
  fs::path saved_;
  // Stays 0 until the save step has run; that step passes only on 1.
  int saved_ok_ = 0;
};

// The photos are made before the session starts, and a failure there ends the run at once. The
// scratch folder is declared outside the inner block, so it outlives the session, the folder
// object and the window.
int RunWizard(const std::string& screenshot) {
  std::vector<std::string> failures;
  const window_program::ScratchFolder scratch("kelvo_panorama_wizard_window");
  if (!MakePhotos(scratch.path())) return window_program::ReportFailures("panorama_wizard_window", {"no photos"});
  const fs::path saved = scratch.path() / "panorama.jpg";
  {
    const window_program::Session session(
        {.registryRoot = "Software\\KelvoPanoramaWizardWindow", .media = true, .scheme = 0, .language = true});
    KbaDeleteRegKeyW(nullptr, nullptr);
    const kp::ComPtr<IKdaFolder> folder = OpenScannedFolder(session.media(), scratch.path() / "photos");
    // The window gets a plain pointer to the folder. As folder is declared first, it is released
    // only after the window is destroyed.
    WizardWindow window(screenshot, session.media(), folder.Get(), saved);
    window.DoModal();
    failures = window.failures;
    failures.insert(failures.end(), window.photoFailures_.begin(), window.photoFailures_.end());
    std::string size;
    if (!OutputOf({"identify", "-format", "%w %h", saved.string()}, size)) {
      failures.push_back("identify could not read the saved panorama");
    } else {
      int w = 0, h = 0;
      // w and h stay 0 if the output cannot be parsed, which makes the comparison below fail
      // unless the label reads the same.
      std::sscanf(size.c_str(), "%d %d", &w, &h);
      // Rebuilds the label's exact text, brackets and multiplication sign included: "300 100" from
      // identify becomes "(300 × 100)".
      const std::wstring expected = L"(" + std::to_wstring(w) + L" \u00d7 " + std::to_wstring(h) + L")";
      if (expected != window.sizeLabel) failures.push_back("saved " + size + ", the crop page showed another size");
    }
    std::string camera;
    // With -s3 exiftool prints bare values, one a line, in the order asked. The expected text has
    // to match kMake and kModel, which MakePhotos writes into the first photo only.
    if (!OutputOf({"exiftool", "-s3", "-Make", "-Model", saved.string()}, camera) ||
        camera != "Testmaker\nFrame One\n") {
      failures.push_back("the saved panorama lacks the first photo's camera: " + camera);
    }
    KbaDeleteRegKeyW(nullptr, nullptr);
  }
  return window_program::ReportFailures("panorama_wizard_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "panorama_wizard_window", RunWizard); }
