// SPDX-License-Identifier: GPL-3.0-or-later
// The once-only warnings: each shows its heading and body (names filled in) in the warning
// dialog, a notice with OK alone and a question with OK and Cancel; OK with the check box set
// silences the warning, a silenced question counts as confirmed, Cancel answers FALSE and
// stores nothing, and deleting the key brings the warnings back.
#include "klu/shell/once_only_warnings.h"

#include <gtest/gtest.h>

#include <functional>

#include "kba/registry.h"
#include "klu/dialogs/warning/warning_dialog.h"
#include "klu/tests/owned_dialog_test.h"
#include "klu/tests/warning_dialog_reading.h"
#include "platform/com/hresult.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/button.h"
#include "platform/ui/host_null.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace null_host = kp::ui::null_host;

// Runs each warning against a real dialog on the headless host and checks its texts, its answer
// and the registry value it leaves. Answer queues a callback that records the open dialog in
// shown_ and presses a button. It must be called before the warning, because the warning does not
// return until its dialog is closed. The tests then compare shown_ and Stored with tables of
// expected values.
struct Shown {
  std::wstring heading, body;
  bool cancelShown = false;
};

class OnceOnlyWarningsTest : public OwnedDialogTest {
 protected:
  OnceOnlyWarningsTest() : OwnedDialogTest("Software\\KelvoOnceOnlyTest", L"WarningOwner", {300, 200}) {}
  // Answers the next warning with the button, ticking "do not show again" first when asked.
  void Answer(int button, bool silence) {
    // The arguments are captured by value because the callback runs after Answer has returned.
    null_host::WhenIdle([this, button, silence] {
      const HWND dialog = GetActiveWindow();
      // Texts are read and the box is ticked before the press, which closes the dialog.
      shown_.push_back(
          Shown{warning_reading::Heading(dialog), warning_reading::Body(dialog), warning_reading::IsQuestion(dialog)});
      if (silence) CheckDlgButton(dialog, CWarningDlg::kDontShowId, BST_CHECKED);
      warning_reading::Press(dialog, button);
    });
  }
  // The default of -1 tells a missing value from a stored 0, and the full int range keeps any
  // stored number from being limited.
  int Stored(const wchar_t* value) const { return KbaLoadRegIntW(kShowOnceKey, value, -1, INT_MIN, INT_MAX, 0); }

  std::vector<Shown> shown_;
};

// The first pass silences every warning with the box ticked and calls it again; the second deletes
// the key and expects each dialog back.
TEST_F(OnceOnlyWarningsTest, EachWarningShowsItsTextsAndIsSilencedByItsValue) {
  struct Case {
    std::function<BOOL(CWnd*)> show;
    const wchar_t* value;
    UINT heading;
    std::wstring body;
    bool question;
  };
  // Gives the notices, which return nothing, the same signature as the questions. Their TRUE comes
  // from this wrapper, so the answer checks below carry meaning for the questions alone.
  const auto notice = [](auto f) {
    return [f](CWnd* w) {
      f(w);
      return TRUE;
    };
  };
  // Some rows cover special cases. The name "%s%n.tif" must appear unchanged, so a name is never
  // taken as a format. The path "/photos/trip/beach.jpg" is shown as "beach.jpg". The two
  // assign-text questions share heading 31687 but have separate values, so silencing the first
  // must leave the second showing.
  const Case cases[] = {
      {notice(ShowBadSignatureWarning), L"HideBadSignatureWarning", 31668, Text(31669), false},
      {notice([](CWnd* w) { ShowRawPreviewWarning(w, TRUE, L"NEF"); }), L"HideRAWPreviewWarning", 31697,
       L"This NEF file is shown from its embedded preview.", false},
      {notice([](CWnd* w) { ShowCantOpenInModuleWarning(w, L"/photos/trip/beach.jpg", 3); }), L"HideCantOpenInModule",
       31750, L"The file \"beach.jpg\" cannot be opened in this module.", false},
      {[](CWnd* w) { return ConfirmNonRGBWarning(w, L"scan.tif", TRUE); }, L"HideNonRGBWarning", 31694,
       L"\"scan.tif\" is not an RGB picture; it will be converted to RGB. Do you want to go on?", true},
      {ConfirmChangeOriginal, L"HideChangeOrigFileWarning", 31672, Text(31673), true},
      {[](CWnd* w) { return ConfirmSave16ToLess(w, L"%s%n.tif"); }, L"HideSave16ToLessWarning", 31352,
       L"\"%s%n.tif\" has 16 bits per channel; the chosen format keeps fewer. Do you want to save it anyway?", true},
      {ConfirmSetFileTime, L"HideSetFileTimeWarning", 30467, Text(30466), true},
      {notice(ShowICCOnOffWarning), L"HideICCOnOfWarning", 31684, Text(31685), false},
      {ConfirmSignatureAdd, L"SignatureAdd", 31705, Text(31706), true},
      {notice([](CWnd* w) { ShowCantWriteRawWarning(w, L"a.cr2"); }), L"CantWriteRAW", 57344,
       L"The RAW file \"a.cr2\" cannot be written; the changes are kept in its side file.", false},
      {ConfirmAssignText, L"AssignTextWarning", 31687, Text(31688), true},
      {ConfirmAssignTextErase, L"AssignTextEraseWarning", 31687, Text(30054), true},
      {notice(ShowReducedResWarning), L"HideReducedResWarning", 31701, Text(31702), false},
      {notice(ShowNoLayersWarning), L"HideNoLayersWarning", 31690, Text(31691), false},
      {[](CWnd* w) { return ConfirmApplyOnShortcuts(w, 31672); }, L"ApplyOnShortcuts", 31672, Text(30083), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << kp::WideToUtf8(c.value));
    shown_.clear();
    Answer(IDOK, true);
    EXPECT_TRUE(c.show(&ownerWnd_));
    // An assertion rather than an expectation, since the next lines index the first entry.
    ASSERT_EQ(1u, shown_.size());
    EXPECT_EQ(Text(c.heading), shown_[0].heading);
    EXPECT_EQ(c.body, shown_[0].body);
    EXPECT_EQ(c.question, shown_[0].cancelShown);
    EXPECT_EQ(1, Stored(c.value));
    // No answer is queued for this call, as no dialog should open; the count below stays at 1.
    EXPECT_TRUE(c.show(&ownerWnd_)) << "silenced: confirmed without a dialog";
    EXPECT_EQ(1u, shown_.size());
  }
  // All the values lie under this one key, so a single delete resets every case.
  KbaDeleteRegKeyRecursiveW(kShowOnceKey, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "after the key is gone: " << kp::WideToUtf8(c.value));
    shown_.clear();
    Answer(IDOK, false);
    c.show(&ownerWnd_);
    EXPECT_EQ(1u, shown_.size()) << "back once the key is gone";
    EXPECT_EQ(0, Stored(c.value)) << "OK without the box stores 0";
  }
}

