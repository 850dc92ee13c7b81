// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop extension and the fixed-layout print path are not there: no operation of the
// extension reports success, and a print in that mode ends at once, creating no file.
#include <gtest/gtest.h>

#include <filesystem>

#include "klu/shell/services/shell_hook.h"
#include "klu/shell/services/xps_printing.h"

namespace {

namespace fs = std::filesystem;

TEST(StandInsTest, NothingIsRegisteredAndNothingPrintedButNothingClaimsSuccess) {
  EXPECT_FALSE(RegisterShellHook());
  EXPECT_FALSE(IsShellHookRegistered());
  EXPECT_FALSE(UnregisterShellHook());

  SXpsPrintApi api;
  api.startXpsPrintJob = &api;
  EXPECT_FALSE(LoadXpsPrintApi(&api));
  EXPECT_EQ(api.startXpsPrintJob, nullptr);
  EXPECT_FALSE(XpsPrintAvailable());
  const size_t before = std::distance(fs::directory_iterator(fs::temp_directory_path()), fs::directory_iterator());
  const RECT area{0, 0, 100000, 100000};
  LOGFONTW font{};
  PrintImageXps(nullptr, nullptr, reinterpret_cast<const DEVMODEW*>(&area), &area, 1, &area, L"Caption", &area, &font,
                FALSE, 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::temp_directory_path()), fs::directory_iterator()), before);
}

}  // namespace
