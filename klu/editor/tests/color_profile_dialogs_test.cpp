// SPDX-License-Identifier: GPL-3.0-or-later
// The colour profile dialogs on the headless host over a profile folder of the test's own: the
// stored choice selected when they open (or added when it lies elsewhere), OK refused without a
// profile, the choice, intent and overwrite flag answered and stored on OK only, and the two assign
// dialogs sharing their stored profile.
#include "klu/editor/color_profile_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "kba/registry.h"
#include "klu/editor/tests/data_home.h"
#include "klu/tests/dialog_test_host.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// Each test queues actions, opens a dialog through Run and lets the actions work its controls from
// inside the modal loop. The actions copy what they see into the test's locals, which are checked
// once the dialog has closed, along with its getters and the registry values under these keys. A
// second dialog opened with the same key therefore starts from what the first one stored. The
// fixture gives every test a temporary profile folder, while further profiles are read from the
// system's folder.
constexpr char kAssignKey[] = "Dialogs\\AssignICC";
constexpr char kConvertKey[] = "Dialogs\\ConvertICC";
// The tests need srgb.icc, a98.icc and ps_cmyk.icc to be here; copy_file throws when its source is
// missing.
const fs::path kGhostscript = fs::path(kp::WideToUtf8(kSystemColorProfileFolder)) / "ghostscript";

class ColorProfileDialogs : public DialogTestHost {
 protected:
  ColorProfileDialogs() : DialogTestHost("Software\\KelvoColorProfileDialogsTest", RECT{100, 80, 700, 480}) {}
  // The order matters: the data home is pointed at the temporary folder before anything is put
  // there. copy_file makes no directories, so the icc folder must already exist when mine.icc is
  // copied in.
  void SetUp() override {
    DialogTestHost::SetUp();
    folder_ = kelvo::test::MakeTempDir("color_profile_dialogs");
    dataHome_ = std::make_unique<ScopedDataHome>(folder_);
    fs::copy_file(kGhostscript / "srgb.icc", folder_ / "icc" / "mine.icc");
  }
  // The data home is given up while its folder still exists, and the base class is torn down last,
  // the reverse of SetUp.
  void TearDown() override {
    dataHome_.reset();
    fs::remove_all(folder_);
    DialogTestHost::TearDown();
  }

  // Runs the dialog with the key; each action acts on the window active when it runs.
  INT_PTR Run(CColorProfileDlg& dialog, const char* key, std::initializer_list<std::function<void(HWND)>> acts) {
    dialog.SetRegistryKey(key);
    // DoModal returns only when the dialog ends, so all actions are queued before it. The active
    // window is looked up when an action runs, not here: with three actions the second can get a
    // message box and the third the dialog again.
    for (const auto& act : acts) null_host::WhenIdle([act] { act(::GetActiveWindow()); });
    return dialog.DoModal();
  }

  // The path of the profile list's selected entry, empty for none.
  static std::string Selected(HWND dialog, int list) {
    // The cast is unchecked, so the id must be that of a profile list.
    auto* combo = static_cast<CColorProfileComboBox*>(CWnd::FromHandle(::GetDlgItem(dialog, list)));
    // With nothing selected the index is -1, for which the path is null; the next line turns that
    // into an empty string.
    const wchar_t* path = combo->PathAt(combo->GetCurSel());
    return path ? kp::WideToUtf8(path) : std::string();
  }
  // A path that is not in the list is found as -1, which clears the selection, so OK would then be
  // refused.
  static void Select(HWND dialog, int list, const fs::path& path) {
    auto* combo = static_cast<CColorProfileComboBox*>(CWnd::FromHandle(::GetDlgItem(dialog, list)));
    combo->SetCurSel(FindColorProfileInList(*combo, kp::Utf8ToWide(path.string()).c_str()));
  }
  // The click is sent, not posted: a message box it opens runs inside this call, and the next
  // queued action has to close it.
  static void Press(HWND window, int button) { SendDlgItemMessageW(window, button, BM_CLICK, 0, 0); }
  // The longest text of a message box's children.
  static std::function<void(HWND)> ReadBox(std::wstring* text) {
    // The caller's string is held by pointer and has to outlive the dialog's run.
    return [text](HWND box) {
      for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t line[512]{};
        GetWindowTextW(child, line, 512);
        // The box's children include its button, so the longest text is taken as the message.
        if (wcslen(line) > text->size()) *text = line;
      }
      // Closing the box lets the interrupted click finish and makes the dialog active for the next
      // action.
      Press(box, IDOK);
    };
  }
  static std::wstring Stored(const char* key, const wchar_t* name) {
    // The default "(none)" tells a value never stored from one stored empty.
    wchar_t* text = KbaLoadRegStringW(kp::Utf8ToWide(key).c_str(), name, L"(none)", 0);
    const std::wstring out = text;
    // The loaded text has to be freed by the caller, after it was copied.
    KbaFreeLoadedStringW(text);
    return out;
  }

  fs::path folder_;
  // Held by pointer so that TearDown can end it before the folder is removed.
  std::unique_ptr<ScopedDataHome> dataHome_;
};

