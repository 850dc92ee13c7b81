// SPDX-License-Identifier: GPL-3.0-or-later
// The screen capture dialogs on the headless host: old settings moved into the last used ones,
// the enabled states, a preset that stays chosen only until a value changes, a folder that
// cannot be written keeping the dialog open, OK storing the settings for the run, and the
// answers of the dialog shown while a run is active, and the screen capture command that runs them.
#include "klu/acquire/capture/tests/capture_test_support.h"

#include "klu/acquire/capture/screen_capture_command.h"
#include "klu/acquire/capture/screen_capture_dialog.h"
#include "klu/acquire/capture/screen_capture_running_dialog.h"

namespace capture_test {
namespace {

using Dialog = CScreenCaptureDlg;

// The message is sent, not posted, so the dialog has handled the click when this returns and its
// state can be checked at once.
void Click(HWND dialog, int id) { ::SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0); }

bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

// CB_GETCURSEL returns -1 when no entry is selected, which the preset test relies on.
int Selected(HWND dialog) { return static_cast<int>(::SendDlgItemMessageW(dialog, Dialog::kPresetsId, CB_GETCURSEL, 0, 0)); }

// DoModal does not return before the dialog closes, so the work on the dialog is queued beforehand
// and runs at the first idle moment inside it. The passed function must end by closing the dialog,
// or the test would wait forever.
class ScreenCaptureDialog : public CaptureTest {
 protected:
  // Runs the settings dialog over the browser folder; once it is open, `act` works it.
  INT_PTR Run(const std::function<void(HWND)>& act) {
    Dialog dialog(nullptr, (dir_.wstring() + L"/").c_str(), Controller());
    null_host::WhenIdle([&act] { act(::GetActiveWindow()); });
    return dialog.DoModal();
  }
};

// A value under the old key replaces the last used one of the same name: the capture mode becomes
// 2 in place of 1. The step has no old value and keeps its 5. Cancel closes the dialog here, so
// the move does not depend on OK.
TEST_F(ScreenCaptureDialog, OldSettingsMoveIntoTheLastUsedOnesAndOthersStay) {
  KbaSaveRegIntW(kScreenCaptureKey, L"CaptureMode", 2, 0);
  KbaSaveRegStringW(kScreenCaptureKey, L"Prefix", L"old", 0);
  KbaSaveRegIntW(kScreenCaptureLastUsedKey, L"CaptureMode", 1, 0);
  KbaSaveRegIntW(kScreenCaptureLastUsedKey, L"Step", 5, 0);
  bool picked = false;
  EXPECT_EQ(Run([&](HWND dialog) {
              // The mode's button is read while the dialog is open, showing that the moved value
              // already reached the controls and not just the registry.
              picked = ::IsDlgButtonChecked(dialog, Dialog::kModeIds[kCapturePicked]) == BST_CHECKED;
              Click(dialog, IDCANCEL);
            }),
            IDCANCEL);
  EXPECT_TRUE(picked);
  EXPECT_EQ(KbaLoadRegIntW(kScreenCaptureLastUsedKey, L"CaptureMode", -1, 0, 0, 0), 2);
  EXPECT_EQ(KbaLoadRegIntW(kScreenCaptureLastUsedKey, L"Step", -1, 0, 0, 0), 5);
  EXPECT_EQ(KbaLoadRegIntW(kScreenCaptureKey, L"CaptureMode", -1, 0, 0, 0), -1) << "moved, not copied";
  wchar_t* prefix = KbaLoadRegStringW(kScreenCaptureLastUsedKey, L"Prefix", L"", 0);
  EXPECT_STREQ(prefix, L"old");
  KbaFreeLoadedStringW(prefix);
}

// The format and folder need files as the destination, and the prefix and start also need counter
// names. The interval follows the timer button alone: in the second case it is enabled although
// the pictures go to the editor.
TEST_F(ScreenCaptureDialog, TheDestinationNamingAndTimerEnableTheirControls) {
  struct Case {
    int files, counter, timer;
    bool format, prefix, interval;
  } const cases[] = {
      {0, 0, 0, false, false, false}, {0, 1, 1, false, false, true}, {1, 0, 0, true, false, false},
      {1, 1, 0, true, true, false},   {1, 1, 1, true, true, true},
  };
  Run([&](HWND dialog) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.files << c.counter << c.timer);
      // The timer and naming buttons take clicks only while saving to files.
      Click(dialog, Dialog::kFilesId);
      // A click toggles the timer button, so it is clicked just when its state differs from the
      // case. The state left by the case before would otherwise turn the result round.
      if ((::IsDlgButtonChecked(dialog, Dialog::kTimerId) == BST_CHECKED) != (c.timer == 1)) Click(dialog, Dialog::kTimerId);
      Click(dialog, c.counter ? Dialog::kCounterNameId : Dialog::kAskNameId);
      // The destination is chosen last, because choosing the editor first would leave the buttons
      // above deaf to their clicks.
      Click(dialog, c.files ? Dialog::kFilesId : Dialog::kEditorId);
      EXPECT_EQ(Enabled(dialog, Dialog::kFormatId), c.format);
      EXPECT_EQ(Enabled(dialog, Dialog::kFolderId), c.format);
      EXPECT_EQ(Enabled(dialog, Dialog::kPrefixId), c.prefix);
      EXPECT_EQ(Enabled(dialog, Dialog::kStartId), c.prefix);
      EXPECT_EQ(Enabled(dialog, Dialog::kIntervalId), c.interval);
      EXPECT_FALSE(Enabled(dialog, Dialog::kShadowId)) << "without desktop composition";
    }
    Click(dialog, IDCANCEL);
  });
}

