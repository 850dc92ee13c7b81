// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG marker dialogs through their entry points, worked while their modal loops wait:
// the rows, the title, the presets, and what confirming and cancelling write back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kbadlgs/jpeg_markers.h"
#include "kbadlgs/res/markers_ids.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/list_view.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"

namespace {

namespace null_host = kp::ui::null_host;

// The identifier starts zeroed and strncpy fills at most all but its last byte, so the text always
// ends in a zero; a longer identifier is cut.
tagJpegMarkerEntry Entry(uint16_t code, uint32_t length, int32_t state, int32_t checked, const char* identifier) {
  tagJpegMarkerEntry entry{code, length, 20, state, checked, {}};
  std::strncpy(entry.identifier, identifier, sizeof entry.identifier - 1);
  return entry;
}

// Reads one cell through the list view's message, as a program outside the library would; texts
// are cut at 63 characters.
std::wstring ItemText(HWND list, int item, int column) {
  wchar_t text[64] = {};
  LVITEMW request{};
  request.iSubItem = column;
  request.pszText = text;
  request.cchTextMax = 64;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&request));
  return text;
}

// The state image index sits in bits 12 to 15, where 1 is the empty box and 2 the checked one. A
// state of 0x2000 gives 2 - 1 = 1, so checked; 0x1000 gives 0, so not checked.
bool Checked(HWND list, int item) {
  return ((SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_STATEIMAGEMASK) >> 12) - 1) == 1;
}

std::vector<bool> CheckedRows(HWND list) {
  std::vector<bool> rows;
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) rows.push_back(Checked(list, row));
  return rows;
}

std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

// CB_SETCURSEL sends no CBN_SELCHANGE of its own, so the notification is sent by hand. Without it
// the dialog's OnCommand would not see the new preset.
void ChoosePreset(HWND dialog, int preset) {
  const HWND combo = GetDlgItem(dialog, IDC_JM_RESTORE_PRESETS);
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(preset), 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_JM_RESTORE_PRESETS, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// Goes in as keyboard input, so Enter and Escape take the route through the modal loop and close
// the dialog as they do for a user.
void Press(UINT vk) {
  kp::ui::InjectKey(vk, true);
  kp::ui::InjectKey(vk, false);
}

class JpegMarkerDialogs : public testing::Test {
 protected:
  // The dialog templates need the control classes registered before a dialog is created. The host_
  // member is already constructed when this runs.
  void SetUp() override { kp::ui::RegisterStandardControlClasses(); }

  null_host::Scope host_;
  // Exif unchanged, a Photoshop block changed, an XMP packet the photo lacks, and a comment
  // whose identifier fills the record.
  std::vector<tagJpegMarkerEntry> entries_{
      Entry(0xFFE1, 4120, kJpegMarkerSame, 0, "Exif"),
      Entry(0xFFED, 930, kJpegMarkerChanged, 1, "Photoshop 3.0"),
      Entry(0xFFE1, 2811, kJpegMarkerMissing, 1, "http://ns.adobe.com/xap/1.0/"),
      Entry(0xFFFE, 40, 7, 0, "0123456789012345678901234567890"),
  };
};

// The entry point blocks in its modal loop, so the work on the dialog is queued with WhenIdle
// first. The callback just collects what it sees into locals, and the expectations follow once the
// dialog has closed.
TEST_F(JpegMarkerDialogs, RestoreListsTheSegmentsAndWritesTheChoicesBack) {
  std::wstring title, prompt;
  std::vector<std::vector<std::wstring>> rows;
  std::vector<bool> at_start, after_holds, after_clear, after_not_changed;
  bool option_at_start = false;
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    const HWND list = GetDlgItem(dialog, IDC_JM_RESTORE_LIST);
    title = TextOf(dialog);
    prompt = TextOf(GetDlgItem(dialog, IDC_JM_RESTORE_PROMPT));
    for (int row = 0; row < 4; ++row)
      rows.push_back({ItemText(list, row, 0), ItemText(list, row, 1), ItemText(list, row, 2), ItemText(list, row, 3)});
    at_start = CheckedRows(list);
    option_at_start = IsDlgButtonChecked(dialog, IDC_JM_RESTORE_OPTION) == BST_CHECKED;
    // The presets run in the order 2, 1, 3: the clearing one in between makes sure that the checks
    // seen after 3 are not left over from 2.
    ChoosePreset(dialog, 2);
    after_holds = CheckedRows(list);
    ChoosePreset(dialog, 1);
    after_clear = CheckedRows(list);
    ChoosePreset(dialog, 3);
    after_not_changed = CheckedRows(list);
    // The option came in as 1, so clearing it makes the write-back visible as 0.
    CheckDlgButton(dialog, IDC_JM_RESTORE_OPTION, BST_UNCHECKED);
    Press(VK_RETURN);
  });
  int option = 1;
  EXPECT_EQ(KbaDlgsJpegMarkerRestoreDialog("/photos/2024/IMG_0001.JPG", entries_.data(), 4, &option), 1);

  EXPECT_EQ(title, L"Restore Metadata Segments - IMG_0001.JPG");
  EXPECT_FALSE(prompt.empty());
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::vector<std::wstring>{L"FFE1", L"4120", L"Exif", L"Unchanged"}));
  EXPECT_EQ(rows[1], (std::vector<std::wstring>{L"FFED", L"930", L"Photoshop 3.0", L"Changed"}));
  EXPECT_EQ(rows[2][3], L"Not in the photo");
  // The identifier has 31 characters, which with its zero fill the record's 32 bytes, and it must
  // come out uncut. State 7 is none of the known ones.
  EXPECT_EQ(rows[3], (std::vector<std::wstring>{L"FFFE", L"40", L"0123456789012345678901234567890", L"Unknown"}));
  EXPECT_TRUE(option_at_start);
  EXPECT_EQ(at_start, (std::vector<bool>{false, true, true, false}));
  // Preset 2 leaves out the missing third segment. The fourth, with its unknown state, counts as
  // held because it is not marked missing.
  EXPECT_EQ(after_holds, (std::vector<bool>{true, true, false, true}));
  EXPECT_EQ(after_clear, (std::vector<bool>{false, false, false, false}));
  // Preset 3 leaves out the changed second segment alone; the missing third one is checked.
  EXPECT_EQ(after_not_changed, (std::vector<bool>{true, false, true, true}));
  // The last preset's choice and the cleared option are what the caller gets.
  EXPECT_EQ(entries_[0].checked, 1);
  // This record came in checked, so the 0 shows that a cleared row is written back as well as a
  // checked one.
  EXPECT_EQ(entries_[1].checked, 0);
  EXPECT_EQ(entries_[2].checked, 1);
  EXPECT_EQ(entries_[3].checked, 1);
  EXPECT_EQ(option, 0);
}

