// SPDX-License-Identifier: GPL-3.0-or-later
// The copy-to and move-to target dialog on the headless host: the first proposal, typed names
// taken beside the photos, the history kept newest first with each folder once, and an
// invalid path warned about with the dialog left open and the text already in the history.
#include "klu/dialogs/copy_move/copy_move_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/tests/language_module.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

// Drives the real dialog through its window and compares the title, proposal, target and stored
// history with what is expected. Each test seeds or clears the registry, then Run queues a
// callback and opens the dialog modally; the callback types, presses buttons and has to close the
// dialog so that Run can return. The history is read back from the registry, not from the combo
// box, so the tests see what was really saved.
constexpr wchar_t kHistory[] = L"History\\CopyMoveFolders";
constexpr wchar_t kPhotos[] = L"/home/me/photos";

class CopyMoveDialog : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    // The root is set before the delete, so that the clearing applies to the tests' own key.
    KbaSetRegRoot("Software\\KelvoCopyMoveDialogTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  }
  void TearDown() override { KbaDone(); }

  static std::wstring Text(UINT id) {
    wchar_t text[512] = {};
    LoadStringW(AfxGetResourceHandle(), id, text, 512);
    return text;
  }
  static std::vector<std::wstring> History() {
    std::vector<std::wstring> entries;
    // Entries are numbered from 0 without gaps; the first number that is missing ends the list.
    for (int index = 0;; ++index) {
      wchar_t* entry = KbaLoadRegStringW(kHistory, std::to_wstring(index).c_str(), nullptr, 0);
      if (!entry) return entries;
      entries.emplace_back(entry);
      // The vector holds its own copy by now, so the loaded string can be released.
      KbaFreeLoadedStringW(entry);
    }
  }
  static void SetHistory(const std::vector<std::wstring>& entries) {
    for (size_t index = 0; index < entries.size(); ++index) {
      KbaSaveRegStringW(kHistory, std::to_wstring(index).c_str(), entries[index].c_str(), 0);
    }
    KbaSaveRegBOOLW(kHistory, L"TopStringSelected", TRUE, 0);
  }
  // Runs the dialog; once it is open, `act` looks at it and answers it.
  static INT_PTR Run(CCopyMoveToDlg& dialog, const std::function<void(HWND)>& act) {
    // Queued before DoModal, which blocks until the dialog ends. Capturing act by reference works
    // because Run does not return before that.
    null_host::WhenIdle([&act] { act(::GetActiveWindow()); });
    return dialog.DoModal();
  }
  static void Type(HWND dialog, const wchar_t* text) { ::SetDlgItemTextW(dialog, CCopyMoveToDlg::kTargetId, text); }

  // Members are built in this order and destroyed in reverse, so the host exists before the
  // language module and outlives it.
  null_host::Scope host_;
  const KluLanguageModule texts_;
};

TEST_F(CopyMoveDialog, TargetsAreResolvedBesideThePhotosAndKeptNewestFirst) {
  struct Case {
    int copy;
    std::vector<std::wstring> history;  // before
    const wchar_t* typed;               // null: the proposal as it stands
    std::wstring proposal, target;
    std::vector<std::wstring> after;
  };
  // The third case types /mnt/b over a stored /mnt/B: case is ignored, the old entry goes and the
  // new spelling leads. The fourth climbs from /home/me/photos to /home/me and then down, while
  // the history keeps the text as typed.
  const Case cases[] = {
      {1, {}, nullptr, kPhotos, L"/home/me/photos/", {kPhotos}},
      {0, {kPhotos}, L"sub", kPhotos, L"/home/me/photos/sub/", {L"sub", kPhotos}},
      {1, {L"/mnt/a", L"/mnt/old/", L"/mnt/B"}, L"/mnt/b", L"/mnt/a", L"/mnt/b/", {L"/mnt/b", L"/mnt/a", L"/mnt/old/"}},
      {1, {L"/mnt/a"}, L"../sorted/./2024", L"/mnt/a", L"/home/me/sorted/2024/", {L"../sorted/./2024", L"/mnt/a"}},
  };
  for (const Case& test : cases) {
    // SetHistory overwrites only the numbers it is given: after the three entries of case three,
    // the single entry of case four would leave numbers 1 and 2 behind.
    KbaDeleteRegKeyW(nullptr, nullptr);
    SetHistory(test.history);
    CCopyMoveToDlg dialog(nullptr, test.copy, kPhotos);
    std::wstring title, proposal;
    EXPECT_EQ(Run(dialog,
                  [&](HWND open) {
                    wchar_t text[256] = {};
                    ::GetWindowTextW(open, text, 256);
                    title = text;
                    proposal = ItemText(open, CCopyMoveToDlg::kTargetId);
                    if (test.typed) Type(open, test.typed);
                    Press(open, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(title, Text(test.copy ? 30231 : 30232));
    EXPECT_EQ(proposal, test.proposal);
    EXPECT_EQ(std::wstring(dialog.GetTargetFolder()), test.target) << test.typed;
    EXPECT_EQ(History(), test.after) << "each folder once, the typed one on top";
  }
}

TEST_F(CopyMoveDialog, AnInvalidPathIsWarnedAboutAndKeepsTheDialogOpen) {
  CCopyMoveToDlg dialog(nullptr, 1, kPhotos);
  std::wstring warning;
  bool stillOpen = false;
  EXPECT_EQ(Run(dialog,
                [&](HWND open) {
                  // A hex escape takes all hex digits that follow, the b included, so this text is
                  // two characters: a and the control character 0x1B.
                  Type(open, L"a\x01b");
                  // Queued before the click, because the click returns only after the warning box
                  // has been answered.
                  null_host::WhenIdle([&warning] {
                    const HWND box = ::GetActiveWindow();
                    warning = ItemText(box, 0xFFFF);
                    Press(box, IDOK);
                  });
                  ::SendDlgItemMessageW(open, IDOK, BM_CLICK, 0, 0);
                  stillOpen = ::IsWindow(open) && ::IsWindowVisible(open);
                  Press(open, IDCANCEL);
                }),
            IDCANCEL);
  EXPECT_EQ(warning, Text(30229));
  EXPECT_TRUE(stillOpen);
  // Cancelling does not take the text out again; OnOK saved it before the path was resolved.
  EXPECT_EQ(History(), (std::vector<std::wstring>{L"a\x01b"})) << "the proposal of an empty history is not kept";
}

}  // namespace