TEST_F(ScreenCaptureDialog, AChosenPresetStaysSelectedUntilAValueChanges) {
  Run([&](HWND dialog) {
    ::SendDlgItemMessageW(dialog, Dialog::kPresetsId, CB_SETCURSEL, 1, 0);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(Dialog::kPresetsId, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, Dialog::kPresetsId)));
    // Selecting an entry by CB_SETCURSEL sends no notification, so the test sends CBN_SELCHANGE
    // itself, as a user's choice would. Pumping then lets messages still in the queue be handled
    // before the selection is checked.
    null_host::PumpMessages();
    EXPECT_EQ(Selected(dialog), 1);
    Click(dialog, Dialog::kEditorId);
    EXPECT_EQ(Selected(dialog), 1) << "a click that changes nothing keeps the preset";
    // The cursor box toggles, so this first click must differ from the preset and clears the
    // choice. The second click restores the value, yet the list stays without a selection.
    Click(dialog, Dialog::kCursorId);
    EXPECT_EQ(Selected(dialog), -1);
    Click(dialog, Dialog::kCursorId);
    EXPECT_EQ(Selected(dialog), -1) << "returning to the preset's value does not choose it again";
    Click(dialog, IDCANCEL);
  });
}

// /dev/null is a device and not a folder, so no folder can exist or be made below it, whatever
// rights the test runs with.
TEST_F(ScreenCaptureDialog, AFolderThatCannotBeWrittenKeepsTheDialogOpen) {
  bool open = false;
  EXPECT_EQ(Run([&](HWND dialog) {
              Click(dialog, Dialog::kFilesId);
              ::SendDlgItemMessageW(dialog, Dialog::kFolderId, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
              ::SetDlgItemTextW(dialog, Dialog::kFolderId, L"/dev/null/captures");
              answers_.acts = {Press(IDOK)};
              // The answer has to be armed before OK is clicked: that click returns only after the
              // message box it opens has been closed.
              answers_.Arm();
              Click(dialog, IDOK);
              // The state is noted before Cancel, since Cancel closes the dialog in any case.
              open = ::IsWindowVisible(dialog) != FALSE;
              Click(dialog, IDCANCEL);
            }),
            IDCANCEL);
  EXPECT_TRUE(open);
  EXPECT_EQ(answers_.texts.size(), 1u);
  EXPECT_EQ(KbaLoadRegIntW(kScreenCaptureLastUsedKey, L"OpenEditor", -1, 0, 0, 0), -1) << "nothing was stored";
}

// OK passes the mode to the controller and stores the rest in the registry. Loading with a
// different fallback folder shows that the browser's folder was really stored and not just filled
// in by the loader.
TEST_F(ScreenCaptureDialog, OKStoresTheSettingsThatTheRunTakes) {
  EXPECT_EQ(Run([&](HWND dialog) {
              Click(dialog, Dialog::kModeIds[kCaptureUnderPointer]);
              Click(dialog, Dialog::kFilesId);
              Click(dialog, Dialog::kCounterNameId);
              ::SendDlgItemMessageW(dialog, Dialog::kPrefixId, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
              ::SetDlgItemTextW(dialog, Dialog::kPrefixId, L"desk");
              Click(dialog, IDOK);
            }),
            IDOK);
  EXPECT_EQ(Controller().GetCaptureMode(), kCaptureUnderPointer);
  const ScreenCaptureSettings settings = LoadLastUsedScreenCaptureSettings(L"/elsewhere/");
  EXPECT_EQ(settings.toEditor, 0);
  EXPECT_EQ(settings.askName, 0);
  EXPECT_STREQ(settings.prefix, L"desk");
  EXPECT_EQ(std::wstring(settings.folder), dir_.wstring() + L"/") << "the browser's folder by default";
  EXPECT_EQ(settings.format, 100);
}

// Ending the run and asking for new settings both return IDOK, so the caller must also read
// changeSettings to tell them apart. Cancel returns IDCANCEL and leaves it 0.
TEST_F(ScreenCaptureDialog, TheRunningDialogEndsTheRunOrAsksForNewSettings) {
  struct Case {
    int button;
    INT_PTR result;
    int changeSettings;
  } const cases[] = {
      {CScreenCaptureRunning::kEndId, IDOK, 0},
      {CScreenCaptureRunning::kNewSettingsId, IDOK, 1},
      {IDCANCEL, IDCANCEL, 0},
  };
  for (const Case& c : cases) {
    // A fresh dialog for each case keeps a changeSettings of 1 from showing up in the next one.
    CScreenCaptureRunning running(nullptr);
    null_host::WhenIdle([&] { Click(::GetActiveWindow(), c.button); });
    EXPECT_EQ(running.DoModal(), c.result) << c.button;
    EXPECT_EQ(running.changeSettings, c.changeSettings) << c.button;
  }
}

}  // namespace
}  // namespace capture_test

