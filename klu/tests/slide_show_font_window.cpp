// SPDX-License-Identifier: GPL-3.0-or-later
// The font dialog over the slide show settings dialog on a real desktop. Through the X server
// the caption tab is clicked, then the header's font button: the font dialog opens on the
// header's font. A click on its bold style and on its underline box changes the font, the
// screen is photographed with the dialog over the settings, and a click on its OK writes the
// font into the record; OK of the settings remembers it, which is read back from the store.
// Exits 0 only when every check passes.
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/tests/scripted_slide_show_sheet.h"
#include "klu/tests/window_program.h"
#include "platform/gdi/text.h"
#include "platform/ui/button.h"
#include "platform/ui/font_dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/listbox.h"
#include "platform/ui/user.h"

namespace {

namespace qt = kp::ui::qt_host;

constexpr int kCaptionTab = 3;
constexpr int kBoldStyle = 2;
constexpr wchar_t kLastUsed[] = L"Dialogs\\Slideshow\\LastUsed";

// The font dialog when it is the active window.
HWND FontDialog() {
  const HWND active = ::GetActiveWindow();
  return active && ::GetDlgItem(active, kFontFaceId) ? active : nullptr;
}

HWND FontControl(int id) { return ::GetDlgItem(FontDialog(), id); }

POINT StyleCentre(int index) {
  const HWND styles = FontControl(kFontStyleId);
  RECT place{};
  ::SendMessageW(styles, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&place));
  return ScreenPoint(styles, (place.left + place.right) / 2, (place.top + place.bottom) / 2);
}

class SheetWindow : public ScriptedSlideShowSheet {
 public:
  using ScriptedSlideShowSheet::ScriptedSlideShowSheet;

 protected:
  std::vector<ScriptStep> Steps() override {
    constexpr int kFontId = CSlideshowHeaderPage::kHeaderFontId;
    return {
        {"a click on the caption tab shows the header's font button", [this] { qt::FakeClick(TabCentre(kCaptionTab)); },
         [this] { return ::IsWindowVisible(Control(kFontId)) && ::IsWindowEnabled(Control(kFontId)); }},
        {"a click on the font button opens the font dialog",
         [this] {
           if (!FontDialog()) qt::FakeClick(CentreOf(Control(kFontId)));
         },
         [] { return FontDialog() && ::IsWindowVisible(FontControl(kFontUnderlineId)); }},
        {"a click on the bold style selects it", [] { qt::FakeClick(StyleCentre(kBoldStyle)); },
         [] { return ::SendMessageW(FontControl(kFontStyleId), LB_GETCURSEL, 0, 0) == kBoldStyle; }},
        {"a click on the underline box checks it",
         [] {
           if (::IsDlgButtonChecked(FontDialog(), kFontUnderlineId) != BST_CHECKED) {
             qt::FakeClick(CentreOf(FontControl(kFontUnderlineId)));
           }
         },
         [] { return ::IsDlgButtonChecked(FontDialog(), kFontUnderlineId) == BST_CHECKED && !::GetCapture(); }},
        {"the font dialog photographed", [this] { Photograph(screenshot_); }, [] { return true; }},
        {"a click on OK writes the font into the record", [] { qt::FakeClick(CentreOf(FontControl(IDOK))); },
         [this] {
           return !FontDialog() && settings_->HeaderFont.lfWeight == FW_BOLD && settings_->HeaderFont.lfUnderline;
         }},
    };
  }
  // A font dialog left open by a failed step is closed first.
  void BeforeOk() override {
    if (const HWND font = FontDialog()) ::PostMessageW(font, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoSlideShowFontWindow", .scheme = 0, .language = true});
  KbaDeleteRegKeyW(nullptr, nullptr);
  SlideShowSettings settings;
  LoadSlideShowSettings(kLastUsed, settings, TRUE, FALSE);
  settings.Header = TRUE;
  settings.HeaderFont.lfWeight = FW_NORMAL;
  settings.HeaderFont.lfUnderline = 0;
  SaveSlideShowSettings(kLastUsed, settings, FALSE);
  std::vector<std::string> failures = RunScriptedSheet<SheetWindow>(settings, screenshot);
  SlideShowSettings stored;
  LoadSlideShowSettings(kLastUsed, stored, FALSE, FALSE);
  if (stored.HeaderFont.lfWeight != FW_BOLD || !stored.HeaderFont.lfUnderline) {
    failures.push_back("the store does not hold the chosen font");
  }
  KbaDeleteRegKeyW(nullptr, nullptr);
  return window_program::ReportFailures("klu_slide_show_font_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_slide_show_font_window", Run); }
