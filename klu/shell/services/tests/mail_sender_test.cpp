// SPDX-License-Identifier: GPL-3.0-or-later
// Mail through a stand-in xdg-email on the search path that records the arguments it gets:
// each value arrives as one argument, untouched by any shell; the attachment arrives under its
// display name in a private folder and outlives the call; a missing xdg-email or mail program
// is told to the user, a failed hand-over only answered.
#include "klu/shell/services/mail_sender.h"
#include "klu/shell/services/system_report.h"
#include "klu/shell/services/tests/xdg_email_stand_in.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/utils/language_loader.h"
#include "platform/com/hresult.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/resource.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
namespace stand_in = xdg_email_stand_in;

class MailSenderTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
    tools_ = kelvo::test::MakeTempDir("tools");
    record_ = tools_ / "record";
    oldPath_ = std::getenv("PATH");
    setenv("PATH", (tools_.string() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    DestroyWindow(owner_);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
  }
  void InstallStandIn() { stand_in::Install(tools_); }
  // Answers the next message box with OK and keeps its text.
  void AnswerBox() {
    null_host::WhenIdle([this] {
      const HWND box = GetActiveWindow();
      wchar_t text[1024] = {};
      GetDlgItemTextW(box, 0xFFFF, text, 1024);
      told_.push_back(text);
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
  }
  std::wstring Text(UINT id) const {
    wchar_t text[1024] = {};
    LoadStringW(module_, id, text, 1024);
    return text;
  }

  null_host::Scope host_;
  null_host::MessageLog log_{L"MailOwner"};
  HMODULE module_ = nullptr;
  HWND owner_ = nullptr;
  fs::path tools_, record_;
  std::string oldPath_;
  std::vector<std::wstring> told_;
};

TEST_F(MailSenderTest, EachValueTravelsAsOneArgument) {
  InstallStandIn();
  const fs::path report = kelvo::test::MakeTempDir("report") / "KLU1234.tmp";
  kelvo::test::WriteFileBytes(report, "report body");
  const struct Case {
    const char* what;
    const char* address;
    const char* subject;
    const char* note;
    bool attach;
    const char* displayName;
    std::vector<std::string> expected;  // "<copy>" stands for the attachment's copy
  } cases[] = {
      {"no recipient, no attachment", nullptr, "Help", nullptr, false, nullptr, {"--utf8", "--subject", "Help"}},
      {"shell characters stay text",
       "-x@example.org",
       "$(touch pwned); `id` | ;'\"",
       "line one\nline two",
       true,
       "sysinfo.txt",
       {"--utf8", "--subject", "$(touch pwned); `id` | ;'\"", "--body", "line one\nline two", "--attach",
        "<copy>", "--to", "-x@example.org"}},
      {"a display name with a folder is not used", "help@example.org", "", nullptr, true, "../evil.txt",
       {"--utf8", "--attach", "<copy>", "--to", "help@example.org"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(SendMailWithAttachment(owner_, c.address, c.subject, c.note, c.attach ? report.wstring().c_str() : nullptr,
                                       c.displayName));
    const std::vector<std::string> got = stand_in::Recorded(tools_);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      if (c.expected[i] != "<copy>") {
        EXPECT_EQ(got[i], c.expected[i]);
        continue;
      }
      // The copy is named for the mail program, lies in a folder only the user may enter,
      // and is still there for a mail program that reads it late.
      const fs::path copy(got[i]);
      const std::string expectedName = c.displayName == std::string("sysinfo.txt") ? "sysinfo.txt" : "KLU1234.tmp";
      EXPECT_EQ(copy.filename(), expectedName);
      EXPECT_EQ(fs::status(copy.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
      EXPECT_EQ(kelvo::test::ReadFileBytes(copy), "report body");
      EXPECT_EQ(kelvo::test::ReadFileBytes(tools_ / "attached"), "report body");
    }
  }
  EXPECT_FALSE(fs::exists(tools_ / "pwned"));
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_TRUE(told_.empty());
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(MailSenderTest, AMissingMailSystemIsToldAndAFailedHandOverOnlyAnswered) {
  // Without xdg-email on the path (the search path holds only the tools folder).
  setenv("PATH", tools_.c_str(), 1);
  AnswerBox();
  EXPECT_FALSE(SendMailWithAttachment(owner_, "help@example.org", "Help", nullptr, nullptr, nullptr));
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_EQ(told_[0], Text(61840));

  InstallStandIn();
  setenv("PATH", (tools_.string() + ":" + oldPath_).c_str(), 1);
  stand_in::ExitWith(tools_, 3);  // no mail program to start
  AnswerBox();
  EXPECT_FALSE(SendMailWithAttachment(owner_, "help@example.org", "Help", nullptr, nullptr, nullptr));
  ASSERT_EQ(told_.size(), 2u);
  EXPECT_EQ(told_[1], Text(61841));

  stand_in::ExitWith(tools_, 4);  // the mail program failed
  EXPECT_FALSE(SendMailWithAttachment(owner_, "help@example.org", "Help", nullptr, nullptr, nullptr));
  EXPECT_EQ(told_.size(), 2u);
  // An attachment that cannot be read sends nothing.
  unlink(record_.c_str());
  stand_in::ExitWith(tools_, 0);
  EXPECT_FALSE(SendMailWithAttachment(owner_, nullptr, "Help", nullptr, L"/no/such/report.txt", "sysinfo.txt"));
  EXPECT_FALSE(fs::exists(record_));
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

// The temporary files of the support mail ("KLU" and a number) in the temporary folder.
std::vector<std::string> ReportFiles() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::temp_directory_path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("KLU", 0) == 0 && name.rfind("KLUmail-", 0) != 0) names.push_back(name);
  }
  return names;
}

TEST_F(MailSenderTest, TheSupportMailCarriesTheReportAndLeavesNoTemporaryFile) {
  InstallStandIn();
  SystemReportSources sources;
  sources.programCaption = L"Kelvo Lumiva 13 x64";
  // The report lists the program's folder with a checksum of each file: the stand-in's small
  // folder, not the folder of every test program.
  sources.programPath = (tools_ / "klu").wstring();
  SendSupportMail(owner_, "support@example.org", "Support request", TRUE, "sysinfo.txt", sources);
  const std::vector<std::string> got = stand_in::Recorded(tools_);
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[2], "Support request");
  EXPECT_EQ(fs::path(got[4]).filename(), "sysinfo.txt");
  EXPECT_EQ(got[6], "support@example.org");
  const std::string attached = kelvo::test::ReadFileBytes(tools_ / "attached");
  ASSERT_GE(attached.size(), 2u);
  EXPECT_EQ(attached.substr(0, 2), "\xFF\xFE");
  const std::string text = kelvo::test::RunProgram("/bin/sh", {"-c", "iconv -f UTF-16 -t UTF-8 '" + got[4] + "'"}).out;
  EXPECT_EQ(text.rfind("[General]\r\n\tTime Stamp: ", 0), 0u) << text.substr(0, 80);
  EXPECT_NE(text.find("\tProgram Caption: Kelvo Lumiva 13 x64\r\n"), std::string::npos);
  EXPECT_TRUE(ReportFiles().empty());
  EXPECT_TRUE(told_.empty());

  // Without the report no file travels; a failed hand-over is told with the mail message.
  stand_in::ExitWith(tools_, 4);
  AnswerBox();
  SendSupportMail(owner_, "support@example.org", "Support request", FALSE, "sysinfo.txt", sources);
  EXPECT_EQ(stand_in::Recorded(tools_),
            (std::vector<std::string>{"--utf8", "--subject", "Support request", "--to", "support@example.org"}));
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_EQ(told_[0], Text(31384));
  EXPECT_TRUE(ReportFiles().empty());
}

}  // namespace
