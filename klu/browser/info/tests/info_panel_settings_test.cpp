// SPDX-License-Identifier: GPL-3.0-or-later
// The information panel's display modes on the headless host with a real registry store: the
// record's value names written and read back, missing and foreign values, and the settings
// dialog worked by clicks on its lines and buttons: the defaults, a preset saved and applied
// again, OK storing the last used record and Cancel leaving the table alone.
#include "klu/browser/info/info_panel_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/acquire/preset_save_dialog.h"
#include "klu/browser/info/info_panel_captions.h"
#include "klu/browser/info/info_panel_display_modes.h"
#include "klu/browser/info/info_panel_fields.h"
#include "klu/shell/options/registry_values.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;
using Dialog = CInformationPanelSettings;

// Exercises the display modes at three places: the list's lines, the process-wide table and the
// registry record. Plain tests check the table's layout and the caption cutting; the fixture's
// tests start from the default modes. Dialog tests hand Run a list of steps, which act while the
// modal loop is running and copy what they see into local vectors. The expectations on those
// vectors follow after Run returns, when the dialog no longer exists.
constexpr wchar_t kRecord[] = L"Dialogs\\Test\\Record";

// The table row of a token or item name.
int RowOf(const std::wstring& name) {
  for (int i = 0; i < InfoPanelFieldCount(); ++i) {
    if (name == InfoPanelFields()[i].name) return i;
  }
  // The failure does not stop the test, so a valid row is returned and callers can still index the
  // table with it.
  ADD_FAILURE() << "no row " << testing::PrintToString(name);
  return 0;
}

// A snapshot for comparing the whole table before and after an action; group rows are included.
std::vector<int> TableModes() {
  std::vector<int> modes;
  for (int i = 0; i < InfoPanelFieldCount(); ++i) modes.push_back(InfoPanelFields()[i].displayMode);
  return modes;
}

POINT CentreOnScreen(HWND window, RECT r) {
  // The box is given in client coordinates, and the click helper is handed a screen point. A box
  // from (23, 43) to (36, 56) has its centre at (29, 49), well inside it.
  POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::ClientToScreen(window, &centre);
  return centre;
}

class InfoPanelSettingsTest : public OwnedDialogTest {
 protected:
  InfoPanelSettingsTest() : OwnedDialogTest("Software\\KelvoInfoPanelSettingsTest", L"InfoPanelOwner", {700, 700}) {}
  void SetUp() override {
    OwnedDialogTest::SetUp();
    // The table outlives each test, so modes left by an earlier one are cleared before the body
    // runs.
    ResetInfoPanelDisplayModes();
  }
  void TearDown() override {
    // Leaves the defaults behind for whatever uses the table next in the same process.
    ResetInfoPanelDisplayModes();
    OwnedDialogTest::TearDown();
  }

