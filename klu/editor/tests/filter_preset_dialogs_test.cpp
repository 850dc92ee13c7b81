// SPDX-License-Identifier: GPL-3.0-or-later
// The filter preset manager and its import dialog: groups with their presets, all checked at
// the start; the checked presets deleted after the question; a preset file whose preset has a
// name the group has opens the import with that preset unchosen, says so and shows its group
// as mixed; and a damaged file is refused.
#include "klu/editor/filter_preset_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/editor/tests/filter_preset_steps.h"
#include "klu/shell/settings_files/preset_file_entries.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/dialog_test_host.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;
using filter_presets::Record;
using filter_preset_test::SavePreset;

constexpr wchar_t kLevels[] = L"Dialogs\\Filters\\Levels";

std::wstring ActiveTitle() {
  wchar_t title[128] = {};
  GetWindowTextW(GetActiveWindow(), title, 128);
  return title;
}

// Runs the action once the active window has that title.
void WhenWindow(const std::wstring& title, std::function<void()> action) {
  null_host::WhenIdle([title, action] {
    if (ActiveTitle() != title) {
      WhenWindow(title, action);
      return;
    }
    action();
  });
}

// Runs the action once a message box with that button is the active window.
void WhenBox(int button, std::function<void()> action) {
  null_host::WhenIdle([button, action] {
    const std::wstring title = ActiveTitle();
    if (title == L"Filter Preset Manager" || title == L"Import Filter Presets" || !GetDlgItem(GetActiveWindow(), button)) {
      WhenBox(button, action);
      return;
    }
    action();
  });
}

// The longest text of the active window's children: a message box's message.
std::wstring BoxText() {
  std::wstring text;
  for (HWND child = GetWindow(GetActiveWindow(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t line[512] = {};
    GetWindowTextW(child, line, 512);
    if (wcslen(line) > text.size()) text = line;
  }
  return text;
}

void Press(HWND dialog, int id) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

struct Row {
  std::wstring text;
  int check;
  bool operator==(const Row&) const = default;
};

std::vector<Row> Rows(const CPresetListCtrl& list) {
  std::vector<Row> rows;
  for (int i = 0; i < list.GetItemCount(); ++i) rows.push_back({list.GetItemText(i), list.GetItemCheck(i)});
  return rows;
}

class FilterPresetDialogs : public DialogTestHost {
 protected:
  FilterPresetDialogs() : DialogTestHost("Software\\KELVO\\Kelvo Lumiva 13", RECT{100, 80, 700, 480}) {}

  // Exports the group's presets to a preset file and removes them from the settings again.
  std::wstring ExportedFile(const std::vector<std::pair<const wchar_t*, int>>& presets) {
    for (const auto& [name, value] : presets) SavePreset(kLevels, name, value);
    CPresetFileEntries entries;
    const auto groups = filter_presets::ListedGroups();
    for (const Record& record : groups.front().second) {
      SPresetFileEntry entry;
      entry.Set(record.path.c_str(), record.name.c_str(), record.groupKey.c_str(), -1);
      entries.Add(entry);
    }
    const std::filesystem::path file = kelvo::test::MakeTempDir("preset_file") / "presets.kfp";
    EXPECT_TRUE(entries.ExportToFile(kp::Utf8ToWide(file.string()).c_str()));
    KbaDeleteRegKeyRecursiveW(kLevels, 0);
    return kp::Utf8ToWide(file.string());
  }
};

// Every group with presets is listed with its presets, all checked; the checked presets go after
// Yes, and with them their groups.
TEST_F(FilterPresetDialogs, TheManagerListsEveryPresetCheckedAndDeletesTheChecked) {
  SavePreset(filter_presets::kChainGroup, L"Web", 1);
  SavePreset(kLevels, L"Bright", 2);
  SavePreset(kLevels, L"Dark", 3);
  CFilterPresetManagerDlg manager(nullptr);
  std::vector<Row> shown;
  std::wstring asked;
  WhenWindow(L"Filter Preset Manager", [&] {
    const HWND window = manager.m_hWnd;
    shown = Rows(manager.List());
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, CFilterPresetManagerDlg::kExport)));
    Press(window, CFilterPresetManagerDlg::kUncheckAll);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, CFilterPresetManagerDlg::kExport)));
    Press(window, CFilterPresetManagerDlg::kCheckAll);
    WhenBox(IDYES, [&] {
      asked = BoxText();
      Press(GetActiveWindow(), IDYES);
    });
    Press(window, CFilterPresetManagerDlg::kDeleteChecked);
    EXPECT_TRUE(Rows(manager.List()).empty());
    Press(window, IDOK);
  });
  manager.DoModal();
  EXPECT_EQ(shown, (std::vector<Row>{{FilterPresetGroupName(filter_presets::kChainGroup), 1},
                                     {L"Web", 1},
                                     {FilterPresetGroupName(kLevels), 1},
                                     {L"Bright", 1},
                                     {L"Dark", 1}}));
  EXPECT_EQ(asked, LoadText(31109));
  EXPECT_TRUE(filter_presets::ListedGroups().empty());
}