TEST_F(OnceOnlyWarningsTest, CancelAnswersNoAndStoresNothing) {
  // The box is ticked here as well, to show that Cancel discards it: the value stays missing and
  // reads as -1.
  Answer(IDCANCEL, true);
  EXPECT_FALSE(ConfirmChangeOriginal(&ownerWnd_));
  EXPECT_EQ(-1, Stored(L"HideChangeOrigFileWarning"));
  Answer(IDCANCEL, false);
  // With FALSE as the last argument the same warning becomes a notice without a Cancel button, so
  // closing it through IDCANCEL does not count as a refusal.
  EXPECT_TRUE(ConfirmNonRGBWarning(&ownerWnd_, L"scan.tif", FALSE)) << "a notice closed still answers TRUE";
  // The list is not cleared between the two calls, so entry 1 is the notice.
  ASSERT_EQ(2u, shown_.size());
  EXPECT_FALSE(shown_[1].cancelShown);
}

TEST_F(OnceOnlyWarningsTest, BodiesAndHeadingsChosenByArguments) {
  struct Case {
    std::function<void(CWnd*)> show;
    UINT heading;
    std::wstring body;
  };
  // For the raw preview, "dng" and a null type give the general text, while "ORF" is named in the
  // body. For the module warning the number picks the heading, for example 0 gives 31746 and 7
  // gives 100, and an empty or null path gives a body without a file name.
  const Case cases[] = {
      {[](CWnd* w) { ShowRawPreviewWarning(w, FALSE, L"dng"); }, 31697, Text(31699)},
      {[](CWnd* w) { ShowRawPreviewWarning(w, FALSE, nullptr); }, 31697, Text(31699)},
      {[](CWnd* w) { ShowRawPreviewWarning(w, FALSE, L"ORF"); }, 31697,
       L"This ORF file is shown from its embedded preview; develop it to see all its detail."},
      {[](CWnd* w) { ShowCantOpenInModuleWarning(w, L"/a/b.psd", 7); }, 100,
       L"The file \"b.psd\" cannot be opened in this module."},
      {[](CWnd* w) { ShowCantOpenInModuleWarning(w, L"", 0); }, 31746, Text(30079)},
      {[](CWnd* w) { ShowCantOpenInModuleWarning(w, nullptr, 2); }, 31743, Text(30079)},
      {[](CWnd* w) { ShowCantOpenInModuleWarning(w, nullptr, 4); }, 31749, Text(30079)},
  };
  for (const Case& c : cases) {
    shown_.clear();
    // The box stays clear because the rows reuse the same two warnings; ticking it would silence
    // the later rows and leave shown_ empty.
    Answer(IDOK, false);
    c.show(&ownerWnd_);
    ASSERT_EQ(1u, shown_.size());
    EXPECT_EQ(Text(c.heading), shown_[0].heading);
    EXPECT_EQ(c.body, shown_[0].body);
  }
}

}  // namespace
