// SPDX-License-Identifier: GPL-3.0-or-later
// The preset store on the headless host: the list it fills, what it loads when an entry is
// chosen, saving (with the name dialog and the replace question answered as a user would) and
// deleting, with the registry layout after each step.
#include "klu/shell/presets/preset_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/acquire/preset_save_dialog.h"
#include "klu/shell/options/registry_values.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/com/hresult.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

constexpr wchar_t kKey[] = L"Dialogs\\Test";

struct Load {
  std::wstring key;
  BOOL useDefaults, isLastUsed;
  friend bool operator==(const Load&, const Load&) = default;
};

// An owner with one setting, "Level", written and read under the keys it is given.
class Owner : public CPresetManager {
 public:
  void LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) override {
    loads.push_back({key.GetString(), useDefaults, isLastUsed});
    level = 0;
    if (!useDefaults) level = KbaLoadRegIntW(key.GetString(), L"Level", level, 0, 0, 0);
  }
  void SaveSettings(CString key, BOOL) override { KbaSaveRegIntW(key.GetString(), L"Level", level, 0); }
  void OnPresetApplied() override { ++applied; }

  int level = 0;
  int applied = 0;
  std::vector<Load> loads;
};

std::wstring ItemText(HWND dialog, int id) {
  wchar_t text[512] = {};
  GetDlgItemTextW(dialog, id, text, 512);
  return text;
}

class PresetStoreTest : public OwnedDialogTest {
 protected:
  PresetStoreTest() : OwnedDialogTest("Software\\KelvoPresetStoreTest", L"PresetOwner") {}
  void TearDown() override {
    owner_.FreeItemData();
    combo_.Detach();
    button_.Detach();
    OwnedDialogTest::TearDown();
  }
  void Attach(DWORD sort = 0) {
    combo_.Attach(CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | sort, 10, 10, 200,
                                  200, window_, reinterpret_cast<HMENU>(100), nullptr, nullptr));
    button_.Attach(CreateWindowExW(0, L"Button", L"Delete", WS_CHILD | WS_VISIBLE, 220, 10, 80, 24, window_,
                                   reinterpret_cast<HMENU>(101), nullptr, nullptr));
    owner_.Attach(&ownerWnd_, &combo_, &button_, kKey, TRUE);
  }
  std::vector<std::wstring> Entries() {
    std::vector<std::wstring> texts;
    for (int i = 0; i < combo_.GetCount(); ++i) {
      CString text;
      combo_.GetLBText(i, text);
      texts.emplace_back(text.GetString());
    }
    return texts;
  }
  // Saves the owner's level as a preset of that name; each question that follows is answered
  // in turn and its text kept.
  void SaveAs(const std::wstring& name, int level, std::vector<int> answers = {}) {
    owner_.level = level;
    null_host::WhenIdle([name] {
      const HWND dialog = GetActiveWindow();
      SetDlgItemTextW(dialog, CPresetSaveDialog::kNameId, name.c_str());
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    for (const int answer : answers) Answer(answer);
    owner_.SaveAs();
  }
  void Answer(int button) {
    null_host::WhenIdle([this, button] {
      const HWND box = GetActiveWindow();
      questions_.push_back(ItemText(box, 0xFFFF));
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    });
  }
  static int Int(const std::wstring& key, const wchar_t* name) {
    return KbaLoadRegIntW(key.c_str(), name, -1, 0, 0, 0);
  }
  static std::wstring Str(const std::wstring& key, const wchar_t* name) {
    return LoadRegString(key.c_str(), name, L"(none)");
  }
  std::wstring SelectedKeyName() {
    const auto* keyName = reinterpret_cast<const std::wstring*>(combo_.GetItemData(combo_.GetCurSel()));
    return keyName ? *keyName : L"";
  }

  CComboBox combo_;
  CWnd button_;
  Owner owner_;
  std::vector<std::wstring> questions_;
};

TEST_F(PresetStoreTest, ANewListStartsWithTheLastUsedSettingsAndTheBuiltInEntriesNeverEnableDelete) {
  KbaSaveRegIntW(L"Dialogs\\Test\\LastUsed", L"Level", 4, 0);
  KbaSaveRegIntW(L"Dialogs\\Test\\Manager", L"count", 2, 0);
  KbaSaveRegStringW(L"Dialogs\\Test\\Manager\\0", L"name", L"Soft", 0);
  KbaSaveRegStringW(L"Dialogs\\Test\\Manager\\0", L"keyName", L"Preset3", 0);
  KbaSaveRegStringW(L"Dialogs\\Test\\Manager\\1", L"name", L"Hard", 0);
  KbaSaveRegStringW(L"Dialogs\\Test\\Manager\\1", L"keyName", L"Preset1", 0);
  KbaSaveRegIntW(L"Dialogs\\Test\\Preset1", L"Level", 9, 0);
  Attach();
  EXPECT_EQ(Entries(), (std::vector<std::wstring>{Text(31107), Text(31103), L"Soft", L"Hard"}));
  EXPECT_EQ(combo_.GetCurSel(), 0);
  EXPECT_EQ(owner_.level, 4);
  EXPECT_EQ(owner_.loads, (std::vector<Load>{{L"Dialogs\\Test\\LastUsed", FALSE, TRUE}}));
  EXPECT_FALSE(button_.IsWindowEnabled());

  const struct Case {
    int select;
    Load load;
    int level;
    bool deletable;
  } cases[] = {
      {3, {L"Dialogs\\Test\\Preset1", FALSE, FALSE}, 9, true},
      {1, {L"Dialogs\\Test\\", TRUE, FALSE}, 0, false},
      {0, {L"Dialogs\\Test\\LastUsed", FALSE, TRUE}, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select);
    owner_.loads.clear();
    combo_.SetCurSel(c.select);
    owner_.ApplySelected();
    EXPECT_EQ(owner_.loads, std::vector<Load>{c.load});
    EXPECT_EQ(owner_.level, c.level);
    EXPECT_EQ(button_.IsWindowEnabled() != FALSE, c.deletable);
    // A built-in entry is never deleted; a preset is only after Yes.
    if (c.deletable) Answer(IDNO);
    owner_.DeleteSelected();
    EXPECT_EQ(combo_.GetCount(), 4);
    EXPECT_EQ(questions_.size(), 1u);
  }

  // A changed setting leaves no entry selected.
  owner_.UpdateDeleteButton();
  EXPECT_EQ(combo_.GetCurSel(), -1);
  EXPECT_FALSE(button_.IsWindowEnabled());
  owner_.loads.clear();
  owner_.SelectDefault();
  EXPECT_EQ(combo_.GetCurSel(), 1);
  EXPECT_EQ(owner_.loads, (std::vector<Load>{{L"", TRUE, FALSE}}));
  owner_.level = 6;
  owner_.SaveLastUsed();
  EXPECT_EQ(Int(L"Dialogs\\Test\\LastUsed", L"Level"), 6);
}

TEST_F(PresetStoreTest, KeyNamesOnlyGrowAndDeletingRenumbersTheList) {
  Attach();
  SaveAs(L"One", 1);
  SaveAs(L"Two", 2);
  SaveAs(L"Three", 3);
  EXPECT_EQ(Entries(), (std::vector<std::wstring>{Text(31107), Text(31103), L"One", L"Two", L"Three"}));
  EXPECT_EQ(SelectedKeyName(), L"Preset2");
  EXPECT_TRUE(button_.IsWindowEnabled());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Int(L"Dialogs\\Test\\Preset" + std::to_wstring(i), L"Level"), i + 1);

  // Deleting the last entry selects the one before it and applies it.
  Answer(IDYES);
  owner_.DeleteSelected();
  EXPECT_EQ(questions_.back(), L"Do you want to delete the preset \"Three\"?");
  EXPECT_EQ(Int(L"Dialogs\\Test\\Manager", L"count"), 2);
  EXPECT_EQ(Int(L"Dialogs\\Test\\Manager", L"unique"), 3);
  EXPECT_EQ(Int(L"Dialogs\\Test\\Preset2", L"Level"), -1);
  EXPECT_EQ(combo_.GetCurSel(), 3);
  EXPECT_EQ(owner_.level, 2);

  SaveAs(L"Four", 4);
  EXPECT_EQ(Str(L"Dialogs\\Test\\Manager\\2", L"keyName"), L"Preset3");

  // Declining changes nothing; after Yes the first entry goes and the rest move up.
  combo_.SetCurSel(2);
  Answer(IDNO);
  owner_.DeleteSelected();
  EXPECT_EQ(Int(L"Dialogs\\Test\\Manager", L"count"), 3);
  Answer(IDYES);
  owner_.DeleteSelected();
  EXPECT_EQ(Entries(), (std::vector<std::wstring>{Text(31107), Text(31103), L"Two", L"Four"}));
  EXPECT_EQ(Str(L"Dialogs\\Test\\Manager\\0", L"name"), L"Two");
  EXPECT_EQ(Str(L"Dialogs\\Test\\Manager\\1", L"keyName"), L"Preset3");
  EXPECT_EQ(Str(L"Dialogs\\Test\\Manager\\2", L"name"), L"(none)");
  EXPECT_EQ(Int(L"Dialogs\\Test\\Manager", L"unique"), 4);
  EXPECT_EQ(combo_.GetCurSel(), 2);
  EXPECT_EQ(owner_.level, 2);
}