// Checks all rows and the option before Escape. Records 0 and 3 and the option came in as 0, so a
// stray write would show in them; records 1 and 2 were 1 already and could tell nothing. The null
// file name is accepted too.
TEST_F(JpegMarkerDialogs, CancelWritesNothing) {
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    ChoosePreset(dialog, 0);
    CheckDlgButton(dialog, IDC_JM_RESTORE_OPTION, BST_CHECKED);
    Press(VK_ESCAPE);
  });
  int option = 0;
  EXPECT_EQ(KbaDlgsJpegMarkerRestoreDialog(nullptr, entries_.data(), 4, &option), 3);
  EXPECT_EQ(option, 0);
  EXPECT_EQ(entries_[0].checked, 0);
  EXPECT_EQ(entries_[3].checked, 0);
}

TEST_F(JpegMarkerDialogs, RemoveListsCodesAndIdentifiers) {
  std::wstring title, prompt;
  std::vector<std::wstring> first_row;
  // Starts as true so that the expectation fails if the callback never ran.
  bool spare_visible = true;
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    const HWND list = GetDlgItem(dialog, IDC_JM_REMOVE_LIST);
    title = TextOf(dialog);
    prompt = TextOf(GetDlgItem(dialog, IDC_JM_REMOVE_PROMPT));
    // Has to be asked while the dialog is open, as its windows are gone once the entry point
    // returns.
    spare_visible = IsWindowVisible(GetDlgItem(dialog, IDC_JM_REMOVE_SPARE));
    first_row = {ItemText(list, 0, 0), ItemText(list, 0, 1)};
    LVITEMW check{};
    check.stateMask = LVIS_STATEIMAGEMASK;
    // State image 2 is the checked box, so this message checks row 0 without a click.
    check.state = INDEXTOSTATEIMAGEMASK(2);
    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&check));
    Press(VK_RETURN);
  });
  // A count of 2 shows the first two of the four records. With no file name the title stays the
  // template's own, without the dash.
  EXPECT_EQ(KbaDlgsJpegMarkerRemoveDialog(nullptr, entries_.data(), 2), 1);
  EXPECT_EQ(title, L"Remove Metadata Segments");
  EXPECT_FALSE(prompt.empty());
  EXPECT_FALSE(spare_visible);
  EXPECT_EQ(first_row, (std::vector<std::wstring>{L"FFE1", L"Exif"}));
  EXPECT_EQ(entries_[0].checked, 1);
  // Nobody touched this row: it came in checked and is written back checked.
  EXPECT_EQ(entries_[1].checked, 1);
}

// A null array with count 0 still opens the dialog, and Enter answers 1. The row count starts at
// -1, so the 0 shows that the callback ran.
TEST_F(JpegMarkerDialogs, AnEmptyListIsConfirmedWithNothingToWrite) {
  int rows = -1;
  null_host::WhenIdle([&] {
    rows = static_cast<int>(SendDlgItemMessageW(GetActiveWindow(), IDC_JM_REMOVE_LIST, LVM_GETITEMCOUNT, 0, 0));
    Press(VK_RETURN);
  });
  EXPECT_EQ(KbaDlgsJpegMarkerRemoveDialog("a.jpg", nullptr, 0), 1);
  EXPECT_EQ(rows, 0);
}

}  // namespace
