// SPDX-License-Identifier: GPL-3.0-or-later
// The history combo box: what it writes to the registry and reads back, the history length
// from the preference, the default entry that is dropped and never saved, and adding texts.
#include "klu/controls/values/history_combo_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/controls/values/tests/value_test_dialog.h"
#include "platform/ui/combobox.h"

namespace {

// Each test seeds or leaves empty a registry key, creates a combo on the dialog window, loads the
// history, acts on it, and then checks both the list and the raw stored strings. The entries lie
// under numbered values from "0" up, beside a TopStringSelected flag that decides whether the
// first one is selected after loading. LoadHistory comes after Make and ties the combo to its key;
// a SaveHistory call without it leaves the Test key untouched. The registry is the state shared
// between combos, so a second combo stands for the next time the dialog opens.
constexpr wchar_t kKey[] = L"History\\Test";

class HistoryComboBoxTest : public value_test::ValueDialogTest {
 protected:
  // The root is set before the delete so that the delete hits this test's own keys. The length is
  // written again because the clamping test changes it and it lies outside the deleted History
  // key.
  void SetUp() override {
    ValueDialogTest::SetUp();
    KbaSetRegRoot("Software\\KelvoHistoryTest");
    KbaDeleteRegKeyRecursiveW(L"History", 0);
    KbaSaveRegIntW(L"Preferences", L"HistoryCombo", 10, 0);
  }
  void Make(CHistoryComboBox& combo) {
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | WS_VSCROLL, RECT{10, 10, 200, 200}, &dialog_, 61));
  }
  static std::vector<std::wstring> Entries(CHistoryComboBox& combo) {
    std::vector<std::wstring> out;
    for (int i = 0; i < combo.GetCount(); ++i) {
      CString text;
      combo.GetLBText(i, text);
      out.emplace_back(text.GetString());
    }
    return out;
  }
  // The "(none)" default tells a missing value from one stored empty. The loaded string belongs to
  // the caller, so it is copied before it is freed.
  static std::wstring Stored(int index) {
    wchar_t* text = KbaLoadRegStringW(kKey, std::to_wstring(index).c_str(), L"(none)", 0);
    std::wstring out(text ? text : L"");
    KbaFreeLoadedStringW(text);
    return out;
  }
  // Writes no end marker: the list ends at the first missing number, which holds because SetUp has
  // deleted any higher ones.
  static void Store(const std::vector<std::wstring>& entries, BOOL topSelected) {
    for (size_t i = 0; i < entries.size(); ++i) {
      KbaSaveRegStringW(kKey, std::to_wstring(i).c_str(), entries[i].c_str(), 0);
    }
    KbaSaveRegBOOLW(kKey, L"TopStringSelected", topSelected, 0);
  }
};

TEST_F(HistoryComboBoxTest, SavesTheTextFirstAndEachEntryOnce) {
  Store({L"b", L"A", L"c"}, FALSE);
  CHistoryComboBox combo;
  Make(combo);
  EXPECT_EQ(3, combo.LoadHistory(L"Test"));
  EXPECT_EQ(-1, combo.GetCurSel());
  // Matching ignores case, so "a" replaces "A": b, A, c is stored as a, b, c and number 3 stays
  // missing.
  combo.SetWindowText(L"a");
  combo.SaveHistory();
  EXPECT_EQ(L"a", Stored(0));
  EXPECT_EQ(L"b", Stored(1));
  EXPECT_EQ(L"c", Stored(2));
  EXPECT_EQ(L"(none)", Stored(3));
  // The default is the opposite of the expected result, so a flag that was not written would fail
  // here.
  EXPECT_TRUE(KbaLoadRegBOOLW(kKey, L"TopStringSelected", FALSE, 0));
  // Loaded again: the saved text is the selected top entry.
  CHistoryComboBox again;
  Make(again);
  again.LoadHistory(L"Test");
  EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c"}), Entries(again));
  EXPECT_EQ(0, again.GetCurSel());
  EXPECT_STREQ(L"a", ComboGetCurrentText(again).GetString());
}

TEST_F(HistoryComboBoxTest, AnEmptyTextSavesTheEntriesAndSelectsNothingNextTime) {
  Store({L"x", L"y"}, TRUE);
  CHistoryComboBox combo;
  Make(combo);
  combo.LoadHistory(L"Test");
  // The TRUE flag has selected "x", so the selection is cleared as well as the text.
  combo.SetCurSel(-1);
  combo.SetWindowText(L"");
  combo.SaveHistory();
  EXPECT_EQ(L"x", Stored(0));
  EXPECT_EQ(L"y", Stored(1));
  EXPECT_FALSE(KbaLoadRegBOOLW(kKey, L"TopStringSelected", TRUE, 0));
  CHistoryComboBox again;
  Make(again);
  again.LoadHistory(L"Test");
  EXPECT_EQ(-1, again.GetCurSel());
}

