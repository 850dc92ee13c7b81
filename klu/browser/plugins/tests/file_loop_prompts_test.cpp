// SPDX-License-Identifier: GPL-3.0-or-later
// The per-file loop with the browser's own windows on the headless host, over real files two
// of which are read-only: the progress window counts the files while the read-only question
// is open, and the question's apply-to-all box answers the further read-only files (offered
// only when there are several files).
#include "klu/browser/plugins/file_loop_prompts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klu/dialogs/file_operations/overwrite_read_only_dialog.h"
#include "klu/tests/dialog_test_host.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using Names = std::vector<std::string>;

constexpr UINT kCaption = 30536;  // any text of the module serves as the caption

// What one read-only question showed, and how it is answered.
struct Question {
  std::wstring message, progressStatus;
  bool boxEnabled = false;
};

class FileLoopPrompts : public DialogTestHost {
 protected:
  void SetUp() override {
    DialogTestHost::SetUp();
    folder_ = kelvo::test::MakeTempDir("file_loop_prompts");
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) kelvo::test::WriteFileBytes(folder_ / name, "x");
    ::chmod((folder_ / "2.jpg").c_str(), 0444);
    ::chmod((folder_ / "3.jpg").c_str(), 0444);
  }
  // Answers the next `count` read-only questions as they open: ticks the box when asked, then
  // Yes or No.
  void Answer(CBrowserFileLoopPrompts& prompts, std::vector<Question>& seen, bool tick, int button, size_t count) {
    if (count == 0) return;
    null_host::WhenIdle([this, &prompts, &seen, tick, button, count] {
      const HWND dialog = ::GetActiveWindow();
      if (!::GetDlgItem(dialog, COverwriteReadonlyFileDlg::kApplyToAllId)) return;
      seen.push_back({ItemText(dialog, COverwriteReadonlyFileDlg::kMessageId),
                      ItemText(prompts.Progress().m_hWnd, CBrowseProgress::kStatusId),
                      ::IsWindowEnabled(::GetDlgItem(dialog, COverwriteReadonlyFileDlg::kApplyToAllId)) != FALSE});
      if (tick) ::SendDlgItemMessageW(dialog, COverwriteReadonlyFileDlg::kApplyToAllId, BM_CLICK, 0, 0);
      ::SendDlgItemMessageW(dialog, button, BM_CLICK, 0, 0);
      Answer(prompts, seen, tick, button, count - 1);
    });
  }

  std::vector<std::wstring> Paths(const Names& names) const {
    std::vector<std::wstring> paths;
    for (const std::string& name : names) paths.push_back(kp::Utf8ToWide((folder_ / name).string()));
    return paths;
  }

  fs::path folder_;
};

TEST_F(FileLoopPrompts, TheReadOnlyQuestionAnswersTheFurtherFilesWhenItsBoxIsTicked) {
  const struct Case {
    const char* what;
    Names files;
    bool tick;
    int button;
    Names changed;
    std::vector<std::wstring> statuses;  // of the progress window while each question is open
    bool boxEnabled;
  } cases[] = {
      {"No for all", {"1.jpg", "2.jpg", "3.jpg"}, true, COverwriteReadonlyFileDlg::kNoId, {"1.jpg"}, {L"File 2/3"},
       true},
      {"Yes each time", {"1.jpg", "2.jpg", "3.jpg"}, false, COverwriteReadonlyFileDlg::kYesId,
       {"1.jpg", "2.jpg", "3.jpg"}, {L"File 2/3", L"File 3/3"}, true},
      {"Yes for all", {"2.jpg", "3.jpg"}, true, COverwriteReadonlyFileDlg::kYesId, {"2.jpg", "3.jpg"}, {L"File 1/2"},
       true},
      {"one file: no box", {"3.jpg"}, true, COverwriteReadonlyFileDlg::kNoId, {}, {L"File 1/1"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CBrowserFileLoopPrompts prompts(Owner(), kCaption, 0);
    std::vector<Question> seen;
    Answer(prompts, seen, c.tick, c.button, c.statuses.size());
    Names changed;
    const PerFileLoopEnd end = RunPerFileLoop(Paths(c.files), {false, true, false}, prompts, [&](const std::wstring& p) {
      changed.push_back(fs::path(kp::WideToUtf8(p)).filename().string());
      return true;
    });
    null_host::PumpMessages();
    EXPECT_EQ(end, PerFileLoopEnd::kDone);
    EXPECT_EQ(changed, c.changed);
    ASSERT_EQ(seen.size(), c.statuses.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].progressStatus, c.statuses[i]);
      EXPECT_NE(seen[i].message.find(Paths({c.files[0]})[0].substr(0, folder_.wstring().size())), std::wstring::npos);
      EXPECT_EQ(seen[i].boxEnabled, c.boxEnabled);
    }
    EXPECT_FALSE(prompts.Progress().m_hWnd) << "the progress window is gone after the loop";
  }
}

}  // namespace
