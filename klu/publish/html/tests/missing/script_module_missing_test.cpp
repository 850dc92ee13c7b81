// SPDX-License-Identifier: GPL-3.0-or-later
// Without the engine's module (the loader is pointed at a file name that does not exist before
// anything loads it) the script host's engine does not start: a template does not load, a run
// gives no text and writes nothing, and neither the module nor the engine's library is mapped.
// A program of its own, since the module stays missing, or loaded, for the rest of a process.
#include <filesystem>

#include "klu/publish/html/script_host.h"
#include "klu/publish/html/tests/script_test_support.h"
#include "platform/win/library_functions.h"
#include "tests/support/shared_objects.h"

namespace {

class MissingScriptModule : public ::testing::Environment {
 public:
  void SetUp() override { kp::ReplaceLibraryFileForTests(L"" KLU_SCRIPT_MODULE, L"libkelvo-absent-library.so"); }
};
::testing::Environment* const kMissing = ::testing::AddGlobalTestEnvironment(new MissingScriptModule);

using ScriptModuleMissing = script_test::ScriptFixture;

TEST_F(ScriptModuleMissing, NoTemplateLoadsAndARunWritesNothing) {
  EXPECT_FALSE(Load("function GenerateAlbum(t, o) { SaveString(o + 'page.html', 'x', 0); return 'ran'; }\n"
                    "INIT_OK;\n"));
  EXPECT_EQ(engine_.GetContext(), nullptr);
  EXPECT_EQ(Run(), L"");
  EXPECT_TRUE(std::filesystem::is_empty(output_.path()));
  EXPECT_TRUE(engine_.GetOutputList().empty());
  EXPECT_FALSE(kelvo::test::SharedObjectMapped(KLU_SCRIPT_MODULE));
  EXPECT_FALSE(kelvo::test::SharedObjectMapped(KLU_SCRIPT_ENGINE_FILE));
}

}  // namespace