  // Runs the dialog; each step acts on it once the dialog waits for input (a step queues what
  // answers a window it opens before the next step is queued), then `end` is pressed. Buttons
  // are pressed by their command, the lines' boxes clicked with the mouse. Answers what the
  // dialog returned.
  INT_PTR Run(const std::vector<std::function<void(Dialog&)>>& steps, int end) {
    Dialog dialog(nullptr, &ownerWnd_);
    // The function captures itself by reference to queue the next step. It and the dialog are
    // locals of Run, so they live until DoModal returns.
    std::function<void(size_t)> queue = [&](size_t i) {
      // The index is captured by value because the call that queued the callback has returned by
      // the time it runs.
      null_host::WhenIdle([&, i] {
        // The index one past the last step presses the closing button: with two steps, indexes 0
        // and 1 act on the dialog and index 2 ends it.
        if (i == steps.size()) return Press(dialog.m_hWnd, end);
        steps[i](dialog);
        queue(i + 1);
      });
    };
    // Queued before DoModal, which blocks until the dialog ends.
    queue(0);
    return dialog.DoModal();
  }
  // Presses a button at once; one that opens a window or ends the dialog is pressed by a posted
  // command instead (Press).
  static void Send(Dialog& dialog, int id) {
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  }
  // Shows only the group of the row, scrolled to the row, and clicks the row's box.
  static void ClickMode(Dialog& dialog, int row) {
    CInformationPanelListCtrl& list = dialog.List();
    Send(dialog, Dialog::kCollapseId);
    // Climbs from the row to the nearest group header above it, so the row must have one.
    int group = row;
    while (InfoPanelFields()[group].kind != kInfoFieldGroup) --group;
    // After the collapse only group headers are visible, so the header's visible index differs
    // from its table row.
    list.ToggleExpand(VisibleLine(list, group));
    // Looked up only now, because the row has no visible index until its group is open.
    const int line = VisibleLine(list, row);
    list.RestoreView(line, line);  // scrolled to the line
    null_host::AdvanceClock(1000);  // clicks apart, never a double click
    null_host::Click(CentreOnScreen(list.m_hWnd, list.GetCheckBoxRect(line)));
  }
  static int VisibleLine(CInformationPanelListCtrl& list, int row) {
    for (int i = 0; i < list.GetItemCount(); ++i) {
      // Goes from the visible line to its index among all lines, and from there to the table row.
      if (list.FieldIndex(list.GetItem(i)->allIndex) == row) return i;
    }
    ADD_FAILURE() << "row " << row << " is not shown";
    return -1;
  }
  // The table row serves directly as the index among all lines, since the list is filled with one
  // line per row in table order.
  static int LineMode(Dialog& dialog, int row) { return dialog.List().GetAllItem(row)->check; }
  static RECT ClientRect(HWND window) {
    RECT r{};
    ::GetClientRect(window, &r);
    return r;
  }
};

TEST(InfoPanelFields, TheGroupsComeInPanelOrderWithTheDimensionsCaptionSecondInTheImageGroup) {
  std::vector<int> groups;
  std::vector<int> captionRows;
  for (int i = 0; i < InfoPanelFieldCount(); ++i) {
    const InfoPanelField& field = InfoPanelFields()[i];
    if (field.kind == kInfoFieldGroup) groups.push_back(field.id);
    if (field.kind == kInfoFieldCaption) captionRows.push_back(i);
    // The array has 32 characters, so 31 is the longest name it can hold. A name of exactly 31
    // could be the start of a longer one, hence at most 30 is accepted.
    EXPECT_LT(std::wcslen(field.name), std::size(field.name) - 1) << i << " may have been cut";
  }
  EXPECT_EQ(groups, (std::vector<int>{31086, 31085, 31081, 31084, 31087, 31096}));
  // The caption row has to stand directly above the DPI row, and the next check wants a group
  // header directly above the caption.
  EXPECT_EQ(captionRows, (std::vector<int>{RowOf(L"DPI") - 1}));
  EXPECT_EQ(InfoPanelFields()[captionRows[0] - 1].kind, kInfoFieldGroup);
  // The count excludes the end record, so the record at that index must be the end itself.
  EXPECT_EQ(InfoPanelFields()[InfoPanelFieldCount()].kind, kInfoFieldEnd);
}

TEST(InfoPanelCaptions, AListCaptionEndsBeforeItsLastColon) {
  // Only the last colon counts: "Time: taken:" keeps its first one, and "Ratio: 3:2" loses just
  // ":2". A caption without a colon, or an empty one, stays as it is.
  const struct Case {
    const wchar_t* caption;
    const wchar_t* shown;
  } cases[] = {{L"File name:", L"File name"}, {L"Dimensions", L"Dimensions"}, {L"Time: taken:", L"Time: taken"},
               {L"Ratio: 3:2", L"Ratio: 3"}, {L"", L""}};
  for (const Case& c : cases) EXPECT_EQ(CutBeforeLastColon(c.caption), c.shown) << testing::PrintToString(c.caption);
}

