// SPDX-License-Identifier: GPL-3.0-or-later
// Keys typed into the filter bar's text panel on a real desktop: the application starts in this
// process with settings of its own and the browser opens a catalogue query of words, which shows
// the text panel with the words in its field. A click through the X server puts the keyboard in
// the field; Escape typed there closes the condition panels and gives the browser the keyboard.
// With the query open again, a letter typed at the end of the field and Enter refilter at once,
// keep the panel and give the browser the keyboard. The screen is photographed at the end.
// Exits 0 only when every check passes.
#include <string>

#include "klu/browser/bars/filter_bar.h"
#include "klu/browser/bars/filter_bar_text.h"
#include "klu/tests/filter_bar_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace qt = kp::ui::qt_host;
using filter_bar_program::TextOf;

constexpr unsigned kEndKey = 0xFF57, kReturnKey = 0xFF0D, kEscapeKey = 0xFF1B;

int Run(const std::string& screenshot) {
  filter_bar_program::Program program("klu_filter_panel_keys_window", screenshot, L"Filter panel key steps",
                                      L"index://ft:harbour");
  const auto bar = [&]() -> CKluBrowserFilterBar& { return program.Bar(); };
  const auto field = [&] { return ::GetDlgItem(bar().TextPanel().GetSafeHwnd(), CKluBrowserFilterBar_Text::kEditId); };
  const auto browserHasKeyboard = [&] { return ::GetFocus() == program.Browser()->Thumbs().GetSafeHwnd(); };
  const auto shownWith = [&](const wchar_t* words) {
    return program.Browser()->Folder().IsCatalogueLocation() && bar().TextPanel().IsWindowVisible() &&
           !bar().IsRefilterPending() && TextOf(field()) == words;
  };
  const ScriptStep clickField{"a click in the text panel's field gives it the keyboard",
                              [&] { qt::FakeClick(CentreOf(field())); }, [&] { return ::GetFocus() == field(); }};
  return program.Run({
      program.Opening("the browser opens the query and the text panel shows its words",
                      [&] { return shownWith(L"harbour"); }),
      clickField,
      {"Escape typed in the field closes the condition panels and the browser takes the keyboard",
       [] { qt::FakeKey(kEscapeKey); },
       [&] { return !bar().TextPanel().IsWindowVisible() && browserHasKeyboard(); }},
      {"the query opens again with its text panel", [&] { program.Browser()->BrowseToFolder(program.Query()); },
       [&] { return shownWith(L"harbour"); }},
      clickField,
      {"a letter typed at the end of the field and Enter refilter at once and give the browser the keyboard",
       [&] {
         // Sent again when the refilter is slow: the letter only while the field lacks it, Enter only
         // while the field has the keyboard (Enter gives it to the browser).
         if (::GetFocus() != field()) return;
         if (TextOf(field()) == L"harbour") {
           qt::FakeKey(kEndKey);
           qt::FakeKey('s');
         }
         qt::FakeKey(kReturnKey);
       },
       [&] { return shownWith(L"harbours") && browserHasKeyboard(); }},
  });
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_filter_panel_keys_window", Run); }
