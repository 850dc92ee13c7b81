// SPDX-License-Identifier: GPL-3.0-or-later
// The merge-options dialog on the headless host: it opens on the project's five values with the
// two float settings following the switch; the defaults button sets its own values whatever the
// project held; OK writes the values back, Cancel leaves the project as it was.
#include "klu/wizards/panorama_wizard/merge_options_dialog.h"

#include <gtest/gtest.h>

#include <functional>

#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "platform/ui/button.h"
#include "platform/ui/user.h"

namespace {

namespace host = kp::ui::null_host;

// The member order is the order of the braced lists in the tests: {0, 35, 4, 7.5f, 1.5f} is switch
// off, tolerance 35, count 4, angle 7.5, second 1.5.
struct Values {
  int switchOn, tolerance, count;
  float angle, second;
};

// The tolerance is kept in overlapPercentY and the angle in maxRotation. ExpectValues reads back
// through the same pairing, so a change to one needs the same change in the other.
void Put(CPanoramaData* project, const Values& v) {
  project->mergeOption1 = v.switchOn, project->overlapPercentY = v.tolerance, project->mergeOption3 = v.count;
  project->maxRotation = v.angle, project->mergeOption2 = v.second;
}

void ExpectValues(const CPanoramaData& project, const Values& v) {
  EXPECT_EQ(v.switchOn, project.mergeOption1);
  EXPECT_EQ(v.tolerance, project.overlapPercentY);
  EXPECT_EQ(v.count, project.mergeOption3);
  EXPECT_FLOAT_EQ(v.angle, project.maxRotation);
  EXPECT_FLOAT_EQ(v.second, project.mergeOption2);
}

bool Enabled(HWND dialog, UINT id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

class MergeOptionsDialogTest : public ShellDialogTest {
 protected:
  MergeOptionsDialogTest() : ShellDialogTest("Software\\KelvoMergeOptionsDialogTest") {}

  // Runs the dialog on the project; the steps run once it shows, then `end` closes it.
  static int Run(CPanoramaData* project, const std::function<void(CMergeOptions&)>& steps, UINT end) {
    CMergeOptions dialog;
    // Registered before the dialog runs, because RunMergeOptionsDialog returns only once it has
    // closed. The closing command is posted, not sent, so the dialog handles it after the steps
    // have returned.
    host::WhenIdle([&] {
      steps(dialog);
      ::PostMessageW(dialog.m_hWnd, WM_COMMAND, end, 0);
    });
    return RunMergeOptionsDialog(&dialog, project);
  }
  // Sends the notification a clicked button gives its parent. It does not flip a check box, so a
  // test that clicks the switch sets its state first.
  static void Click(HWND dialog, UINT id) {
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  }
};

constexpr UINT kFloatItems[] = {21613, 21614, 21616, 21617, 21618};

TEST_F(MergeOptionsDialogTest, OpensOnTheProjectsValuesWithTheFloatSettingsFollowingTheSwitch) {
  CPanoramaData project;
  Put(&project, {0, 35, 4, 7.5f, 1.5f});
  // Both flags start at the opposite of what is expected, so steps that never ran would fail the
  // test.
  bool floatsEnabledOff = true, floatsEnabledOn = false;
  float angleShown = 0, secondShown = 0, toleranceShown = 0;
  EXPECT_EQ(0, Run(
                   &project,
                   [&](CMergeOptions& d) {
                     // The edits can be read only while the dialog is up, so the values are kept
                     // in locals and checked after it closes.
                     toleranceShown = d.toleranceEdit.GetValue();
                     angleShown = d.angleEdit.GetValue();
                     secondShown = d.secondEdit.GetValue();
                     for (UINT id : kFloatItems) floatsEnabledOff = floatsEnabledOff && Enabled(d.m_hWnd, id);
                     ::CheckDlgButton(d.m_hWnd, CMergeOptions::kSwitchId, BST_CHECKED);
                     Click(d.m_hWnd, CMergeOptions::kSwitchId);
                     floatsEnabledOn = true;
                     // Stays true only if all five controls are enabled.
                     for (UINT id : kFloatItems) floatsEnabledOn = floatsEnabledOn && Enabled(d.m_hWnd, id);
                   },
                   IDCANCEL));
  EXPECT_FLOAT_EQ(35, toleranceShown);
  EXPECT_FLOAT_EQ(7.5f, angleShown);
  EXPECT_FLOAT_EQ(1.5f, secondShown);
  EXPECT_FALSE(floatsEnabledOff);
  EXPECT_TRUE(floatsEnabledOn);
  // The switch was ticked in the dialog, yet the project must still hold 0.
  ExpectValues(project, {0, 35, 4, 7.5f, 1.5f});  // Cancel keeps them
}

TEST_F(MergeOptionsDialogTest, DefaultsSetTheirOwnValuesAndOkWritesThemBack) {
  CPanoramaData project;
  // Each value differs from its default, so none can pass by being left alone.
  Put(&project, {0, 45, 7, 12.5f, 4.0f});
  EXPECT_EQ(1, Run(&project, [](CMergeOptions& d) { Click(d.m_hWnd, CMergeOptions::kDefaultsId); }, IDOK));
  ExpectValues(project, {1, 20, 3, 3.0f, 0.5f});
}

TEST_F(MergeOptionsDialogTest, OkKeepsTypedValues) {
  CPanoramaData project;
  EXPECT_EQ(1, Run(
                   &project,
                   [](CMergeOptions& d) {
                     d.toleranceEdit.SetValue(30);
                     d.angleEdit.SetValue(2.5f);
                   },
                   IDOK));
  // Only 30 and 2.5 were typed; the other three are what OK writes for a fresh project.
  ExpectValues(project, {1, 30, 1, 2.5f, 0.0f});
}

}  // namespace