TEST_F(InfoPanelSettingsTest, TheRecordNamesTokensByNameAndTheOtherRowsByIdAndReadsBack) {
  const struct Case {
    const wchar_t* row;
    const wchar_t* valueName;
    BYTE mode;
  } cases[] = {
      {L"NAMEEXT", L"NAMEEXT", 0},
      {L"TC#F:S", L"ID174", 1},
      {L"{W#S:\"x\"}{H#S:\"x\"}{BPP}", L"ID30188", 0},
      {L"ISO", L"ID21", 0},
      {L"D", L"ID6", 2},
  };
  // The cases use all three modes, so a record that stored one fixed value would not pass.
  for (const Case& c : cases) InfoPanelFields()[RowOf(c.row)].displayMode = c.mode;
  const std::vector<int> saved = TableModes();
  SaveInfoPanelDisplayModes(kRecord);
  for (const Case& c : cases) {
    EXPECT_EQ(InfoPanelModeValueName(InfoPanelFields()[RowOf(c.row)]), c.valueName);
    // The fallback of -1 is no valid mode, which tells a missing value from a stored 0.
    EXPECT_EQ(KbaLoadRegIntW(kRecord, c.valueName, -1, 0, 0, 0), c.mode) << c.valueName;
  }
  EXPECT_EQ(KbaLoadRegIntW(kRecord, L"General", -1, 0, 0, 0), -1) << "group rows are not stored";
  // Puts the defaults back between saving and loading, so the edited modes can only return from
  // the record.
  ResetInfoPanelDisplayModes();
  LoadInfoPanelDisplayModes(kRecord);
  EXPECT_EQ(TableModes(), saved);
}

TEST_F(InfoPanelSettingsTest, AMissingValueOrOneOutsideTheModesReadsAsTheDefault) {
  // The title's default is "always": every stored mode differs from it but the refused ones.
  const int title = RowOf(L"T");
  // Covers a missing value, values on both sides of the range with 3 as the first one past it, and
  // each of the three valid modes.
  const struct Case {
    bool stored;
    int value;
    int expected;
  } cases[] = {{false, 0, 1}, {true, 7, 1}, {true, -1, 1}, {true, 3, 1}, {true, 0, 0}, {true, 2, 2}, {true, 1, 1}};
  for (const Case& c : cases) {
    // Removes what the previous case stored; otherwise a case without a value would read an old
    // one.
    KbaDeleteRegKeyW(nullptr, kRecord);
    if (c.stored) KbaSaveRegIntW(kRecord, L"ID4", c.value, 0);
    // A load that left the row untouched would leave 2 here, which every case except the one
    // storing 2 would notice.
    InfoPanelFields()[title].displayMode = 2;
    LoadInfoPanelDisplayModes(kRecord);
    EXPECT_EQ(InfoPanelFields()[title].displayMode, c.expected) << c.stored << " " << c.value;
  }
}

TEST_F(InfoPanelSettingsTest, TheDefaultsHideOnlyThePathAndTheTypeAndOkStoresThemAsLastUsed) {
  // Everything starts hidden, in the table and in the last used record, so every mode expected to
  // be 1 or 2 must come from the defaults button and OK.
  for (int i = 0; i < InfoPanelFieldCount(); ++i) InfoPanelFields()[i].displayMode = 0;
  SaveInfoPanelDisplayModes(Dialog::kLastUsedKey);
  std::vector<int> shown;
  EXPECT_EQ(Run({[](Dialog& d) { Send(d, Dialog::kDefaultsId); },
                 [&shown](Dialog& d) {
                   // The lines are read in a step of their own, while the dialog and its list
                   // still exist.
                   for (int i = 0; i < InfoPanelFieldCount(); ++i) shown.push_back(LineMode(d, i));
                 }},
                IDOK),
            IDOK);
  const std::vector<std::wstring> hidden = {L"PATH", L"FT"};
  const std::vector<std::wstring> always = {L"T", L"D", L"IMG_PICTURERATING", L"IMG_LABEL"};
  for (int i = 0; i < InfoPanelFieldCount(); ++i) {
    const InfoPanelField& field = InfoPanelFields()[i];
    // Group headers have no display mode to check and no value in the record.
    if (field.kind == kInfoFieldGroup) continue;
    const std::wstring name = field.name;
    // Names in the first list expect 0, those in the second 1, and all remaining rows 2.
    const int expected = std::count(hidden.begin(), hidden.end(), name) ? 0
                         : std::count(always.begin(), always.end(), name) ? 1
                                                                          : 2;
    // The same mode is expected in the line, in the table after OK, and in the stored record.
    EXPECT_EQ(shown[i], expected) << name;
    EXPECT_EQ(field.displayMode, expected) << name;
    EXPECT_EQ(KbaLoadRegIntW(Dialog::kLastUsedKey, InfoPanelModeValueName(field).c_str(), -1, 0, 0, 0), expected)
        << name;
  }
}

