// SPDX-License-Identifier: GPL-3.0-or-later
// The image comparison dialog on a real desktop over three photos that ImageMagick writes
// (a gradient with a coloured disc in the middle), deleting one with the browser's own file
// commands. Through the X server, one input at a time: once the thumbnails arrived and the
// three panes show the three photos (photographed), a click activates the third pane, the
// preview's delete button asks in the delete dialog, whose Delete button, once that dialog is
// the active window, deletes the photo: it leaves its folder, the thumbnail list and every
// pane (photographed as "<name>-deleted.png"). Each photograph is checked: every pane's middle
// shows the disc of the photo it should. OK closes the dialog. Exits 0 only when every check
// passes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/media_events.h"
#include "klu/browser/fileops/compare_file_commands.h"
#include "klu/dialogs/compare_images/compare_images_dialog.h"
#include "klu/filters/image_preview.h"
#include "klu/tests/run_quietly.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;
using Dlg = CCompareImagesDlg;

constexpr int kPhotoColours = 200;
constexpr int kTolerance = 16;
constexpr int kDeleteDialogButton = 20778;
constexpr size_t kDeleted = 2;

struct Photo {
  const char* name;
  const char* gradient;
  COLORREF disc;
};
constexpr Photo kPhotos[] = {
    {"harbour", "gradient:#1E3C78-#8CB4E6", RGB(0xD0, 0x30, 0x20)},
    {"meadow", "gradient:#285A1E-#B4DC8C", RGB(0xF0, 0xC8, 0x28)},
    {"dunes", "gradient:#B48C50-#F0DCB4", RGB(0x78, 0x30, 0xA0)},
};

std::vector<std::wstring> WritePhotos(const fs::path& folder) {
  std::vector<std::wstring> paths;
  for (const Photo& photo : kPhotos) {
    char disc[16];
    std::snprintf(disc, sizeof disc, "#%02X%02X%02X", GetRValue(photo.disc), GetGValue(photo.disc),
                  GetBValue(photo.disc));
    paths.push_back(window_program::ConvertPicture(
        {"-size", "480x320", photo.gradient, "-fill", disc, "-draw", "circle 240,160 240,250"},
        folder / (std::string(photo.name) + ".jpg")));
  }
  return paths;
}

// ImageMagick's reading of one pixel of a picture, or -1 when it cannot tell.
COLORREF PixelOf(const std::string& png, POINT at) {
  const fs::path answer = fs::path(png).parent_path() / ("compare-images-pixel-" + std::to_string(getpid()) + ".txt");
  const std::string where = "p{" + std::to_string(at.x) + "," + std::to_string(at.y) + "}";
  const std::string format = "%[fx:int(255*" + where + ".r+0.5)] %[fx:int(255*" + where + ".g+0.5)] %[fx:int(255*" +
                             where + ".b+0.5)]";
  if (!RunQuietly({"convert", png, "-format", format, "-write", "info:" + answer.string(), "null:"})) {
    return static_cast<COLORREF>(-1);
  }
  int r = -1, g = -1, b = -1;
  if (FILE* file = std::fopen(answer.string().c_str(), "r")) {
    if (std::fscanf(file, "%d %d %d", &r, &g, &b) != 3) r = -1;
    std::fclose(file);
  }
  fs::remove(answer);
  return r < 0 ? static_cast<COLORREF>(-1) : RGB(r, g, b);
}

bool Near(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= kTolerance && std::abs(GetGValue(a) - GetGValue(b)) <= kTolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= kTolerance;
}

std::wstring CaptionOf(HWND window) {
  wchar_t caption[256] = {};
  ::GetWindowTextW(window, caption, 256);
  return caption;
}

class CompareImagesWindow : public ScriptedModal<Dlg> {
 public:
  CompareImagesWindow(const std::string& shot, const std::vector<std::wstring>& files)
      : ScriptedModal(shot, IDOK, nullptr, files), paths(files), screenshot(shot) {}

