// SPDX-License-Identifier: GPL-3.0-or-later
// The question on a dropped file whose name is taken, on the headless host: the file name in
// the question (a name holding format characters stays as it is) and each button's answer.
#include "klu/dialogs/drop_overwrite/drop_overwrite_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "klu/tests/language_module.h"
#include "platform/ui/button.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

class DropOverwriteDialog : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(kp::ui::RegisterStandardControlClasses()); }

  null_host::Scope host_;
  const KluLanguageModule texts_;
};

TEST_F(DropOverwriteDialog, EachButtonGivesItsAnswer) {
  const struct {
    int button;
    INT_PTR answer;
  } cases[] = {{IDOK, IDOK},
               {CFileDropOverwriteDialog::kReplaceAllId, CFileDropOverwriteDialog::kReplaceAll},
               {CFileDropOverwriteDialog::kSkipId, CFileDropOverwriteDialog::kSkip},
               {IDCANCEL, IDCANCEL}};
  for (const auto& test : cases) {
    CFileDropOverwriteDialog dialog(nullptr, L"100% %s %d.jpg");
    std::wstring question;
    null_host::WhenIdle([&] {
      const HWND open = ::GetActiveWindow();
      question = ItemText(open, CFileDropOverwriteDialog::kQuestionId);
      Press(open, test.button);
    });
    EXPECT_EQ(dialog.DoModal(), test.answer) << test.button;
    EXPECT_NE(question.find(L"\"100% %s %d.jpg\""), std::wstring::npos) << question;
  }
}

}  // namespace
