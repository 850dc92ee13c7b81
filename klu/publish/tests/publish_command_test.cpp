// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's page-publishing commands reach the print publisher with the browser's folder
// and the publication type of the command.
#include <gtest/gtest.h>

#include "klu/browser/task_wizard_launch.h"
#include "klu/publish/publish_wizards.h"
#include "platform/ui/host_null.h"

namespace {

TEST(PublishCommandTest, TheRunnerStartsThePublisherWithTheCommandsType) {
  kp::ui::null_host::Scope host;
  ASSERT_TRUE(HasTaskWizardRunner(10073));
  int givenType = -2;
  CPublishWizard::AnswerWith([&](CPublishWizard& wizard) {
    givenType = wizard.GetGivenType();
    return static_cast<INT_PTR>(IDCANCEL);
  });
  for (const int type : {-1, 0, 3}) {
    TaskWizardLaunch launch{.command = 10073, .registryKey = L"Dialogs\\Publish", .flags = 19, .publishType = type};
    EXPECT_TRUE(RunTaskWizard(launch));
    EXPECT_EQ(givenType, type);
    EXPECT_EQ(CPublishWizard::LastRequest().registryKey, L"Dialogs\\Publish");
    EXPECT_EQ(CPublishWizard::LastRequest().pageSet, 19);
  }
  CPublishWizard::AnswerWith(nullptr);
}

}  // namespace