TEST_F(InfoPanelSettingsTest, APresetSavedWithIsoHiddenHidesItAgainWhenApplied) {
  const int iso = RowOf(L"ISO");
  std::vector<int> isoModes;
  // ISO starts at its default of 2, so one click wraps it to 0.
  EXPECT_EQ(Run({[iso](Dialog& d) { ClickMode(d, iso); },
                 [](Dialog& d) {
                   // Queued before the save button is pressed, so it runs once the name window
                   // waits for input; that window is then the active one.
                   null_host::WhenIdle([] {
                     const HWND name = ::GetActiveWindow();
                     ::SetDlgItemTextW(name, CPresetSaveDialog::kNameId, L"No ISO");
                     ::PostMessageW(name, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                   });
                   // The button is pressed by a posted command, which lets this step return before
                   // the name window opens.
                   Press(d.m_hWnd, Dialog::kSaveId);
                 },
                 [iso, &isoModes](Dialog& d) {
                   // Brings ISO back to 2, so the later 0 can only come from the preset.
                   Send(d, Dialog::kDefaultsId);
                   isoModes.push_back(LineMode(d, iso));
                   // Setting the selection by message does not notify the parent, so the test
                   // sends CBN_SELCHANGE itself. The saved preset is expected as the last entry,
                   // at count minus one.
                   const HWND combo = ::GetDlgItem(d.m_hWnd, Dialog::kPresetComboId);
                   ::SendMessageW(combo, CB_SETCURSEL, ::SendMessageW(combo, CB_GETCOUNT, 0, 0) - 1, 0);
                   ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(Dialog::kPresetComboId, CBN_SELCHANGE),
                                  reinterpret_cast<LPARAM>(combo));
                   isoModes.push_back(LineMode(d, iso));
                   isoModes.push_back(InfoPanelFields()[iso].displayMode);
                 }},
                IDCANCEL),
            IDCANCEL);
  // In order: the line after the defaults, the line after the preset, and the table after the
  // preset.
  EXPECT_EQ(isoModes, (std::vector<int>{2, 0, 0}));
  EXPECT_EQ(LoadRegString(L"Dialogs\\FileInformationPanelSettings\\Manager\\0", L"name", L""), L"No ISO");
  // The manager's entry names the subkey that holds the preset's modes, so the path is put
  // together from it.
  const std::wstring preset =
      L"Dialogs\\FileInformationPanelSettings\\" +
      LoadRegString(L"Dialogs\\FileInformationPanelSettings\\Manager\\0", L"keyName", L"");
  EXPECT_EQ(KbaLoadRegIntW(preset.c_str(), L"ID21", -1, 0, 0, 0), 0);
  // The title was never clicked, yet its mode is stored too: a preset holds the whole table, not
  // just the changes.
  EXPECT_EQ(KbaLoadRegIntW(preset.c_str(), L"ID4", -1, 0, 0, 0), 1);
}

