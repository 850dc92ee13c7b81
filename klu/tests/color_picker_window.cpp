// SPDX-License-Identifier: GPL-3.0-or-later
// The colour picker on a real desktop, driven through the X server (XTEST): a click on the
// default colour #FF8000 sets every field to it, a click in the colour field moves the
// lightness and saturation sliders to the nearest positions and keeps the hue, a press of the
// add button keeps the colour in the first user cell; the screen is photographed and OK
// hands the colour to the caller. Exits 0 only when every check passes.
#include <string>
#include <utility>
#include <vector>

#include "kba/registry.h"
#include "klu/editor/color_picker.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace qt = kp::ui::qt_host;

constexpr COLORREF kStart = RGB(40, 90, 160);
constexpr COLORREF kOrange = RGB(255, 128, 0);

POINT OnScreen(HWND window, POINT client) {
  ::ClientToScreen(window, &client);
  return client;
}

class PickerWindow : public ScriptedModal<CColorPicker> {
 public:
  explicit PickerWindow(std::string screenshot) : ScriptedModal(std::move(screenshot), IDCANCEL, nullptr, kStart) {}

 private:
  RECT FieldClient() {
    RECT client{};
    ::GetClientRect(Picker().Field().m_hWnd, &client);
    return client;
  }
  POINT FieldPoint() {
    const RECT client = FieldClient();
    return POINT{client.right * 3 / 4, client.bottom / 3};
  }
  // The values a press on the field's point leaves: those of the nearest slider positions.
  bool FieldTaken() {
    CPicker& picker = Picker();
    const LPARAM value = picker.Field().ValueAt(FieldPoint().x, FieldPoint().y);
    const int span = picker.LightnessSlider().Span();
    const int position = static_cast<int>(span * HIWORD(value) / 255.0 + 0.5);
    const int lightness = 255 - static_cast<int>(255.0 * position / span + 0.5);
    return picker.LightnessSlider().Position() == position && Hls().lightness == lightness && Hls().hue == 30 &&
           Colour() != kOrange && ::GetCapture() == nullptr;
  }

  std::vector<ScriptStep> Steps() override {
    return {
        {"the picker shows the starting colour", [] {},
         [this] { return ::IsWindowVisible(m_hWnd) && Colour() == kStart && Picker().Field().m_hWnd != nullptr; }},
        {"a click on the default colour #FF8000 takes it",
         [this] {
           const RECT cell = DefaultColours().CellRect(2, 1);
           qt::FakeClick(OnScreen(DefaultColours().m_hWnd, POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2}));
         },
         [this] { return Colour() == kOrange && Hls().hue == 30 && Hls().saturation == 255 && Hls().lightness == 128; }},
        {"a click in the colour field moves the lightness and saturation sliders",
         [this] { qt::FakeClick(OnScreen(Picker().Field().m_hWnd, FieldPoint())); }, [this] { return FieldTaken(); }},
        {"the add button keeps the colour in the first user cell",
         // Clicked again only while the cell lacks the colour: each press moves the selected cell on.
         [this] {
           if (UserColours().Cell(0) != Colour()) qt::FakeClick(CentreOf(::GetDlgItem(m_hWnd, kAddUserColour)));
         },
         [this] { return UserColours().Cell(0) == Colour() && UserColours().Selected() == 1; }},
        PhotographStep(),
        {"a click on OK closes the picker", [this] { qt::FakeClick(CentreOf(::GetDlgItem(m_hWnd, IDOK))); },
         [this] { return !::IsWindowVisible(m_hWnd); }},
    };
  }
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoColorPickerWindow", .scheme = 1, .language = true});
  KbaDeleteRegKeyW(nullptr, nullptr);
  std::vector<std::string> failures;
  PickerWindow window(screenshot);
  if (window.DoModal() != IDOK) failures.push_back("the picker did not end with OK");
  failures.insert(failures.end(), window.failures.begin(), window.failures.end());
  if (window.Colour() == kStart) failures.push_back("the picker kept the starting colour");
  const int stored = KbaLoadRegIntW(L"Dialogs\\ColorPicker", L"UserColor0000", -1, -1, 0xFFFFFF, 0);
  if (stored != static_cast<int>(window.Colour())) failures.push_back("the first user cell was not stored");
  KbaDeleteRegKeyW(nullptr, nullptr);
  return window_program::ReportFailures("color_picker_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "color_picker_window", Run); }