TEST_F(HistoryComboBoxTest, LoadingStopsAtAnErrorEntry) {
  Store({L"one", L"ERROR", L"three"}, TRUE);
  CHistoryComboBox combo;
  Make(combo);
  // "ERROR" at number 1 ends the loading, so "three" is not reached although it is stored.
  EXPECT_EQ(1, combo.LoadHistory(L"Test"));
  EXPECT_EQ(std::vector<std::wstring>{L"one"}, Entries(combo));
}

TEST_F(HistoryComboBoxTest, TheLengthPreferenceIsClamped) {
  struct Case {
    int stored, length;
  };
  // 1 is raised to 2, 500 is lowered to 100 and 25 passes unchanged. Reading the length needs no
  // window.
  for (const Case& c : {Case{1, 2}, Case{500, 100}, Case{25, 25}}) {
    KbaSaveRegIntW(L"Preferences", L"HistoryCombo", c.stored, 0);
    EXPECT_EQ(c.length, CHistoryComboBox().GetHistoryLength()) << c.stored;
  }
  KbaSaveRegIntW(L"Preferences", L"HistoryCombo", 1, 0);
  CHistoryComboBox combo;
  Make(combo);
  combo.LoadHistory(L"Test");
  // With room for two, the list goes p, then q p, then r q: the oldest entry falls off the end.
  for (const wchar_t* text : {L"p", L"q", L"r"}) combo.AddToHistory(text, FALSE);
  EXPECT_EQ((std::vector<std::wstring>{L"r", L"q"}), Entries(combo));
}

TEST_F(HistoryComboBoxTest, AddingATextInTheListOnlySelectsIt) {
  CHistoryComboBox combo;
  Make(combo);
  combo.LoadHistory(L"Test");
  for (const wchar_t* text : {L"c", L"b", L"a"}) combo.AddToHistory(text, FALSE);
  // "B" matches "b" at index 1 without regard to case; neither the order nor the stored spelling
  // changes.
  combo.AddToHistory(L"B", FALSE);
  EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c"}), Entries(combo));
  EXPECT_EQ(1, combo.GetCurSel());
}

TEST_F(HistoryComboBoxTest, TheDefaultTextIsDroppedWhenATextIsAddedAndNeverSaved) {
  CHistoryComboBox combo;
  Make(combo);
  // The default is shown and selected but not counted, hence 0 with one entry in the list.
  EXPECT_EQ(0, combo.LoadHistory(L"Test", L"{name}.jpg"));
  EXPECT_EQ(std::vector<std::wstring>{L"{name}.jpg"}, Entries(combo));
  EXPECT_EQ(0, combo.GetCurSel());
  combo.AddToHistory(L"{date}.jpg", FALSE);
  EXPECT_EQ(std::vector<std::wstring>{L"{date}.jpg"}, Entries(combo));
  // Shown but not yet replaced, the default entry is not saved as an entry.
  CHistoryComboBox fresh;
  Make(fresh);
  fresh.LoadHistory(L"Other", L"{name}.jpg");
  // With the text empty, the list entries are all that SaveHistory could write, so a saved default
  // would turn up at number 0.
  fresh.SetCurSel(-1);
  fresh.SetWindowText(L"");
  fresh.SaveHistory();
  wchar_t* stored = KbaLoadRegStringW(L"History\\Other", L"0", L"(none)", 0);
  EXPECT_STREQ(L"(none)", stored);
  KbaFreeLoadedStringW(stored);
}

TEST_F(HistoryComboBoxTest, NothingIsSavedBeforeAHistoryIsLoadedAndTheEditCanBeLocked) {
  CHistoryComboBox combo;
  Make(combo);
  combo.SetWindowText(L"lost");
  combo.SaveHistory();
  EXPECT_EQ(L"(none)", Stored(0));
  combo.SubclassEdit();
  combo.SetReadOnly(TRUE);
  // A drop-down combo's edit is its child window; the read-only state is checked there, not on the
  // combo.
  const HWND edit = GetWindow(combo.m_hWnd, GW_CHILD);
  ASSERT_NE(nullptr, edit);
  EXPECT_EQ(CHistoryComboBox::kEditId, GetDlgCtrlID(edit));
  EXPECT_NE(0u, static_cast<DWORD>(GetWindowLongPtrW(edit, GWL_STYLE)) & ES_READONLY);
}

}  // namespace
