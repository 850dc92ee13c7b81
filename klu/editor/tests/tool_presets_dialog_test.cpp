// SPDX-License-Identifier: GPL-3.0-or-later
// The tool presets dialog over a test tool with one setting: choosing applies at once, Cancel puts
// back the opening's settings and OK keeps the last choice, Defaults deselects, Save and Delete
// change the stored list, and each tool keeps a list of its own; the view's command opens it over
// the current tool.
#include "klu/editor/tool_presets_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/acquire/preset_save_dialog.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_tools.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "klu/tests/dialog_test_host.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "platform/ui/listbox.h"

namespace {

namespace null_host = kp::ui::null_host;

class SizeTool : public CKluEditorTool {
 public:
  explicit SizeTool(const wchar_t* subkey) : subkey_(subkey) {}
  void GetRegistrySubkey(CString& key) override { key += subkey_; }
  void LoadSettings(CString key, int useDefaults, int) override {
    size = useDefaults ? kDefault : KbaLoadRegIntW(key.GetString(), L"Size", kDefault, 0, 1000, 0);
  }
  void SaveSettings(CString key, int) override { KbaSaveRegIntW(key.GetString(), L"Size", size, 0); }

  static constexpr int kDefault = 10;
  int size = kDefault;

 private:
  const wchar_t* subkey_;
};

void StorePreset(const std::wstring& key, int index, const wchar_t* name, int size) {
  const std::wstring keyName = L"Preset" + std::to_wstring(index);
  const std::wstring entry = key + L"\\Manager\\" + std::to_wstring(index);
  KbaSaveRegStringW(entry.c_str(), L"name", name, 0);
  KbaSaveRegStringW(entry.c_str(), L"keyName", keyName.c_str(), 0);
  KbaSaveRegIntW((key + L"\\" + keyName).c_str(), L"Size", size, 0);
  KbaSaveRegIntW((key + L"\\Manager").c_str(), L"count", index + 1, 0);
  KbaSaveRegIntW((key + L"\\Manager").c_str(), L"unique", index + 1, 0);
}

std::vector<std::wstring> Entries(HWND list) {
  std::vector<std::wstring> entries;
  const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[128] = {};
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    entries.push_back(text);
  }
  return entries;
}

void Choose(HWND dialog, int index) {
  const HWND list = GetDlgItem(dialog, CEditorToolPresetsDlg::kPresetList);
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CEditorToolPresetsDlg::kPresetList, LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(list));
}

// The button's press as its dialog hears it.
void Click(HWND dialog, int id) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

bool DeleteEnabled(HWND dialog) { return IsWindowEnabled(GetDlgItem(dialog, CEditorToolPresetsDlg::kDeleteButton)); }

// Runs the dialog over the tool; `steps` works it once it is open.
void RunDialog(SizeTool& tool, std::function<void(HWND)> steps) {
  CEditorToolPresetsDlg dialog(nullptr, &tool, POINT{120, 90});
  null_host::WhenIdle([steps, &dialog] { steps(dialog.m_hWnd); });
  dialog.DoModal();
}

class ToolPresetsDialog : public DialogTestHost {
 protected:
  ToolPresetsDialog() : DialogTestHost("Software\\KelvoToolPresetsTest", RECT{100, 80, 700, 480}) {}
};

