// SPDX-License-Identifier: GPL-3.0-or-later
// The filter host's command line read into its arguments.
#include <gtest/gtest.h>

#include <vector>

#include "helpers/filterhost/host_arguments.h"

namespace {

// Hands argument lists to ParseHostArguments the way a process receives them and checks the fields
// that come out. Parse puts a program name in front, so a test lists just the arguments that
// follow it.
HostArguments Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "filterhost");
  return ParseHostArguments(static_cast<int>(args.size()), args.data());
}

TEST(HostArguments, NamesUpToTheFirstColonExactlyAndTheLastOneWins) {
  const HostArguments defaults = Parse({});
  EXPECT_EQ(defaults.srcPath, "");
  EXPECT_EQ(defaults.maskrectLeft, -1);
  EXPECT_EQ(defaults.maskrectBottom, -1);
  EXPECT_EQ(defaults.mainHwnd, 0);
  EXPECT_EQ(defaults.progressHwnd, 0);

  // The value begins after the first colon, so "C:\Temp\a.tmp" and "/tmp/b:c" keep their own.
  // "SrcPath" differs in case, "unknown" is no field and the first "maskPath" has no colon; none
  // of them may disturb the result.
  const HostArguments a = Parse({"srcPath:C:\\Temp\\a.tmp", "destPath:/tmp/b:c", "SrcPath:/ignored", "maskPath",
                                 "unknown:1", "pluginPath:/x.8bf", "pluginPath:/y.8bf", "maskPath:"});
  EXPECT_EQ(a.srcPath, "C:\\Temp\\a.tmp");
  EXPECT_EQ(a.destPath, "/tmp/b:c");
  EXPECT_EQ(a.pluginPath, "/y.8bf");
  EXPECT_EQ(a.maskPath, "");
}

TEST(HostArguments, NumbersReadAsDecimalUpToTheFirstOtherCharacter) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // "0042" gives 42 and not the octal 34, a value without leading digits gives 0, and numbers
  // beyond 32 bits stop at the nearest limit instead of wrapping.
  const Case cases[] = {{"12", 12},  {"  -7", -7},    {"+3px", 3},           {"x9", 0},
                        {"", 0},     {"0042", 42},    {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}};
  for (const Case& c : cases) {
    const std::string argument = std::string("maskrectTop:") + c.text;
    EXPECT_EQ(Parse({argument.c_str()}).maskrectTop, c.value) << c.text;
  }
  const HostArguments a = Parse({"maskrectLeft:1", "maskrectRight:2", "maskrectBottom:4", "mainHwnd:-5", "progressHwnd:6"});
  EXPECT_EQ(a.maskrectLeft, 1);
  EXPECT_EQ(a.maskrectRight, 2);
  EXPECT_EQ(a.maskrectBottom, 4);
  EXPECT_EQ(a.mainHwnd, -5);
  EXPECT_EQ(a.progressHwnd, 6);
}

}  // namespace