 private:
  CImagePreview2& PaneAt(int index) { return static_cast<CImagePreview2&>(Preview().Pane(index)); }
  bool Shows(int pane, size_t file) {
    const wchar_t* path = PaneAt(pane).GetPath();
    return path && paths[file] == path && PaneAt(pane).HasImage();
  }
  bool AnyPaneShows(size_t file) {
    for (int i = 0; i < Preview().GetVisiblePanes(); ++i) {
      const wchar_t* path = PaneAt(i).GetPath();
      if (path && paths[file] == path) return true;
    }
    return false;
  }
  bool ListHolds(size_t file) {
    for (int i = 0; i < List().GetItemCount(); ++i) {
      if (paths[file] == List().GetItemText(i)) return true;
    }
    return false;
  }
  // The delete dialog when it is the active window, else null.
  static HWND DeleteDialog() {
    const HWND active = ::GetActiveWindow();
    return active && CaptionOf(active) == L"Delete" && ::GetDlgItem(active, kDeleteDialogButton) ? active : nullptr;
  }
  std::string DeletedShot() const {
    const fs::path first(screenshot);
    return (first.parent_path() / (first.stem().string() + "-deleted.png")).string();
  }
  // Photographs the screen and checks that each listed pane's middle shows the disc colour.
  void Photograph(const std::string& png, const std::vector<std::pair<int, COLORREF>>& discs) {
    PhotographScreen(png, kPhotoColours, failures);
    for (const auto& [pane, disc] : discs) {
      const COLORREF seen = PixelOf(png, CentreOf(PaneAt(pane).m_hWnd));
      if (Near(seen, disc)) continue;
      char line[160];
      std::snprintf(line, sizeof line, "%s: pane %d shows 0x%06X in its middle, not the disc 0x%06X",
                    fs::path(png).filename().c_str(), pane, static_cast<unsigned>(seen), static_cast<unsigned>(disc));
      failures.push_back(line);
    }
  }

  void OnScriptTick() override {
    // The application delivers the media services' finished thumbnails on its idle time.
    KdaCheckForEvents(50);
    ScriptedModal::OnScriptTick();
  }

  std::vector<ScriptStep> Steps() override {
    return {
        {"every thumbnail arrived and the three panes show the three photos", [] {},
         [this] {
           for (int i = 0; i < List().GetItemCount(); ++i) {
             if (!List().GetItem(i)->thumbnail) return false;
           }
           return List().GetItemCount() == 3 && Shows(0, 0) && Shows(1, 1) && Shows(2, 2);
         }},
        {"the photograph of three photos side by side",
         [this] { Photograph(screenshot, {{0, kPhotos[0].disc}, {1, kPhotos[1].disc}, {2, kPhotos[2].disc}}); },
         [] { return true; }},
        {"a click on the third pane activates it", [this] { qt::FakeClick(CentreOf(PaneAt(2).m_hWnd)); },
         [this] { return Preview().GetActivePane() == 2 && !::GetCapture(); }},
        {"the delete button asks in the delete dialog",
         [this] { qt::FakeClick(CentreOf(Preview().Button(kCompareDelete).m_hWnd)); },
         [] { return DeleteDialog() != nullptr; }},
        {"the delete dialog's Delete button deletes the photo: it leaves its folder, the list and the panes",
         [] { qt::FakeClick(CentreOf(::GetDlgItem(DeleteDialog(), kDeleteDialogButton))); },
         [this] {
           return !DeleteDialog() && !fs::exists(fs::path(paths[kDeleted])) && List().GetItemCount() == 2 &&
                  !ListHolds(kDeleted) && !AnyPaneShows(kDeleted) && Shows(0, 0) && Shows(1, 1);
         }},
        {"the photograph after the delete",
         [this] { Photograph(DeletedShot(), {{0, kPhotos[0].disc}, {1, kPhotos[1].disc}}); }, [] { return true; }},
    };
  }

  const std::vector<std::wstring>& paths;
  const std::string screenshot;
};

int Main(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("kelvo-compare-images-window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoCompareImagesWindow", .media = true, .scheme = 3, .language = true});
  KbaDeleteRegKeyRecursiveW(L"Dialogs", 0);
  SetAppMediaContext(session.media());
  std::vector<std::string> failures;
  {
    const std::vector<std::wstring> photos = WritePhotos(scratch.path());
    CBrowserCompareFileCommands fileCommands;
    CompareImagesWindow window(screenshot, photos);
    window.SetFileCommands(&fileCommands);
    if (window.DoModal() != IDOK) failures.push_back("the dialog did not end with OK");
    failures.insert(failures.end(), window.failures.begin(), window.failures.end());
  }
  SetAppMediaContext(nullptr);
  return window_program::ReportFailures("klu_compare_images_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_compare_images_window", Main); }