// Each choice applies at once; Cancel brings back the size of the opening, OK keeps the choice.
// Defaults give the tool's own size, deselect the list and disable Delete.
TEST_F(ToolPresetsDialog, ChoicesApplyAtOnceAndCancelPutsTheOpeningBack) {
  StorePreset(L"ToolPresets\\Brush", 0, L"Small", 3);
  StorePreset(L"ToolPresets\\Brush", 1, L"Large", 40);
  SizeTool tool(L"\\Brush");
  tool.size = 17;
  std::vector<int> seen;
  RunDialog(tool, [&](HWND dialog) {
    EXPECT_EQ(Entries(GetDlgItem(dialog, CEditorToolPresetsDlg::kPresetList)),
              (std::vector<std::wstring>{L"Small", L"Large"}));
    EXPECT_FALSE(DeleteEnabled(dialog));
    Choose(dialog, 1);
    seen.push_back(tool.size);
    EXPECT_TRUE(DeleteEnabled(dialog));
    Choose(dialog, 0);
    seen.push_back(tool.size);
    Click(dialog, CEditorToolPresetsDlg::kDefaultsButton);
    seen.push_back(tool.size);
    EXPECT_EQ(SendDlgItemMessageW(dialog, CEditorToolPresetsDlg::kPresetList, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_FALSE(DeleteEnabled(dialog));
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(seen, (std::vector<int>{40, 3, SizeTool::kDefault}));
  EXPECT_EQ(tool.size, 17);

  RunDialog(tool, [](HWND dialog) {
    Choose(dialog, 1);
    Click(dialog, IDOK);
  });
  EXPECT_EQ(tool.size, 40);
}

// Save stores the tool's size under a new name; Delete, answered Yes, removes the chosen preset.
TEST_F(ToolPresetsDialog, SaveAddsAPresetAndDeleteRemovesIt) {
  SizeTool tool(L"\\Eraser");
  tool.size = 25;
  RunDialog(tool, [](HWND dialog) {
    null_host::WhenIdle([] {
      const HWND ask = GetActiveWindow();
      SetDlgItemTextW(ask, CPresetSaveDialog::kNameId, L"Wide");
      Click(ask, IDOK);
    });
    Click(dialog, CEditorToolPresetsDlg::kSaveButton);
    EXPECT_EQ(Entries(GetDlgItem(dialog, CEditorToolPresetsDlg::kPresetList)), (std::vector<std::wstring>{L"Wide"}));
    Click(dialog, IDOK);
  });
  tool.size = 1;
  RunDialog(tool, [&](HWND dialog) {
    Choose(dialog, 0);
    EXPECT_EQ(tool.size, 25);
    null_host::WhenIdle([] { Click(GetActiveWindow(), IDYES); });
    Click(dialog, CEditorToolPresetsDlg::kDeleteButton);
    EXPECT_TRUE(Entries(GetDlgItem(dialog, CEditorToolPresetsDlg::kPresetList)).empty());
    Click(dialog, IDOK);
  });
  EXPECT_EQ(KbaLoadRegIntW(L"ToolPresets\\Eraser\\Manager", L"count", -1, -1, 100, 0), 0);
}

// Presets of one tool never show for another.
TEST_F(ToolPresetsDialog, EachToolKeepsItsOwnList) {
  StorePreset(L"ToolPresets\\Brush", 0, L"Small", 3);
  StorePreset(L"ToolPresets\\Clone", 0, L"Soft", 8);
  const struct {
    const wchar_t* subkey;
    std::vector<std::wstring> entries;
  } cases[] = {{L"\\Brush", {L"Small"}}, {L"\\Clone", {L"Soft"}}, {L"\\Eraser", {}}};
  for (const auto& c : cases) {
    SizeTool tool(c.subkey);
    RunDialog(tool, [&](HWND dialog) {
      EXPECT_EQ(Entries(GetDlgItem(dialog, CEditorToolPresetsDlg::kPresetList)), c.entries);
      Click(dialog, IDCANCEL);
    });
  }
}

using ToolPresetsFromTheView = editor_view_test::EditorViewFixture;

// The view's command opens the dialog over the current tool's presets; a choice and Cancel close
// it, and the leak checker finds none of their key names left behind.
TEST_F(ToolPresetsFromTheView, TheCommandOpensTheCurrentToolsList) {
  Open("plasma:", "64x48");
  view_->SelectTool(kToolFill, kSelectNormal);
  CKluEditorTool* tool = view_->CurrentTool();
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(view_->CurrentToolId(), kToolFill);
  CString subkey;
  tool->GetRegistrySubkey(subkey);
  const std::wstring key = std::wstring(L"ToolPresets") + subkey.GetString();
  StorePreset(key, 0, L"First", 3);
  StorePreset(key, 1, L"Second", 4);
  std::vector<std::wstring> entries;
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    entries = Entries(GetDlgItem(dialog, CEditorToolPresetsDlg::kPresetList));
    Choose(dialog, 1);
    Click(dialog, IDCANCEL);
  });
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_TOOLPRESETS, 0);
  EXPECT_EQ(entries, (std::vector<std::wstring>{L"First", L"Second"}));
}

}  // namespace