// A preset whose name the group has starts unchosen, message 31106 says so and the group is mixed;
// OK imports only the chosen preset, under the group's next key.
TEST_F(FilterPresetDialogs, APresetWhoseNameTheGroupHasStartsUnchosen) {
  const std::wstring file = ExportedFile({{L"Bright", 11}, {L"Soft", 22}});
  SavePreset(kLevels, L"Bright", 5);
  CFilterPresetManagerDlg manager(nullptr);
  std::wstring told;
  std::vector<Row> offered;
  WhenWindow(L"Filter Preset Manager", [&] {
    WhenBox(IDOK, [&] {
      told = BoxText();
      Press(GetActiveWindow(), IDOK);
      WhenWindow(L"Import Filter Presets", [&] {
        const HWND import = GetActiveWindow();
        offered = Rows(static_cast<CFilterPresetImportDlg*>(CWnd::FromHandlePermanent(import))->List());
        Press(import, IDOK);
      });
    });
    manager.ImportFrom(file);
    Press(manager.m_hWnd, IDOK);
  });
  manager.DoModal();
  EXPECT_EQ(told, LoadText(31106));
  EXPECT_EQ(offered, (std::vector<Row>{{FilterPresetGroupName(kLevels), 2}, {L"Bright", 0}, {L"Soft", 1}}));
  const std::vector<StoredPreset> presets = LoadPresetList(kLevels);
  ASSERT_EQ(presets.size(), 2u);
  EXPECT_EQ(presets[1].name, L"Soft");
  EXPECT_EQ(presets[1].keyName, L"Preset1");
  EXPECT_EQ(KbaLoadRegIntW((std::wstring(kLevels) + L"\\Preset1").c_str(), L"InputMinValueRGB", -1, -1, 100, 0), 22);
}

// A file changed after its checksum was written, or one whose presets name a group that is no
// filter's (a settings key of the program), gives message 30472 and imports nothing.
TEST_F(FilterPresetDialogs, ADamagedOrForeignFileIsRefused) {
  SavePreset(L"Preferences\\General", L"Startup", 7);
  CPresetFileEntries foreign;
  SPresetFileEntry entry;
  const std::wstring key = filter_presets::PresetPath(L"Preferences\\General", L"Preset0");
  entry.Set(key.c_str(), L"Startup", L"Preferences\\General", -1);
  foreign.Add(entry);
  const std::wstring foreignFile = kp::Utf8ToWide((kelvo::test::MakeTempDir("foreign") / "foreign.kfp").string());
  ASSERT_TRUE(foreign.ExportToFile(foreignFile.c_str()));
  KbaDeleteRegKeyRecursiveW(L"Preferences", 0);
  const std::wstring file = ExportedFile({{L"Bright", 11}});
  const std::string path = kp::WideToUtf8(file);
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const size_t at = bytes.find(std::string("B\0r\0i", 5));
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'G';
  std::ofstream(path, std::ios::binary) << bytes;
  CFilterPresetManagerDlg manager(nullptr);
  std::wstring told;
  WhenWindow(L"Filter Preset Manager", [&] {
    WhenBox(IDOK, [&] {
      told = BoxText();
      Press(GetActiveWindow(), IDOK);
    });
    manager.ImportFrom(file);
    Press(manager.m_hWnd, IDOK);
  });
  manager.DoModal();
  EXPECT_EQ(told, LoadText(30472));
  EXPECT_TRUE(LoadPresetList(kLevels).empty());

  CFilterPresetManagerDlg again(nullptr);
  told.clear();
  WhenWindow(L"Filter Preset Manager", [&] {
    WhenBox(IDOK, [&] {
      told = BoxText();
      Press(GetActiveWindow(), IDOK);
    });
    again.ImportFrom(foreignFile);
    Press(again.m_hWnd, IDOK);
  });
  again.DoModal();
  EXPECT_EQ(told, LoadText(30472));
  EXPECT_TRUE(LoadPresetList(L"Preferences\\General").empty());
}

}  // namespace