namespace capture_test {
namespace {

class ScreenCaptureCommand : public CaptureTest {
 protected:
  // Runs the command over the folder; `acts` answer the dialogs that open in turn.
  void Run(std::vector<std::function<void(HWND)>> acts) {
    // Old texts are dropped with the old answers, so the count after a command is the number of
    // dialogs that this command opened.
    answers_ = {};
    answers_.acts = std::move(acts);
    // The command returns after its dialogs have closed, so the answers must be waiting before it
    // starts.
    answers_.Arm();
    RunScreenCaptureCommand(nullptr, (dir_.wstring() + L"/").c_str(), Controller());
  }
  // The returned function keeps the pointer and not a copy of the text, so the prefix must outlive
  // the command; string literals do.
  static std::function<void(HWND)> SaveFilesNamed(const wchar_t* prefix) {
    return [prefix](HWND dialog) {
      Click(dialog, Dialog::kFilesId);
      Click(dialog, Dialog::kCounterNameId);
      ::SendDlgItemMessageW(dialog, Dialog::kPrefixId, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
      ::SetDlgItemTextW(dialog, Dialog::kPrefixId, prefix);
      Click(dialog, IDOK);
    };
  }
};

// One controller lives through all four commands. The first finds no run and opens the settings
// dialog; the later ones find a run and open the running dialog first.
TEST_F(ScreenCaptureCommand, ConfirmedSettingsStartARunThatTheNextCommandEndsOrRestarts) {
  Run({SaveFilesNamed(L"first")});
  ASSERT_TRUE(Controller().IsRunning());
  EXPECT_STREQ(Controller().GetSettings().prefix, L"first");
  EXPECT_EQ(std::wstring(Controller().GetSettings().folder), dir_.wstring() + L"/");

  Run({Press(IDCANCEL)});
  EXPECT_TRUE(Controller().IsRunning()) << "Cancel lets the run go on";
  // Two dialogs open in turn: the running dialog, where new settings are asked for, and then the
  // settings dialog. The run active afterwards has the second prefix, so it was started anew with
  // those settings.
  Run({Press(CScreenCaptureRunning::kNewSettingsId), SaveFilesNamed(L"second")});
  EXPECT_TRUE(Controller().IsRunning());
  EXPECT_STREQ(Controller().GetSettings().prefix, L"second");
  EXPECT_EQ(answers_.texts.size(), 2u);
  Run({Press(CScreenCaptureRunning::kEndId)});
  EXPECT_FALSE(Controller().IsRunning());
  EXPECT_EQ(answers_.texts.size(), 1u) << "ending the run asks for no settings";
}

}  // namespace
}  // namespace capture_test
