// SPDX-License-Identifier: GPL-3.0-or-later
// The menu shadow dialog on the headless host: what it shows at the start, each control written
// into its setting at once, opening sending nothing, one change message 250 ms
// after the last of a burst, none without a target, and Cancel putting all five settings back.
#include "kmo/app/shadow_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/dialog_test_host.h"
#include "platform/ui/button.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;
using D = CKmoShadowDlg;
// The number comes from the WM_APP range, which Windows leaves to applications, so no system
// message can pass for a change notice.
constexpr UINT kChanged = WM_APP + 9;

// Stands in for the window that the dialog notifies. It stores the virtual clock's time of each
// matching message, so a test can check both how many came and when.
class Receiver : public CWnd {
 public:
  // Destroying the window here lets its last messages still reach the override below. Once this
  // destructor has finished, the object is no more than a CWnd.
  ~Receiver() override {
    if (m_hWnd) DestroyWindow();
  }
  BOOL Make() { return CreateEx(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }
  std::vector<uint64_t> changes;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The 5 has to match the wParam that Run gives to SetNotifyTarget. A message with another
    // value is not recorded, but still goes on to the base class.
    if (message == kChanged && wParam == 5) changes.push_back(null_host::Now());
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class ShadowDialog : public DialogTestHost {
 protected:
  void SetUp() override {
    DialogTestHost::SetUp();
    theThemeManager.Initialize(1, 0, 100, 0);
    ASSERT_TRUE(receiver_.Make());
  }
  void TearDown() override {
    theThemeManager.Release();
    DialogTestHost::TearDown();
  }
  // Queues act before DoModal blocks, so it runs once the dialog waits for input. The act has to
  // end with Close, or the modal loop goes on; the result is the id of the button that closed the
  // dialog.
  INT_PTR Run(SKmoShadowParams& shadow, std::function<void(D&)> act, bool notify = true) {
    D dialog(Owner(), &shadow);
    if (notify) dialog.SetNotifyTarget(receiver_.m_hWnd, kChanged, 5, 0);
    null_host::WhenIdle([&, act] { act(dialog); });
    return dialog.DoModal();
  }
  static void Close(D& dialog, UINT button) {
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  }
  // The colour goes into the button first, so that it is already there when the dialog handles the
  // click. The sliders and the dial need no such message: setting their value is enough.
  static void Colour(D& dialog, COLORREF colour) {
    dialog.ColourButton().SetColor(colour);
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(D::kColour, BN_CLICKED), 0);
  }

  Receiver receiver_;
};

// Returns a fresh copy on each call, so a test can change one and compare it with another that was
// never touched.
SKmoShadowParams Settings() {
  SKmoShadowParams shadow;
  shadow.clColor = RGB(40, 50, 60);
  shadow.dAlpha = 0.25;
  shadow.iOffset = 7;
  shadow.dAngle = 60;
  shadow.iBlur = 3;
  return shadow;
}

TEST_F(ShadowDialog, ShowsTheSettings) {
  SKmoShadowParams shadow = Settings();
  Run(shadow, [](D& dialog) {
    EXPECT_EQ(dialog.ColourButton().GetColor(), RGB(40, 50, 60));
    // The setting is a fraction and the slider counts in percent: 0.25 shows as 25.
    EXPECT_FLOAT_EQ(dialog.OpacitySlider().GetValue(), 25);
    EXPECT_FLOAT_EQ(dialog.OffsetSlider().GetValue(), 7);
    EXPECT_FLOAT_EQ(dialog.BlurSlider().GetValue(), 3);
    EXPECT_FLOAT_EQ(dialog.AngleDial().GetAngle(), 60);
    // Waits well past the 250 ms delay, so a message started by filling the controls would arrive
    // before the dialog closes.
    null_host::AdvanceClock(1000);
    Close(dialog, IDOK);
  });
  // Filling the controls is no change: nothing is sent and the settings stay.
  EXPECT_TRUE(receiver_.changes.empty());
  const SKmoShadowParams before = Settings();
  EXPECT_EQ(shadow.clColor, before.clColor);
  EXPECT_EQ(shadow.dAlpha, before.dAlpha);
  EXPECT_EQ(shadow.iOffset, before.iOffset);
  EXPECT_EQ(shadow.dAngle, before.dAngle);
  EXPECT_EQ(shadow.iBlur, before.iBlur);
}

TEST_F(ShadowDialog, EachControlWritesItsSetting) {
  struct Case {
    const char* name;
    // Works the control, while expect makes the same change to a plain copy of the settings.
    // Comparing whole records then also shows that the other four settings stayed as they were.
    std::function<void(D&)> change;
    std::function<void(SKmoShadowParams&)> expect;
  };
  const Case cases[] = {
      {"colour", [](D& d) { Colour(d, RGB(200, 10, 20)); }, [](SKmoShadowParams& s) { s.clColor = RGB(200, 10, 20); }},
      {"opacity", [](D& d) { d.OpacitySlider().SetValue(35); }, [](SKmoShadowParams& s) { s.dAlpha = 0.35; }},
      {"blur", [](D& d) { d.BlurSlider().SetValue(12); }, [](SKmoShadowParams& s) { s.iBlur = 12; }},
      {"distance", [](D& d) { d.OffsetSlider().SetValue(31); }, [](SKmoShadowParams& s) { s.iOffset = 31; }},
      {"direction", [](D& d) { d.AngleDial().SetAngle(200); }, [](SKmoShadowParams& s) { s.dAngle = 200; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SKmoShadowParams shadow = Settings(), expected = Settings(), during;
    c.expect(expected);
    EXPECT_EQ(Run(shadow, [&](D& dialog) {
                c.change(dialog);
                // Copied before OK is pressed: the setting has to be written when the control
                // changes, not when the dialog closes.
                during = shadow;
                Close(dialog, IDOK);
              }),
              IDOK);
    for (const SKmoShadowParams* seen : {&during, &shadow}) {
      EXPECT_EQ(seen->clColor, expected.clColor);
      // The way from percent to fraction may round, so 35 on the slider need only come within 1e-6
      // of 0.35.
      EXPECT_NEAR(seen->dAlpha, expected.dAlpha, 1e-6);
      EXPECT_EQ(seen->iOffset, expected.iOffset);
      EXPECT_NEAR(seen->dAngle, expected.dAngle, 1e-6);
      EXPECT_EQ(seen->iBlur, expected.iBlur);
    }
  }
}

// The changes fall at 0, 120 and 240 ms, and each one starts the wait again. At 489 ms, past the
// 250 and 370 ms at which the first two would have been reported, nothing has come; the one
// message arrives at 490.
TEST_F(ShadowDialog, OneChangeMessageAQuarterSecondAfterTheLastChange) {
  SKmoShadowParams shadow = Settings();
  uint64_t last = 0;
  Run(shadow, [&](D& dialog) {
    Colour(dialog, RGB(1, 1, 1));
    null_host::AdvanceClock(120);
    dialog.BlurSlider().SetValue(9);
    null_host::AdvanceClock(120);
    dialog.OffsetSlider().SetValue(22);
    last = null_host::Now();
    null_host::AdvanceClock(249);
    EXPECT_TRUE(receiver_.changes.empty());
    // Passes the due time and leaves room for a second message, which the size check after the run
    // would catch.
    null_host::AdvanceClock(1000);
    Close(dialog, IDOK);
  });
  ASSERT_EQ(receiver_.changes.size(), 1u);
  EXPECT_EQ(receiver_.changes[0], last + 250);
}

TEST_F(ShadowDialog, WithoutATargetTheTimerOnlyEnds) {
  SKmoShadowParams shadow = Settings();
  Run(
      shadow,
      [&](D& dialog) {
        dialog.BlurSlider().SetValue(9);
        // The delay runs out with no window to tell; the blur is in the settings all the same.
        null_host::AdvanceClock(1000);
        Close(dialog, IDOK);
      },
      false);
  EXPECT_TRUE(receiver_.changes.empty());
  EXPECT_EQ(shadow.iBlur, 9);
}

TEST_F(ShadowDialog, CancelPutsAllFiveSettingsBack) {
  SKmoShadowParams shadow = Settings();
  EXPECT_EQ(Run(shadow, [&](D& dialog) {
              Colour(dialog, RGB(9, 9, 9));
              dialog.OpacitySlider().SetValue(80);
              dialog.BlurSlider().SetValue(40);
              dialog.OffsetSlider().SetValue(44);
              dialog.AngleDial().SetAngle(10);
              // Shows that the settings had really changed before Cancel, so the comparison below
              // proves a restore.
              EXPECT_EQ(shadow.clColor, RGB(9, 9, 9));
              EXPECT_EQ(shadow.iOffset, 44);
              Close(dialog, IDCANCEL);
            }),
            IDCANCEL);
  const SKmoShadowParams before = Settings();
  EXPECT_EQ(shadow.clColor, before.clColor);
  // An exact comparison: the old fraction itself must come back, not one recomputed from the
  // slider.
  EXPECT_EQ(shadow.dAlpha, before.dAlpha);
  EXPECT_EQ(shadow.iOffset, before.iOffset);
  EXPECT_EQ(shadow.dAngle, before.dAngle);
  EXPECT_EQ(shadow.iBlur, before.iBlur);
}

}  // namespace
