// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog's preset list on a real desktop: the list starts with the last used settings and
// the defaults, then the stored presets. Through the X server a preset is chosen in the list,
// "Save as" is clicked, a name is typed into the name dialog (photographed open) and Return
// confirms it; the new preset is stored, listed and selected, and the delete button is
// enabled for it. The program checks every value and photographs the window; exits 0 only
// when every check passes.
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/acquire/preset_save_dialog.h"
#include "klu/shell/presets/preset_store.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace qt = kp::ui::qt_host;

constexpr UINT kListId = 401, kSaveId = 402, kDeleteId = 403;
constexpr wchar_t kKey[] = L"Dialogs\\Window";
constexpr unsigned kReturnKey = 0xFF0D;
constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{420, 300};

class PresetFrame : public ScriptedFrame, public CPresetManager {
 public:
  using ScriptedFrame::ScriptedFrame;
  CComboBox list;
  CButton save, remove;
  int level = 0;

  void LoadSettings(CString key, BOOL useDefaults, BOOL) override {
    level = useDefaults ? 0 : KbaLoadRegIntW(key.GetString(), L"Level", 0, 0, 0, 0);
  }
  void SaveSettings(CString key, BOOL) override { KbaSaveRegIntW(key.GetString(), L"Level", level, 0); }
  void OnPresetApplied() override {}

  // The top-level window of the name dialog while it is open.
  HWND NameDialog() const {
    const HWND active = ::GetActiveWindow();
    return active && ::GetDlgItem(active, CPresetSaveDialog::kNameId) ? active : nullptr;
  }
  std::wstring EntryText(int index) {
    CString text;
    list.GetLBText(index, text);
    return text.GetString();
  }
  // The centre of an entry of the open list, on the screen.
  POINT EntryInList(int index) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    list.GetComboBoxInfo(&info);
    RECT item{};
    ::SendMessageW(info.hwndList, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    return ScreenPoint(info.hwndList, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && LOWORD(wParam) == kListId && HIWORD(wParam) == CBN_SELCHANGE) ApplySelected();
    if (message == WM_COMMAND && LOWORD(wParam) == kSaveId && HIWORD(wParam) == BN_CLICKED) SaveAs();
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }

  void Check() override {
    if (KbaLoadRegIntW(L"Dialogs\\Window\\Manager", L"count", 0, 0, 0, 0) != 3) {
      failures_.push_back("the store does not hold three presets");
    }
    if (KbaLoadRegIntW(L"Dialogs\\Window\\Preset7", L"Level", 0, 0, 0, 0) != 2) {
      failures_.push_back("the new preset does not hold the chosen preset's level");
    }
    if (list.GetCount() != 5 || EntryText(4) != L"Evening") failures_.push_back("the list does not end with Evening");
  }
};

int Run(const std::string& screenshot) {
  const window_program::Session session({.registryRoot = "Software\\KelvoPresetStoreWindow", .scheme = 0,
                                         .language = true});
  KbaDeleteRegKeyW(nullptr, nullptr);
  KbaSaveRegIntW(L"Dialogs\\Window\\Manager", L"count", 2, 0);
  KbaSaveRegIntW(L"Dialogs\\Window\\Manager", L"unique", 7, 0);
  const wchar_t* names[] = {L"Morning", L"Noon"};
  for (int i = 0; i < 2; ++i) {
    const std::wstring entry = L"Dialogs\\Window\\Manager\\" + std::to_wstring(i);
    const std::wstring preset = L"Preset" + std::to_wstring(i + 3);
    KbaSaveRegStringW(entry.c_str(), L"name", names[i], 0);
    KbaSaveRegStringW(entry.c_str(), L"keyName", preset.c_str(), 0);
    KbaSaveRegIntW((L"Dialogs\\Window\\" + preset).c_str(), L"Level", i + 1, 0);
  }
  std::vector<std::string> failures;
  {
    PresetFrame frame(screenshot);
    window_program::CreateFrameWindow(frame, L"Presets", kFramePlace, kFrameSize);
    if (!frame.list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, RECT{20, 20, 260, 220},
                           &frame, kListId) ||
        !frame.save.Create(L"Save as...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{270, 20, 390, 46}, &frame,
                           kSaveId) ||
        !frame.remove.Create(L"Delete", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{270, 56, 390, 82}, &frame,
                             kDeleteId)) {
      throw std::runtime_error("the controls could not be made");
    }
    frame.CPresetManager::Attach(&frame, &frame.list, &frame.remove, kKey, TRUE);
    frame.SetSteps({
        {"the list starts with the built-in entries", [] {},
         [&] { return frame.list.GetCount() == 4 && frame.list.GetCurSel() == 0 && !frame.remove.IsWindowEnabled(); }},
        // The click opens and closes the list: sent again only while it is closed.
        {"a click opens the list",
         [&] {
           if (!frame.list.GetDroppedState()) qt::FakeClick(CentreOf(frame.list.m_hWnd));
         },
         [&] { return frame.list.GetDroppedState() != FALSE; }},
        {"a click chooses Noon, which can be deleted", [&] { qt::FakeClick(frame.EntryInList(3)); },
         [&] {
           return frame.list.GetCurSel() == 3 && frame.level == 2 && frame.remove.IsWindowEnabled() &&
                  !frame.list.GetDroppedState() && !::GetCapture();
         }},
        {"a click on Save as opens the name dialog", [&] { qt::FakeClick(CentreOf(frame.save.m_hWnd)); },
         [&] { return frame.NameDialog() != nullptr && !::GetCapture(); }},
        // Typed over the whole field, so that typing it again gives the same name.
        {"the name is typed",
         [&] {
           ::SendDlgItemMessageW(frame.NameDialog(), CPresetSaveDialog::kNameId, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
           qt::FakeTyping(L"Evening");
         },
         [&] {
           wchar_t text[64] = {};
           ::GetDlgItemTextW(frame.NameDialog(), CPresetSaveDialog::kNameId, text, 64);
           return std::wstring(text) == L"Evening";
         }},
        {"the screen photographed with the name dialog open",
         [&] { frame.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_name.png"); }, [] { return true; }},
        {"Return stores the preset and selects it",
         [&] {
           if (frame.NameDialog()) qt::FakeKey(kReturnKey);
         },
         [&] {
           return !frame.NameDialog() && frame.list.GetCurSel() == 4 && frame.remove.IsWindowEnabled();
         }},
    });
    failures = frame.Run(true);
    frame.FreeItemData();
  }
  return window_program::ReportFailures("klu_preset_store_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_preset_store_window", Run); }
