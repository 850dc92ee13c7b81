// SPDX-License-Identifier: GPL-3.0-or-later
// The news check's wait note without an updater beside the program: it ends before any tick.
#include "klu/wizards/news_check_dialog.h"

#include <gtest/gtest.h>

#include "klu/dialogs/preferences/tests/shell_dialog_test.h"

namespace {

namespace host = kp::ui::null_host;

class NewsCheckWithoutUpdater : public ShellDialogTest {
 protected:
  NewsCheckWithoutUpdater() : ShellDialogTest("Software\\KelvoNewsCheckMissingTest") {}
};

TEST_F(NewsCheckWithoutUpdater, EndsAtOnce) {
  CKLUAutoupdateCheckForNewMessagesDlg note;
  const uint64_t before = host::Now();
  bool shown = false;
  host::WhenIdle([&] {
    shown = true;
    note.PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(note.DoModal(), IDCANCEL);
  EXPECT_FALSE(shown) << "the note waited for messages";
  EXPECT_EQ(host::Now(), before);
  EXPECT_FALSE(note.Updater().IsRunning());
}

}  // namespace
