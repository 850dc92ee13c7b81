// SPDX-License-Identifier: GPL-3.0-or-later
// The crop-factor dialog on the headless host: the value it opens on picks the sensor entry and
// its radio or the typed value and its radio; OK keeps the chosen sensor's factor or the typed
// number held to 0.1..100; Cancel keeps the project's factor.
#include "klu/wizards/panorama_wizard/crop_factor_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"

namespace {

namespace host = kp::ui::null_host;

// The dialog is modal, so Run queues its work with WhenIdle before opening it. The queued function
// notes the initial state, performs the test's steps and posts the closing command, upon which the
// dialog call returns.
class CropFactorDialogTest : public ShellDialogTest {
 protected:
  CropFactorDialogTest() : ShellDialogTest("Software\\KelvoCropFactorDialogTest") {}

  struct Opened {
    std::wstring sensor, typed;
    bool sensorRadio = false, sensorEnabled = false, typedEnabled = false;
  };
  // Opens the dialog on the factor, notes what it shows, runs the steps and ends with `end`.
  static int Run(CPanoramaData* project, int factor, Opened* opened, const std::function<void(HWND)>& steps, int end) {
    // The factor is held in hundredths, so 150 stands for 1.5.
    project->camera.cropFactor = factor;
    CCropFactor dialog;
    host::WhenIdle([&] {
      // The handle is read inside the callback because the window does not exist yet when the
      // callback is queued.
      const HWND d = dialog.m_hWnd;
      wchar_t text[64] = {};
      // CB_GETCURSEL gives -1 when no row is selected. No text is fetched then, and the sensor is
      // noted as empty.
      const int row = static_cast<int>(::SendDlgItemMessageW(d, CCropFactor::kSensorId, CB_GETCURSEL, 0, 0));
      if (row >= 0) ::SendDlgItemMessageW(d, CCropFactor::kSensorId, CB_GETLBTEXT, row, reinterpret_cast<LPARAM>(text));
      // This copies the text out before the same buffer is filled again with the typed value.
      opened->sensor = row >= 0 ? text : L"";
      ::GetDlgItemTextW(d, CCropFactor::kTypedId, text, 64);
      opened->typed = text;
      opened->sensorRadio = ::IsDlgButtonChecked(d, CCropFactor::kSensorRadio) == BST_CHECKED;
      opened->sensorEnabled = ::IsWindowEnabled(::GetDlgItem(d, CCropFactor::kSensorId)) != FALSE;
      opened->typedEnabled = ::IsWindowEnabled(::GetDlgItem(d, CCropFactor::kTypedId)) != FALSE;
      // The steps come after the notes, so Opened describes the dialog as it first appeared. The
      // closing command is posted, not sent, and is handled only after this callback has returned.
      steps(d);
      ::PostMessageW(d, WM_COMMAND, end, 0);
    });
    return RunCropFactorDialog(&dialog, project);
  }
};

// The typed box shows the value even when a sensor matches: 150 selects the 1.5 entry and also
// shows 1.5. 155 matches no entry, so only the typed side is active. A factor of 0 opens as 1.6,
// yet Cancel leaves the project's 0 in place.
TEST_F(CropFactorDialogTest, OpensOnTheMatchingSensorOrTheTypedValue) {
  struct Case {
    int factor;
    const wchar_t* sensor;
    const wchar_t* typed;
    bool sensorRadio;
  } cases[] = {
      {150, L"APS-C (crop 1.5)", L"1.5", true},
      {155, L"", L"1.55", false},
      {200, L"4/3\"", L"2.0", true},
      {0, L"APS-C (crop 1.6)", L"1.6", true},
  };
  for (const Case& c : cases) {
    CPanoramaData project;
    Opened opened;
    EXPECT_EQ(0, Run(&project, c.factor, &opened, [](HWND) {}, IDCANCEL));
    EXPECT_EQ(c.sensor, opened.sensor) << c.factor;
    EXPECT_EQ(c.typed, opened.typed) << c.factor;
    EXPECT_EQ(c.sensorRadio, opened.sensorRadio) << c.factor;
    // One expected flag covers three checks, since the selected radio's control is enabled and the
    // other one is disabled.
    EXPECT_EQ(c.sensorRadio, opened.sensorEnabled) << c.factor;
    EXPECT_EQ(!c.sensorRadio, opened.typedEnabled) << c.factor;
    EXPECT_EQ(c.factor, project.camera.cropFactor) << c.factor;  // Cancel keeps it
  }
}

// The typed text is stored times 100 after being held to its limits: 2.35 gives 235, text without
// a number ends at the lower limit 0.1 as 10, and 250 is cut to 100 and gives 10000.
TEST_F(CropFactorDialogTest, OkKeepsTheSensorOrTheTypedNumberWithinItsLimits) {
  struct Case {
    const char* name;
    bool typed;
    int sensorRow;
    const wchar_t* text;
    int factor;
  } cases[] = {
      {"full-frame sensor", false, 12, L"", 100},
      {"typed 2.35", true, -1, L"2.35", 235},
      {"typed text that is no number", true, -1, L"abc", 10},
      {"typed beyond the largest", true, -1, L"250", 10000},
  };
  for (const Case& c : cases) {
    CPanoramaData project;
    Opened opened;
    // The start value 160 differs from every expected factor, so an unchanged project would fail
    // each case.
    const int result = Run(&project, 160, &opened, [&](HWND d) {
      // CheckRadioButton only moves the check mark and sends no BN_CLICKED. The click is therefore
      // sent by hand, so that the dialog reacts as it does to a user.
      const int radio = c.typed ? CCropFactor::kTypedRadio : CCropFactor::kSensorRadio;
      ::CheckRadioButton(d, CCropFactor::kTypedRadio, CCropFactor::kSensorRadio, radio);
      ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(radio, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(d, radio)));
      if (c.typed) ::SetDlgItemTextW(d, CCropFactor::kTypedId, c.text);
      // CB_SETCURSEL sends no CBN_SELCHANGE either, so the dialog gets no notice of the new row
      // before OK.
      if (c.sensorRow >= 0) ::SendDlgItemMessageW(d, CCropFactor::kSensorId, CB_SETCURSEL, c.sensorRow, 0);
    }, IDOK);
    EXPECT_EQ(1, result) << c.name;
    EXPECT_EQ(c.factor, project.camera.cropFactor) << c.name;
  }
}

}  // namespace
