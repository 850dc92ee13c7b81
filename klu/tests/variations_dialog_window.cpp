// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's variations dialog on a real desktop over a photo ImageMagick makes: its eleven
// previews drawn, a click through the X server on the "more red" picture adds a step of red,
// the screen photographed, OK clicked: the dialog answers a corrected picture. Exits 0 only when
// every check passes.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kba/kim_loading.h"
#include "klu/editor/variations_dialog.h"
#include "klu/tests/screen_area.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace qt = kp::ui::qt_host;
using Dialog = CVariationsDlg;

class VariationsWindow : public ScriptedModal<Dialog> {
  std::string screenshot_;

 public:
  VariationsWindow(HIMAGE photo, std::string screenshot)
      : ScriptedModal(screenshot, IDCANCEL, photo, nullptr), screenshot_(std::move(screenshot)) {}

 private:
  static std::string Beside(const std::string& screenshot, const std::string& name) {
    return std::filesystem::path(screenshot).replace_filename(name).string();
  }

  POINT CellOnScreen(int cell) {
    const RECT& box = CellRect(cell);
    POINT centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    ::ClientToScreen(m_hWnd, &centre);
    return centre;
  }

  // The cell's picture on the screen: many colours, as a placeholder or an empty cell has not.
  bool CellShown(int cell) {
    RECT box = CellRect(cell);
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&box), 2);
    return screen_area::Colours(screen_area::Now(Beside(screenshot_, "variations_dialog_step.png"), box)) >= 32;
  }

  std::vector<ScriptStep> Steps() override {
    return {
        {"every cell has its preview", [] {},
         [this] {
           for (int cell = 0; cell < kCellCount; ++cell) {
             if (Preview(cell) == 0) return false;
           }
           return ::IsWindowVisible(m_hWnd) != FALSE;
         }},
        // Clicked again only while no red was added: each click adds a step.
        {"a click on the more red picture adds a step of red",
         [this] {
           if (Red() == 0) qt::FakeClick(CellOnScreen(kRedMore));
         },
         [this] { return Red() == 3 && Green() == 0 && Blue() == 0 && Lightness() == 0; }},
        {"the original's and the current pictures are on the screen", [] {},
         [this] { return CellShown(kUnchanged) && CellShown(kCurrentRight); }},
        PhotographStep(),
        {"a click on OK closes the dialog with a result",
         [this] { qt::FakeClick(CentreOf(::GetDlgItem(m_hWnd, IDOK))); },
         [this] { return !::IsWindowVisible(m_hWnd) && GetResultImage() != 0; }},
    };
  }
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoVariationsWindow", .media = false, .scheme = 0, .language = true});
  KbaDeleteRegKeyW(nullptr, nullptr);
  std::vector<std::string> failures;
  {
    const window_program::ScratchFolder folder("kelvo_variations_window");
    const std::wstring photo =
        window_program::ConvertPicture(window_program::PlasmaPhoto("480x320", 12), folder.path() / "photo.png");
    const KimImageRef picture(KimLoadImageFromFileW(photo.c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr, nullptr));
    if (!picture) {
      failures.push_back("the photo was not loaded");
    } else {
      VariationsWindow window(picture.Get(), screenshot);
      if (window.DoModal() != IDOK) failures.push_back("the dialog did not end with OK");
      failures.insert(failures.end(), window.failures.begin(), window.failures.end());
    }
  }
  KbaDeleteRegKeyW(nullptr, nullptr);
  return window_program::ReportFailures("klu_variations_dialog_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_variations_dialog_window", Run); }
