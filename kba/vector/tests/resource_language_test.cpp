// SPDX-License-Identifier: GPL-3.0-or-later
// The language of a language module by its file name, no language before the support library
// has loaded its module, and the language of a loaded module, read once while it stays.
#include "kba/resource_language.h"

#include <gtest/gtest.h>

#include <cwchar>

#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/engine_state.h"
#include "platform/win/module.h"

namespace {

TEST(ResourceLanguage, TheExtensionOfTheModulesFileNameNamesTheLanguageExceptTheSingleLanguageModule) {
  const struct {
    const char* path;
    const char* language;
  } cases[] = {
      {"/opt/kelvo/KBARes.cz", ".cz"},  {"/opt/kelvo/KLURes.CZ", ".CZ"},   {"/opt/kelvo/KBARes.res", ""},
      {"/opt/kelvo/KBARes.RES", ""},    {"/opt/kelvo.d/KBARes", ""},       {"/opt/kelvo/KBARes.", ""},
      {"KBARes.en", ".en"},             {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ResourceLanguageOfModulePath(c.path), c.language) << c.path;
}

TEST(ResourceLanguage, NoModuleLoadedGivesNoLanguage) {
  ASSERT_EQ(KvdGetResourceInstExt(), nullptr) << "the page engine does not run";
  EXPECT_EQ(KvdGetResourceLngExt(), nullptr);
  EXPECT_EQ(KvdGetResourceLngExtW(), nullptr);
}

TEST(ResourceLanguage, ALoadedModuleGivesItsLanguageAndTheSameTextsUntilAnotherIsLoaded) {
  // The platform library's file name ends in ".so", which reads as a language.
  g_kvd_engine.resource_module = kp::ModuleOfAddress(reinterpret_cast<const void*>(&GetModuleFileNameA));
  ASSERT_NE(g_kvd_engine.resource_module, nullptr);
  const char* narrow = KvdGetResourceLngExt();
  const wchar_t* wide = KvdGetResourceLngExtW();
  ASSERT_NE(narrow, nullptr);
  ASSERT_NE(wide, nullptr);
  EXPECT_STREQ(narrow, ".so");
  EXPECT_EQ(std::wcscmp(wide, L".so"), 0);
  EXPECT_EQ(KvdGetResourceLngExt(), narrow) << "an answer given stays valid";
  EXPECT_EQ(KvdGetResourceLngExtW(), wide);
  g_kvd_engine.resource_module = nullptr;
  EXPECT_EQ(KvdGetResourceLngExt(), nullptr);
}

}  // namespace
