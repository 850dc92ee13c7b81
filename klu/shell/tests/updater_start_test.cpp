// SPDX-License-Identifier: GPL-3.0-or-later
// Starting the updater: the command line with reason, product, build and language; the daily
// automatic check read from the updater's own settings (today, a date in the future, the
// at-every-start flags), a forced check switched off, message ids that are refused, and a
// missing updater that is passed over.
#include "klu/shell/updater_start.h"

#include <gtest/gtest.h>

#include "klu/utils/language_loader.h"
#include "klu/utils/path_helpers.h"
#include "platform/com/hresult.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/clock.h"
#include "platform/win/format.h"
#include "platform/win/registry.h"

namespace {

// Works on the updater's real settings key below HKEY_CURRENT_USER, which is deleted before and
// after each test, so every test begins as if no check had ever been made. A product number of 1
// gives a key ending in product.0001.
class UpdaterStartTest : public testing::Test {
 protected:
  void SetUp() override {
    key_ = kp::FormatW(L"Software\\KELVO\\Autoupdater\\product.%04d", GetInstalledProduct().product);
    RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
  }
  void Set(const wchar_t* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
  }
  // Only the sign of the offset counts: the year moves by one and month and day stay. So -1 means
  // a year ago, not yesterday. The date is taken in UTC.
  void SetLastCheck(int dayOffset) {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    Set(L"LastCheckYear", now.wYear + (dayOffset > 0 ? 1 : dayOffset < 0 ? -1 : 0));
    Set(L"LastCheckMonth", now.wMonth);
    Set(L"LastCheckDay", now.wDay);
  }
  HRESULT Prepare(const wchar_t* reason, const wchar_t* message = nullptr) {
    // Each call gets a new process object, so nothing of an earlier command line can remain in the
    // next one.
    process_ = std::make_unique<CProcess>();
    return PrepareUpdaterProcess(process_.get(), reason, message);
  }

  std::wstring key_;
  HMODULE module_ = nullptr;
  std::unique_ptr<CProcess> process_;
};

TEST_F(UpdaterStartTest, TheCommandLineNamesReasonProductBuildAndLanguage) {
  ASSERT_EQ(0, Prepare(L"showmessage", L"n-2031"));
  wchar_t helpers[MAX_PATH] = {};
  GetProgramFolder(helpers);
  // The program path is quoted, as it may contain spaces. The message id is appended only when one
  // is given, which the second call below shows.
  EXPECT_EQ(L"\"" + std::wstring(helpers) +
                L"/autoupdate\" /reason showmessage /kluplatform x64 /currentbuild 5 /productid 1 "
                L"/customizationid 1 /language RES /messageid n-2031",
            process_->CommandLine());
  EXPECT_EQ(CProcess::kProgramInFolder | CProcess::kWorkInFolder, process_->dwFlags);
  ASSERT_EQ(0, Prepare(L"checknewmessages"));
  EXPECT_EQ(L"/reason checknewmessages /kluplatform x64 /currentbuild 5 /productid 1 /customizationid 1 /language RES",
            process_->strArguments);
}

TEST_F(UpdaterStartTest, EachReasonChecksItsCondition) {
  EXPECT_EQ(0, Prepare(L"auto")) << "never checked";
  SetLastCheck(0);
  EXPECT_EQ(E_ABORT, Prepare(L"auto")) << "checked today";
  SetLastCheck(+1);
  EXPECT_EQ(E_ABORT, Prepare(L"Auto")) << "a date in the future";
  SetLastCheck(-1);
  EXPECT_EQ(0, Prepare(L"auto")) << "last year";
  // With a check made today the automatic start would be refused, so each flag has to lift that by
  // itself. The first is switched off again before the second is set.
  SetLastCheck(0);
  Set(L"RemindOnStartup", 1);
  EXPECT_EQ(0, Prepare(L"auto"));
  Set(L"RemindOnStartup", 0);
  Set(L"CheckAlways", 1);
  EXPECT_EQ(0, Prepare(L"auto"));

  EXPECT_EQ(0, Prepare(L"forced"));
  // Disable stops even a forced check. Reasons are compared without regard to case, here and for
  // "Auto" above.
  Set(L"Disable", 1);
  EXPECT_EQ(E_ABORT, Prepare(L"FORCED"));
  EXPECT_EQ(E_INVALIDARG, Prepare(nullptr));
  EXPECT_EQ(E_INVALIDARG, Prepare(L"showmessage"));
  EXPECT_EQ(E_INVALIDARG, Prepare(L"showmessage", L""));
  // A space or a quote would end the id early and turn the rest into further switches on the
  // command line.
  EXPECT_EQ(E_INVALIDARG, Prepare(L"showmessage", L"x /reason forced")) << "one argument only";
  EXPECT_EQ(E_INVALIDARG, Prepare(L"showmessage", L"x\" /y"));
}

TEST_F(UpdaterStartTest, AMissingUpdaterIsPassedOver) {
  ASSERT_EQ(0, Prepare(L"forced"));
  // Preparing does not need the program to exist; only starting it fails. StartUpdater has no
  // result, so the two calls below just have to return, the second one without the message id it
  // needs.
  EXPECT_EQ(E_FAIL, process_->Start());
  StartUpdater(L"forced", nullptr);
  StartUpdater(L"showmessage", nullptr);
}

}  // namespace