TEST_F(PresetStoreTest, SavingUnderAnExistingNameAsksBeforeReplacingIt) {
  Attach();
  SaveAs(L"Portrait", 1);
  SaveAs(L"Port", 2);
  // The same name asks; No keeps the preset as it was.
  SaveAs(L"Port", 5, {IDNO});
  EXPECT_EQ(questions_, (std::vector<std::wstring>{L"A preset named \"Port\" exists already. Do you want to replace it?"}));
  EXPECT_EQ(Int(L"Dialogs\\Test\\Preset1", L"Level"), 2);
  // Yes rewrites it without a new entry, and selects its own entry, not the longer name's.
  combo_.SetCurSel(0);
  SaveAs(L"Port", 7, {IDYES});
  EXPECT_EQ(Int(L"Dialogs\\Test\\Preset1", L"Level"), 7);
  EXPECT_EQ(Int(L"Dialogs\\Test\\Manager", L"count"), 2);
  EXPECT_EQ(SelectedKeyName(), L"Preset1");
  // A name that differs only in case is another preset.
  SaveAs(L"port", 8);
  EXPECT_EQ(Int(L"Dialogs\\Test\\Manager", L"count"), 3);
  EXPECT_EQ(questions_.size(), 2u);
  // The dialog remembers the names entered (its history ignores case).
  EXPECT_EQ(LoadRegString(L"History\\PresetSaveName", L"0", L""), L"Port");
  EXPECT_EQ(LoadRegString(L"History\\PresetSaveName", L"1", L""), L"Portrait");
}

TEST_F(PresetStoreTest, ASortedListKeepsNewPresetsBelowTheBuiltInEntries) {
  Attach(CBS_SORT);
  SaveAs(L"AAA", 1);
  EXPECT_EQ(Entries(), (std::vector<std::wstring>{Text(31107), Text(31103), L"AAA"}));
  EXPECT_EQ(combo_.GetCurSel(), 2);
  EXPECT_EQ(SelectedKeyName(), L"Preset0");
}

}  // namespace