TEST_F(InfoPanelSettingsTest, ClicksThatEndInCancelLeaveTheTableAndTheRecordAlone) {
  // Gives the table and the record a mode other than the default, so an unwanted reset would show
  // as well.
  InfoPanelFields()[RowOf(L"CAM_LENSNAME")].displayMode = 0;
  SaveInfoPanelDisplayModes(Dialog::kLastUsedKey);
  const std::vector<int> before = TableModes();
  std::vector<int> clicked;
  // From 0, one click gives 1. The other rows start at 2: two clicks give 0 then 1, three come
  // round to 2 again, and one gives 0.
  const struct Case {
    const wchar_t* row;
    int clicks;
    int mode;
  } cases[] = {{L"CAM_LENSNAME", 1, 1}, {L"IMG_CITY", 2, 1}, {L"K", 3, 2}, {L"TM#F:S", 1, 0}};
  std::vector<std::function<void(Dialog&)>> steps;
  for (const Case& c : cases) {
    // Every click is a step of its own, and the row is captured by value because the loop
    // variables are gone when the steps run.
    for (int i = 0; i < c.clicks; ++i) steps.push_back([row = RowOf(c.row)](Dialog& d) { ClickMode(d, row); });
    steps.push_back([&clicked, row = RowOf(c.row)](Dialog& d) { clicked.push_back(LineMode(d, row)); });
  }
  EXPECT_EQ(Run(steps, IDCANCEL), IDCANCEL);
  std::vector<int> expected;
  for (const Case& c : cases) expected.push_back(c.mode);
  EXPECT_EQ(clicked, expected);
  // The clicks did reach the lines, as the check above shows, but must not have reached the table.
  EXPECT_EQ(TableModes(), before);
  EXPECT_EQ(KbaLoadRegIntW(Dialog::kLastUsedKey, L"CAM_LENSNAME", -1, 0, 0, 0), 0);
}

TEST_F(InfoPanelSettingsTest, GrowingTheDialogStretchesTheListAndKeepsTheButtonsAtTheirCorners) {
  // The two amounts differ, so a control that followed the wrong axis would be caught.
  constexpr int kWider = 120, kTaller = 90;
  // How each control's edges follow the growth: 1 moves with it, 0 stays.
  const struct Case {
    int id;
    int left, top, right, bottom;
  } cases[] = {
      {Dialog::kListId, 0, 0, 1, 1},        {Dialog::kPresetComboId, 0, 1, 0, 1}, {Dialog::kSaveId, 0, 1, 0, 1},
      {Dialog::kDeleteId, 0, 1, 0, 1},      {Dialog::kDefaultsId, 0, 1, 0, 1},    {Dialog::kExpandId, 0, 1, 0, 1},
      {Dialog::kCollapseId, 0, 1, 0, 1},    {IDOK, 1, 1, 1, 1},                   {IDCANCEL, 1, 1, 1, 1},
      {Dialog::kHintId, 0, 1, 1, 1},        {Dialog::kRuleId, 0, 1, 1, 1},
  };
  std::vector<std::string> moved;
  Run({[&](Dialog& d) {
        auto placeOf = [&d](int id) {
          RECT r{};
          ::GetWindowRect(::GetDlgItem(d.m_hWnd, id), &r);
          return r;
        };
        std::vector<RECT> before;
        for (const Case& c : cases) before.push_back(placeOf(c.id));
        // The outer frame is measured because SetWindowPos sets the outer size. The top left
        // corner stays put, so any change in a control's screen position comes from the growth
        // alone.
        RECT frame{};
        ::GetWindowRect(d.m_hWnd, &frame);
        ::SetWindowPos(d.m_hWnd, nullptr, 0, 0, frame.right - frame.left + kWider, frame.bottom - frame.top + kTaller,
                       SWP_NOMOVE | SWP_NOZORDER);
        for (size_t i = 0; i < std::size(cases); ++i) {
          const RECT after = placeOf(cases[i].id);
          const Case& c = cases[i];
          // The list must move its right edge by 120 and its bottom edge by 90, while OK shifts by
          // both amounts without changing size.
          const bool follows = after.left - before[i].left == c.left * kWider &&
                               after.top - before[i].top == c.top * kTaller &&
                               after.right - before[i].right == c.right * kWider &&
                               after.bottom - before[i].bottom == c.bottom * kTaller;
          // Collecting the ids lets one run report all the controls that went wrong.
          if (!follows) moved.push_back(std::to_string(c.id));
        }
      }},
      IDCANCEL);
  EXPECT_EQ(moved, std::vector<std::string>{}) << "controls that did not follow their anchors";
}

}  // namespace
