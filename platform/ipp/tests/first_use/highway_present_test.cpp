// SPDX-License-Identifier: GPL-3.0-or-later
// A program that links Highway's library beside the platform library, as the kernels' tests do:
// the platform library's dispatch answers are the library's, so that its test switch, which
// picks the vector unit each kernel runs, holds for the platform library's kernels too.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstdint>

namespace {

// The platform library's own definition of the function `name` of namespace hwy.
void* PlatformFunction(const char* name) {
  void* library = dlopen(KP_TEST_KPLATFORM_FILE, RTLD_LAZY | RTLD_NOLOAD);
  return library ? dlsym(library, name) : nullptr;
}

TEST(HighwayPresent, ItsTestSwitchHoldsForThePlatformLibrarysDispatch) {
  using Supported = int64_t (*)();
  using Chosen = hwy::ChosenTarget& (*)();
  const auto supported = reinterpret_cast<Supported>(PlatformFunction("_ZN3hwy16SupportedTargetsEv"));
  const auto chosen = reinterpret_cast<Chosen>(PlatformFunction("_ZN3hwy15GetChosenTargetEv"));
  ASSERT_NE(supported, nullptr);
  ASSERT_NE(chosen, nullptr);
  for (const int64_t target : {int64_t{HWY_SSSE3}, int64_t{HWY_EMU128}}) {
    hwy::SetSupportedTargetsForTest(target);
    EXPECT_EQ(supported(), target) << hwy::TargetName(target);
  }
  hwy::SetSupportedTargetsForTest(0);
  EXPECT_EQ(&chosen(), &hwy::GetChosenTarget());
}

}  // namespace
