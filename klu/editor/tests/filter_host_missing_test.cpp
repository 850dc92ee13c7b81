// SPDX-License-Identifier: GPL-3.0-or-later
// Without the filter host program beside this program, a filter run gives no image and leaves
// no exchange folder behind, and the plug-in command says the filter could not be run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kba/kim_image_ref.h"
#include "klu/editor/filter_host.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "klu/editor/tests/plugin_command_steps.h"
#include "klu/shell/shell_helpers.h"
#include "tests/support/picture_files.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

// The library stops in TearDown, after the test's images are given back.
using FilterHostMissing = StartedLibrary;

TEST_F(FilterHostMissing, ARunWithoutTheHostIsUnavailable) {
  const std::filesystem::path plugin = kelvo::test::MakeTempDir("no_host") / "invert.8bf";
  std::ofstream(plugin) << "plug-in";
  const KimImageRef image(imageops_test::RandomPicture(4, 3, 24, 1));
  const KimImageRef mask(KIMCreateImage(4, 3, 8));
  HIMAGE out = 1;
  EXPECT_EQ(RunFilterHost(plugin.c_str(), image.Get(), RECT{0, 0, 4, 3}, mask.Get(), nullptr, nullptr, nullptr, &out),
            kFilterHostUnavailable);
  EXPECT_EQ(out, 0u);
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("kpi-")) << entry.path();
  }
}

class FilterHostMissingView : public editor_view_test::EditorViewFixture {
 protected:
  void TearDown() override {
    ClearPlugInFiles();
    EditorViewFixture::TearDown();
  }
};

TEST_F(FilterHostMissingView, ThePlugInCommandSaysTheFilterCouldNotRun) {
  Open("gradient:red-blue", "16x12");
  const std::vector<BYTE> before = plugin_command_test::PagePixels(view_->Document());
  std::vector<std::wstring> texts;
  plugin_command_test::AnswerBoxes({IDOK}, &texts);
  view_->RunPlugInFilter(plugin_command_test::ListPlugIn(folder_ / "invert.8bf"));
  EXPECT_EQ(texts, (std::vector<std::wstring>{LoadText(30445)}));
  EXPECT_EQ(plugin_command_test::PagePixels(view_->Document()), before);
}

}  // namespace
