// SPDX-License-Identifier: GPL-3.0-or-later
// The image comparison on a real desktop: four photos that ImageMagick writes (a gradient with
// a coloured disc in the middle) as thumbnails in the comparison's file list, the first two
// compared side by side in the compare preview. Through the X server, one input at a time:
// the third file clicked in the list shows in the active pane, a click on the second pane makes
// the list follow it, the next-file button skips the file the first pane shows (photographed);
// the four-photo layout, two more files chosen into the new panes, and the middle button held
// in the first pane's lower right quarter shows the fourth pane's photo there (photographed as
// "<name>-four.png") until it is let go. Each photograph is checked: every pane's middle shows
// the disc of the photo it should. The panes are the filters' image panes in file mode. Exits
// 0 only when every check passes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/media_events.h"
#include "klu/controls/compare_preview.h"
#include "klu/controls/lists/compare_images_list.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/filters/image_preview.h"
#include "klu/tests/scripted_dialog.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/control_window.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr int kPreviewId = 601, kListId = 602, kOkId = 1;
constexpr UINT kTickMs = 200;
constexpr int kMaxTicks = 300;
constexpr int kPatience = 15;
constexpr int kMinColours = 200;
constexpr int kTolerance = 16;

struct Photo {
  const char* name;
  const char* gradient;
  COLORREF disc;
};
constexpr Photo kPhotos[] = {
    {"harbour", "gradient:#1E3C78-#8CB4E6", RGB(0xD0, 0x30, 0x20)},
    {"meadow", "gradient:#285A1E-#B4DC8C", RGB(0xF0, 0xC8, 0x28)},
    {"dunes", "gradient:#B48C50-#F0DCB4", RGB(0x78, 0x30, 0xA0)},
    {"forest", "gradient:#14501E-#3C8C46", RGB(0xF0, 0xF0, 0xF0)},
};

std::vector<std::wstring> WritePhotos(const fs::path& folder) {
  std::vector<std::wstring> paths;
  for (const Photo& photo : kPhotos) {
    const fs::path path = folder / (std::string(photo.name) + ".jpg");
    char disc[16];
    std::snprintf(disc, sizeof disc, "#%02X%02X%02X", GetRValue(photo.disc), GetGValue(photo.disc),
                  GetBValue(photo.disc));
    paths.push_back(window_program::ConvertPicture(
        {"-size", "480x320", photo.gradient, "-fill", disc, "-draw", "circle 240,160 240,250"}, path));
  }
  return paths;
}

// ImageMagick's reading of one pixel of a picture, or -1 when it cannot tell.
COLORREF PixelOf(const std::string& png, POINT at) {
  const fs::path answer = fs::path(png).parent_path() / "compare-pixel.txt";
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

kp::ui::DialogSpec CompareTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  spec.x = 10;
  spec.y = 10;
  spec.cx = 460;
  spec.cy = 300;
  spec.title = L"Compare images";
  spec.items = {
      kp::ui::DialogItem(L"Static", L"", kPreviewId, 0, 7, 7, 446, 210),
      kp::ui::DialogItem(L"Static", L"", kListId, 0, 7, 222, 380, 70),
      kp::ui::DialogItem(L"Button", L"OK", kOkId, BS_PUSHBUTTON | WS_TABSTOP, 400, 278, 50, 14),
  };
  return spec;
}

void ClickAt(POINT at) {
  qt::FakeMouse(at, 0, false);
  qt::FakeMouse(at, 1, true);
  qt::FakeMouse(at, 1, false);
}

