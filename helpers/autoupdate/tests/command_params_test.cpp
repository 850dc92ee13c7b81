// SPDX-License-Identifier: GPL-3.0-or-later
// The updater's command line by the framework's rules (switch names in any case, "-" like
// "/", an unknown switch's value ignored, numbers by their leading digits) and the runs that
// end at once: "Disable" read as a boolean except for forced runs, numbers not above 0, no
// language or one that could name another folder.
#include "helpers/autoupdate/command_params.h"
#include "helpers/autoupdate/updater_settings.h"

#include <gtest/gtest.h>

#include "klu/utils/message_centre.h"
#include "klu/utils/reg_values.h"

namespace {

CCmdParams Parsed(std::vector<std::wstring> arguments) {
  CCmdParams params;
  params.Parse(arguments);
  return params;
}

TEST(UpdaterCommandLine, SwitchesFollowTheFrameworksRules) {
  const CCmdParams full = Parsed({L"/reason", L"showmessage", L"/kluplatform", L"x64", L"/currentbuild", L"5",
                                  L"/productid", L"1", L"/customizationid", L"3", L"/language", L"ENU",
                                  L"/messageid", L"n-7"});
  EXPECT_EQ(full.reason, L"showmessage");
  EXPECT_EQ(full.kluPlatform, L"x64");
  EXPECT_EQ(full.currentBuild, 5);
  EXPECT_EQ(full.productId, 1);
  EXPECT_EQ(full.customizationId, 3);
  EXPECT_EQ(full.language, L"ENU");
  EXPECT_EQ(full.messageId, L"n-7");

  EXPECT_EQ(Parsed({L"/ProductID", L"12"}).productId, 12);
  EXPECT_TRUE(Parsed({L"-reason", L"FORCED"}).IsReason(L"forced"));
  const CCmdParams unknown = Parsed({L"/foo", L"3", L"/productid", L"12", L"4"});
  EXPECT_EQ(unknown.productId, 12) << "the 3 belongs to /foo, the 4 to nothing";
  EXPECT_EQ(Parsed({L"/currentbuild", L"7b"}).currentBuild, 7);
  EXPECT_EQ(Parsed({L"/currentbuild", L"b7"}).currentBuild, 0);
  EXPECT_EQ(Parsed({L"/currentbuild", L"/productid", L"9"}).currentBuild, 0);
  EXPECT_TRUE(Parsed({}).IsReason(L"auto"));
}

TEST(UpdaterCommandLine, SomeRunsEndAtOnce) {
  const std::wstring key = UpdaterProductKey(12);
  RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
  auto params = [](const wchar_t* reason, const wchar_t* build, const wchar_t* language) {
    return Parsed({L"/reason", reason, L"/currentbuild", build, L"/productid", L"12", L"/customizationid", L"1",
                   L"/language", language});
  };
  EXPECT_FALSE(UpdatesDisabled(params(L"auto", L"5", L"ENU")));
  EXPECT_TRUE(UpdatesDisabled(params(L"auto", L"0", L"ENU")));
  EXPECT_TRUE(UpdatesDisabled(params(L"forced", L"5", L"")));
  EXPECT_TRUE(UpdatesDisabled(params(L"forced", L"5", L"../../x"))) << "the language names a folder";
  EXPECT_TRUE(UpdatesDisabled(Parsed({L"/currentbuild", L"5", L"/customizationid", L"1", L"/language", L"ENU"})));

  struct Case {
    int disable;
    bool stops;
  };
  for (const Case c : {Case{1, true}, Case{7, true}, Case{0, false}, Case{-1, false}}) {
    WriteRegDword(HKEY_CURRENT_USER, key, L"Disable", static_cast<DWORD>(c.disable));
    EXPECT_EQ(UpdatesDisabled(params(L"auto", L"5", L"ENU")), c.stops) << c.disable;
    EXPECT_EQ(UpdatesDisabled(params(L"showmessage", L"5", L"ENU")), c.stops) << c.disable;
    EXPECT_EQ(UpdatesDisabled(params(L"autp", L"5", L"ENU")), c.stops) << "a misspelt reason runs like auto";
    EXPECT_FALSE(UpdatesDisabled(params(L"forced", L"5", L"ENU"))) << c.disable;
  }
  WriteRegString(HKEY_CURRENT_USER, key, L"Disable", L"1");
  EXPECT_FALSE(UpdatesDisabled(params(L"auto", L"5", L"ENU"))) << "a value of another type";
}

// Without an update server named by the machine, only a forced run goes on (and shows that the
// check fails); the automatic run at each start of the main application ends at once.
TEST(UpdaterCommandLine, OnlyAForcedRunGoesOnWithoutAServer) {
  auto params = [](const wchar_t* reason) { return Parsed({L"/reason", reason}); };
  WriteRegString(HKEY_LOCAL_MACHINE, kMachineKey, L"Server", L"");
  EXPECT_TRUE(NothingToCheck(params(L"auto")));
  EXPECT_TRUE(NothingToCheck(params(L"showmessage")));
  EXPECT_FALSE(NothingToCheck(params(L"forced")));
  WriteRegString(HKEY_LOCAL_MACHINE, kMachineKey, L"Server", L"https://updates.invalid");
  EXPECT_FALSE(NothingToCheck(params(L"auto")));
  WriteRegString(HKEY_LOCAL_MACHINE, kMachineKey, L"Server", L"");
}

}  // namespace
