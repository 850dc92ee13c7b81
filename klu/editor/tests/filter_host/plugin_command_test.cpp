// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's plug-in command through the tests' stand-in host: the page image filtered as one
// undo step, the selection's rectangle handed on, cancels and failures leaving the document as
// it was, and a deep grey picture converted only when the user agrees.
#include <gtest/gtest.h>

#include <algorithm>

#include "klu/editor/tests/editor_view_fixture.h"
#include "klu/editor/tests/plugin_command_steps.h"
#include "klu/shell/shell_helpers.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using editor_view_test::EditorViewFixture;
using plugin_command_test::AnswerBoxes;
using plugin_command_test::ListPlugIn;
using plugin_command_test::PagePixels;

class PlugInCommand : public EditorViewFixture {
 protected:
  void TearDown() override {
    ClearPlugInFiles();
    EditorViewFixture::TearDown();
  }

  std::vector<std::string> Seen(const fs::path& plugin) {
    std::ifstream in(plugin.string() + ".seen");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

// The inverted page comes back as one step named after the filter; undo brings the page back.
TEST_F(PlugInCommand, TheFilteredPageIsOneUndoStepNamedAfterTheFilter) {
  Open("gradient:red-blue", "16x12");
  const std::vector<BYTE> before = PagePixels(view_->Document());
  const int steps = view_->Document().History().Count();
  view_->RunPlugInFilter(ListPlugIn(folder_ / "invert.8bf"));
  const std::vector<BYTE> after = PagePixels(view_->Document());
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(after[i], 255 - before[i]) << i;
  ASSERT_EQ(view_->Document().History().Count(), steps + 1);
  EXPECT_EQ(view_->Document().History().Current()->title, L"Negative");
  // Without a selection the mask is the whole page.
  const std::vector<std::string> seen = Seen(folder_ / "invert.8bf");
  EXPECT_NE(std::find(seen.begin(), seen.end(), "maskrectRight:16"), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "maskrectBottom:12"), seen.end());
}

// With a selection the mask rectangle is the selection's bounding box, not the page.
TEST_F(PlugInCommand, ASelectionHandsItsBoundingRectangle) {
  Open("xc:gray", "20x10");
  const HIMAGE mask = view_->MakeBlankMask();
  for (int y = 3; y < 7; ++y) {
    BYTE* row = KIMGetBits(mask) + static_cast<ptrdiff_t>(10 - 1 - y) * KIMGetScanBytes(mask);
    for (int x = 5; x < 12; ++x) row[x] = 255;
  }
  CKluImageDocument::EditTransaction* edit = nullptr;
  ASSERT_EQ(view_->Document().BeginEdit(&edit, KluChange_Selection), S_OK);
  ASSERT_EQ(view_->Document().CombineSelectionWithMask(edit, 0, mask, {0, 0}), S_OK);
  ASSERT_EQ(view_->Document().CommitEdit(&edit, L"Selection"), S_OK);
  KIMDeleteImage(mask);
  view_->RunPlugInFilter(ListPlugIn(folder_ / "invert.8bf"));
  const std::vector<std::string> seen = Seen(folder_ / "invert.8bf");
  for (const char* side : {"maskrectLeft:5", "maskrectRight:12", "maskrectTop:3", "maskrectBottom:7"}) {
    EXPECT_NE(std::find(seen.begin(), seen.end(), side), seen.end()) << side;
  }
}

// A cancel changes nothing and says nothing; a failure changes nothing and says so.
TEST_F(PlugInCommand, CancelsAndFailuresLeaveTheDocumentAsItWas) {
  Open("gradient:red-blue", "16x12");
  const std::vector<BYTE> before = PagePixels(view_->Document());
  const int steps = view_->Document().History().Count();
  const struct {
    const char* plugin;
    std::vector<std::wstring> boxes;
  } cases[] = {{"cancel.8bf", {}}, {"fail.8bf", {LoadText(30445)}}, {"garbage.8bf", {LoadText(30445)}}};
  for (const auto& c : cases) {
    std::vector<std::wstring> texts;
    AnswerBoxes(std::vector<int>(c.boxes.size(), IDOK), &texts);
    view_->RunPlugInFilter(ListPlugIn(folder_ / c.plugin));
    EXPECT_EQ(texts, c.boxes) << c.plugin;
    EXPECT_EQ(PagePixels(view_->Document()), before) << c.plugin;
    EXPECT_EQ(view_->Document().History().Count(), steps) << c.plugin;
  }
}

// A picture opened in place of the document while the host runs keeps its pixels: the result
// belongs to the document that went.
TEST_F(PlugInCommand, ADocumentReplacedDuringTheRunTakesNoResult) {
  const fs::path other = folder_ / "other.png";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "16x12", "gradient:green-yellow", "-depth", "8",
                                                         "-define", "png:color-type=2", other.string()})
                .exit_code,
            0);
  ASSERT_EQ(view_->OpenFile(kp::Utf8ToWide(other.string()).c_str()), S_OK);
  const std::vector<BYTE> otherPixels = PagePixels(view_->Document());
  Open("gradient:red-blue", "16x12");
  null_host::WhenIdle([&] { view_->OpenFile(kp::Utf8ToWide(other.string()).c_str()); });
  view_->RunPlugInFilter(ListPlugIn(folder_ / "invert.8bf"));
  ASSERT_TRUE(fs::exists(folder_ / "invert.8bf.seen")) << "the host did not run";
  EXPECT_EQ(view_->FilePath(), kp::Utf8ToWide(other.string()));
  EXPECT_EQ(PagePixels(view_->Document()), otherPixels);
  EXPECT_FALSE(view_->Document().IsModified());
}

// A 16-bit grey picture asks whether to convert it: No says the filter cannot work on it and
// changes nothing; Yes filters the converted picture.
TEST_F(PlugInCommand, ADeepGreyPictureIsConvertedOnlyWhenTheUserAgrees) {
  const fs::path file = folder_ / "deep.png";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "8x6", "gradient:black-white", "-depth", "16",
                                                         "-define", "png:color-type=0", file.string()})
                .exit_code,
            0);
  ASSERT_EQ(view_->OpenFile(kp::Utf8ToWide(file.string()).c_str()), S_OK);
  null_host::PumpMessages();
  const std::vector<BYTE> before = PagePixels(view_->Document());
  const UINT id = ListPlugIn(folder_ / "invert.8bf");
  std::vector<std::wstring> texts;
  AnswerBoxes({IDNO, IDOK}, &texts);
  view_->RunPlugInFilter(id);
  EXPECT_EQ(texts, (std::vector<std::wstring>{LoadText(30378), LoadText(30379)}));
  EXPECT_EQ(PagePixels(view_->Document()), before);
  EXPECT_FALSE(fs::exists(folder_ / "invert.8bf.seen")) << "the host ran";

  texts.clear();
  AnswerBoxes({IDYES}, &texts);
  view_->RunPlugInFilter(id);
  EXPECT_EQ(texts, (std::vector<std::wstring>{LoadText(30378)}));
  EXPECT_TRUE(fs::exists(folder_ / "invert.8bf.seen"));
  EXPECT_NE(PagePixels(view_->Document()), before);
}

}  // namespace