TEST_F(ColorProfileDialogs, AssigningRefusesNoProfileThenStoresTheChoiceForBothAssignDialogs) {
  const fs::path mine = folder_ / "icc" / "mine.icc";
  CDlgAssignICC assign(Owner());
  std::wstring refusal;
  // A start value no dialog gives, so an action that never ran is not mistaken for an empty
  // selection.
  std::string shown = "unset";
  EXPECT_EQ(Run(assign, kAssignKey,
                {[&](HWND d) {
                   shown = Selected(d, CDlgAssignICC::kList);
                   // With no profile selected this opens the refusal box, and the dialog stays
                   // open for the third action.
                   Press(d, IDOK);
                 },
                 ReadBox(&refusal),
                 [&](HWND d) {
                   Select(d, CDlgAssignICC::kList, mine);
                   Press(d, IDOK);
                 }}),
            IDOK);
  EXPECT_EQ(shown, "");  // nothing stored: nothing selected
  EXPECT_EQ(refusal, Text(30053));
  EXPECT_EQ(kp::WideToUtf8(assign.GetProfilePath()), mine.string());
  EXPECT_EQ(kp::WideToUtf8(Stored(kAssignKey, L"Profile")), mine.string());

  // The many-files dialog opens on the same profile; its overwrite box answers and is kept.
  CDlgAssignICCM many(Owner());
  EXPECT_EQ(Run(many, kAssignKey, {[&](HWND d) {
                  shown = Selected(d, CDlgAssignICCM::kList);
                  Press(d, CDlgAssignICCM::kOverwrite);
                  Press(d, IDOK);
                }}),
            IDOK);
  EXPECT_EQ(shown, mine.string());
  // The getter answers the opposite of the box: overwrite ticked means existing files are not
  // kept.
  EXPECT_FALSE(many.GetKeepExisting());
  EXPECT_EQ(KbaLoadRegIntW(L"Dialogs\\AssignICC", L"Overwrite", -1, -1, 1, 0), 1);
}

TEST_F(ColorProfileDialogs, AStoredProfileElsewhereIsAddedUnlessItIsNoRgbOrGreyProfile) {
  struct Case {
    fs::path stored;
    bool selected;
  };
  fs::create_directories(folder_ / "elsewhere");
  // The new name and folder give the file a path that neither listed folder contains.
  fs::copy_file(kGhostscript / "a98.icc", folder_ / "elsewhere" / "wide.icc");
  // One RGB profile outside the listed folders, one that exists but is CMYK, and one path with no
  // file behind it.
  const Case cases[] = {
      {folder_ / "elsewhere" / "wide.icc", true}, {kGhostscript / "ps_cmyk.icc", false}, {folder_ / "gone.icc", false}};
  for (const Case& c : cases) {
    // Written straight to the settings, as the dialog's own list could not offer these paths.
    KbaSaveRegStringW(L"Dialogs\\AssignICC", L"Profile", kp::Utf8ToWide(c.stored.string()).c_str(), 0);
    CDlgAssignICC dialog(Owner());
    std::string shown = "unset";
    EXPECT_EQ(Run(dialog, kAssignKey, {[&](HWND d) {
                    shown = Selected(d, CDlgAssignICC::kList);
                    Press(d, IDCANCEL);
                  }}),
              IDCANCEL);
    EXPECT_EQ(shown, c.selected ? c.stored.string() : "") << c.stored;
    EXPECT_EQ(kp::WideToUtf8(Stored(kAssignKey, L"Profile")), c.stored.string()) << "Cancel stores nothing";
  }
}

TEST_F(ColorProfileDialogs, ConvertingAnswersTheIntentOfTheChosenEntryAndKeepsItsPlace) {
  struct Case {
    int index, intent;
    const wchar_t* text;
  };
  // The intent is not the place in the list: entry 0 answers 4 and entry 3 answers 8. No selection
  // at all (-1) answers 0.
  const Case cases[] = {{0, 4, L"Perceptual"},
                        {1, 1, L"Saturation"},
                        {2, 2, L"Relative colorimetric"},
                        {3, 8, L"Absolute colorimetric"},
                        {-1, 0, nullptr}};
  // Kept outside the loop so that the last case's value is left for the check at the end; -2 is
  // neither an entry nor the -1 of no selection.
  int shownIndex = -2;
  for (const Case& c : cases) {
    CDlgConvertICC dialog(Owner());
    std::wstring text;
    EXPECT_EQ(Run(dialog, kConvertKey, {[&](HWND d) {
                    // Read before the selection changes, so it shows the place stored by the case
                    // before.
                    shownIndex =
                        static_cast<int>(SendDlgItemMessageW(d, CDlgConvertICC::kIntentList, CB_GETCURSEL, 0, 0));
                    EXPECT_EQ(SendDlgItemMessageW(d, CDlgConvertICC::kIntentList, CB_GETCOUNT, 0, 0), 4);
                    SendDlgItemMessageW(d, CDlgConvertICC::kIntentList, CB_SETCURSEL, static_cast<WPARAM>(c.index), 0);
                    wchar_t line[128]{};
                    // Index -1 has no text to fetch; the line stays empty and the text check is
                    // skipped.
                    if (c.index >= 0) {
                      SendDlgItemMessageW(d, CDlgConvertICC::kIntentList, CB_GETLBTEXT, static_cast<WPARAM>(c.index),
                                          reinterpret_cast<LPARAM>(line));
                    }
                    text = line;
                    // Needed in every case, since OK is refused without a profile.
                    Select(d, CDlgConvertICC::kList, kGhostscript / "srgb.icc");
                    Press(d, IDOK);
                  }}),
              IDOK);
    EXPECT_EQ(dialog.GetIntent(), c.intent) << c.index;
    if (c.text) EXPECT_EQ(text, c.text);
    EXPECT_EQ(kp::WideToUtf8(dialog.GetProfilePath()), (kGhostscript / "srgb.icc").string());
  }
  // The last stored place before the empty one shows when the dialog opens again.
  EXPECT_EQ(shownIndex, 3);
}

}  // namespace