class CompareDialog : public ScriptedDialog<CDialog> {
 public:
  CompareDialog(std::vector<std::wstring> files, std::string shot)
      : paths(std::move(files)), screenshot(std::move(shot)), preview([this] {
          auto pane = std::make_unique<CImagePreview2>();
          panes.push_back(pane.get());
          return pane;
        }) {}

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    list.useScheme = TRUE;
    list.SetViewMode(kExtListGrid);
    list.CreateFromPlaceholder(this, kListId, TRUE);
    AddFilePaths(&list, paths);
    RECT area{};
    TakePlaceholder(m_hWnd, kPreviewId, &area);
    preview.SetFileList(&list);
    preview.Create(this, area);
    preview.SetImages({paths[0], paths[1]});
    StartTicks(kTickMs);
    script.SetSteps({
        {"every thumbnail of the list arrived", [this] { list.Invalidate(FALSE); },
         [this] {
           for (int i = 0; i < list.GetItemCount(); ++i) {
             if (!list.GetItem(i)->thumbnail) return false;
           }
           return true;
         }},
        {"the third file clicked in the list is shown in the active pane", [this] { ClickListItem(2); },
         [this] { return Shows(0, 2) && list.GetCurSel() == 2 && !::GetCapture(); }},
        {"a click on the second pane activates it and the list follows",
         [this] { ClickAt(CentreOf(panes[1]->m_hWnd)); },
         [this] { return preview.GetActivePane() == 1 && list.GetCurSel() == 1 && !::GetCapture(); }},
        // Next moves on from the pane's file at once and loads it after: sent again only while the
        // list is still on the second file.
        {"the next-file button skips the file the first pane shows",
         [this] {
           if (list.GetCurSel() == 1) ClickAt(CentreOf(preview.Button(kCompareNext).m_hWnd));
         },
         [this] { return Shows(1, 3) && list.GetCurSel() == 3 && !::GetCapture(); }},
        {"the photograph of two photos side by side",
         [this] { Photograph(screenshot, {{0, kPhotos[2].disc}, {1, kPhotos[3].disc}}); }, [] { return true; }},
        {"the four-photo layout button shows four panes",
         [this] { ClickAt(CentreOf(preview.Button(kCompareLayoutFirst + 5).m_hWnd)); },
         [this] { return preview.GetVisiblePanes() == 4 && ::IsWindowVisible(panes[3]->m_hWnd) && !::GetCapture(); }},
        {"a click on the third pane activates it", [this] { ClickAt(CentreOf(panes[2]->m_hWnd)); },
         [this] { return preview.GetActivePane() == 2 && !::GetCapture(); }},
        {"the first file clicked in the list fills the third pane", [this] { ClickListItem(0); },
         [this] { return Shows(2, 0) && !::GetCapture(); }},
        {"a click on the fourth pane activates it", [this] { ClickAt(CentreOf(panes[3]->m_hWnd)); },
         [this] { return preview.GetActivePane() == 3 && !::GetCapture(); }},
        {"the second file clicked in the list fills the fourth pane", [this] { ClickListItem(1); },
         [this] { return Shows(3, 1) && !::GetCapture(); }},
        {"the middle button held in the first pane's lower right quarter shows the fourth pane's photo",
         [this] {
           RECT r{};
           ::GetClientRect(panes[0]->m_hWnd, &r);
           // Just below the middle: the information bar at the bottom carries the rating.
           const POINT at = ScreenPoint(panes[0]->m_hWnd, r.right - 20, r.bottom / 2 + 10);
           qt::FakeMouse(at, 0, false);
           qt::FakeMouse(at, 2, true);
         },
         [this] {
           return preview.GetHighlightedPane() == 3 && panes[0]->IsCompareShown();
         }},
        {"the photograph of four panes, the first showing the fourth's photo",
         [this] {
           Photograph(FourPanesShot(),
                      {{0, kPhotos[1].disc}, {1, kPhotos[3].disc}, {2, kPhotos[0].disc}, {3, kPhotos[1].disc}});
         },
         [] { return true; }},
        {"the middle button let go ends the highlight",
         [this] {
           RECT r{};
           ::GetClientRect(panes[0]->m_hWnd, &r);
           qt::FakeMouse(ScreenPoint(panes[0]->m_hWnd, r.right - 20, r.bottom / 2 + 10), 2, false);
         },
         [this] { return preview.GetHighlightedPane() == -1 && !panes[0]->IsCompareShown(); }},
    });
    return TRUE;
  }

  std::vector<std::string> failures;

 protected:
  void OnScriptTick() override {
    // The application delivers the media services' finished thumbnails on its idle time.
    KdaCheckForEvents(50);
    if (!script.Tick()) Finish();
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_EXTLIST_NOTIFY) {
      // The comparison's own answer to a file chosen in its list.
      if (HIWORD(wParam) == kExtListCurrentChanged && list.GetCurSel() >= 0) {
        const std::wstring path = list.GetItemText(list.GetCurSel());
        preview.ShowInActivePane(path.c_str());
      }
      return 0;
    }
    return ScriptedDialog::WindowProc(message, wParam, lParam);
  }

 private:
  bool Shows(int pane, size_t file) const {
    const wchar_t* path = panes[static_cast<size_t>(pane)]->GetPath();
    return path && paths[file] == path && panes[static_cast<size_t>(pane)]->HasImage();
  }
  void ClickListItem(int index) {
    const RECT cell = list.GetItemRect(index);
    ClickAt(ScreenPoint(list.m_hWnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  }
  // The second photograph beside the first: "<name>-four.png".
  std::string FourPanesShot() const {
    const fs::path first(screenshot);
    return (first.parent_path() / (first.stem().string() + "-four.png")).string();
  }
  // Photographs the screen and checks that each listed pane's middle shows the disc colour.
  void Photograph(const std::string& png, const std::vector<std::pair<int, COLORREF>>& discs) {
    PhotographScreen(png, kMinColours, failures);
    for (const auto& [pane, disc] : discs) {
      const COLORREF seen = PixelOf(png, CentreOf(panes[static_cast<size_t>(pane)]->m_hWnd));
      if (Near(seen, disc)) continue;
      char line[160];
      std::snprintf(line, sizeof line, "%s: pane %d shows 0x%06X in its middle, not the disc 0x%06X",
                    fs::path(png).filename().c_str(), pane, static_cast<unsigned>(seen),
                    static_cast<unsigned>(disc));
      failures.push_back(line);
    }
  }
  void Finish() {
    StopTicks();
    const std::vector<std::string> unfinished = script.Unfinished();
    failures.insert(failures.end(), unfinished.begin(), unfinished.end());
    EndDialog(IDOK);
  }

  std::vector<std::wstring> paths;
  std::string screenshot;
  std::vector<CImagePreview2*> panes;
  CCompareImagesList list;
  CComparePreview preview;
  StepScript script{kMaxTicks, kPatience};
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("kelvo-compare-preview-window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoCompareWindow", .media = true, .scheme = 3, .language = true});
  KbaDeleteRegKeyRecursiveW(L"Dialogs", 0);
  SetAppMediaContext(session.media());
  // The command names come from the main menu, which the test module stands for.
  const HINSTANCE texts = AfxGetResourceHandle();
  const HMODULE names =
      LoadLibraryW((fs::read_symlink("/proc/self/exe").parent_path() / "comparecommands.res").wstring().c_str());
  if (!names) throw std::runtime_error("the command names module is missing");
  AfxSetResourceHandle(names);
  CCommandTable::Initialize();
  AfxSetResourceHandle(texts);
  int result = 0;
  {
    CompareDialog dialog(WritePhotos(scratch.path()), screenshot);
    result = RunScriptedDialog("compare_preview_window", dialog, CompareTemplate(), [&] { return dialog.failures; });
  }
  CCommandTable::Shutdown(false);
  FreeLibrary(names);
  SetAppMediaContext(nullptr);
  return result;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "compare_preview_window", Run); }
