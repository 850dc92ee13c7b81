// SPDX-License-Identifier: GPL-3.0-or-later
// The language of a language module by its file name, and no language before the support
// library has loaded its module.
#include "kba/resource_language.h"

#include <gtest/gtest.h>

#include "kba/vector/engine/engine.h"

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

}  // namespace
