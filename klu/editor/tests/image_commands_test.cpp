// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-image commands of the editor view on real pictures: each flip and quarter turn saved as
// a PNG equals ImageMagick's, as one undo step whose undo brings the picture back exactly; the
// colour depth commands with their states, one step each, none for the depth the picture already
// has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klu/editor/editor_command_ids.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "platform/win/text.h"

namespace {

using kelvo::test::RunProgram;
using ImageCommandsTest = editor_view_test::EditorViewFixture;

// The number of pixels that differ between two pictures, as ImageMagick counts them.
std::string DifferentPixels(const std::string& a, const std::string& b) {
  const kelvo::test::RunResult run = RunProgram("/usr/bin/compare", {"-metric", "AE", a, b, "null:"});
  return run.err;
}

class ImageCommands : public ImageCommandsTest {
 protected:
  // A picture of many colours, wider than high so that a turn changes its size.
  void OpenPhoto() { source_ = OpenPlasma(5, "37x23"); }

  std::string Save(const std::string& name) {
    const std::string path = (folder_ / name).string();
    EXPECT_EQ(SaveWithShownFormat(kp::Utf8ToWide(path)), 1) << name;
    return path;
  }

  void Command(UINT id) { SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, id, 0); }

  std::wstring NewestStep() const {
    std::vector<std::wstring> names;
    view_->Document().ListUndoNames(names);
    return names.empty() ? std::wstring() : names.front();
  }

  std::string source_;
};

TEST_F(ImageCommands, FlipsAndTurnsEqualImageMagicksAndUndoExactly) {
  struct Case {
    UINT id;
    const char* operation;
    const char* angle;
    const wchar_t* step;
    SIZE size;
  };
  const Case cases[] = {
      {IDM_GLOBAL_TRN_FLIPV, "-flip", nullptr, L"Flip vertically", {37, 23}},
      {IDM_GLOBAL_TRN_FLIPH, "-flop", nullptr, L"Flip horizontally", {37, 23}},
      {IDM_GLOBAL_TRN_ROT90, "-rotate", "90", L"Rotate 90 degrees clockwise", {23, 37}},
      {IDM_GLOBAL_TRN_ROT180, "-rotate", "180", L"Rotate 180 degrees", {37, 23}},
      {IDM_GLOBAL_TRN_ROT270, "-rotate", "270", L"Rotate 90 degrees counterclockwise", {23, 37}},
  };
  OpenPhoto();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation + std::string(" ") + (c.angle ? c.angle : ""));
    EXPECT_EQ(view_->QueryCommandState(c.id), 1);
    const std::string expected = (folder_ / "expected.png").string();
    std::vector<std::string> args{source_, c.operation};
    if (c.angle) args.push_back(c.angle);
    args.push_back(expected);
    ASSERT_EQ(RunProgram("/usr/bin/convert", args).exit_code, 0);

    const int reach = view_->Document().UndoReach();
    Command(c.id);
    EXPECT_EQ(view_->Document().UndoReach(), reach + 1);
    EXPECT_EQ(NewestStep(), c.step);
    SIZE size{};
    ASSERT_EQ(view_->Document().GetSize(size), S_OK);
    EXPECT_EQ(size.cx, c.size.cx);
    EXPECT_EQ(size.cy, c.size.cy);
    EXPECT_EQ(DifferentPixels(expected, Save("turned.png")), "0");

    Command(IDM_EDITOR_UNDO);
    ASSERT_EQ(view_->Document().GetSize(size), S_OK);
    EXPECT_EQ(size.cx, 37);
    EXPECT_EQ(size.cy, 23);
    EXPECT_EQ(DifferentPixels(source_, Save("undone.png")), "0");
    Command(IDM_EDITOR_REDO);
    EXPECT_EQ(DifferentPixels(expected, Save("redone.png")), "0");
    Command(IDM_EDITOR_UNDO);
  }
}

TEST_F(ImageCommands, WithoutAPictureTheyDoNothing) {
  for (const UINT id : {IDM_GLOBAL_TRN_FLIPV, IDM_GLOBAL_TRN_ROT90, IDM_EDITOR_CHANGEBPP8GRAY}) {
    EXPECT_EQ(view_->QueryCommandState(id), 0) << id;
    Command(id);
  }
  EXPECT_FALSE(view_->Document().IsOpen());
}

TEST_F(ImageCommands, ColourDepthsConvertOnceAndShowTheDepthInUse) {
  OpenPhoto();
  const auto expect_states = [&](const char* when, UINT current) {
    for (const UINT id :
         {IDM_EDITOR_CHANGEBPP24, IDM_EDITOR_CHANGEBPP48, IDM_EDITOR_CHANGEBPP8GRAY, IDM_EDITOR_CHANGEBPP16GRAY}) {
      EXPECT_EQ(view_->QueryCommandState(id), id == current ? 0 : 1) << when << " " << id;
      EXPECT_EQ(view_->QueryCommandCheck(id), id == current ? 1 : 0) << when << " " << id;
    }
  };
  expect_states("24-bit colour", IDM_EDITOR_CHANGEBPP24);

  // The depth in use records nothing.
  Command(IDM_EDITOR_CHANGEBPP24);
  EXPECT_EQ(view_->Document().UndoReach(), 0);

  struct Case {
    UINT id;
    TIEImageBufferType type;
  };
  const Case cases[] = {{IDM_EDITOR_CHANGEBPP48, TIEImageBufferType_BGR16},
                        {IDM_EDITOR_CHANGEBPP8GRAY, TIEImageBufferType_Gray8},
                        {IDM_EDITOR_CHANGEBPP16GRAY, TIEImageBufferType_Gray16},
                        {IDM_EDITOR_CHANGEBPP24, TIEImageBufferType_BGR8}};
  int steps = 0;
  for (const Case& c : cases) {
    Command(c.id);
    TIEImageBufferType type{};
    int alpha = 1;
    ASSERT_EQ(view_->Document().GetType(type, alpha), S_OK);
    EXPECT_EQ(type, c.type) << c.id;
    EXPECT_EQ(alpha, 0) << c.id;
    EXPECT_EQ(view_->Document().UndoReach(), ++steps) << c.id;
    EXPECT_EQ(NewestStep(), L"Change color depth");
    expect_states("after a change", c.id);
  }
  // Back through grey and 48 bits to where it started, pixel for pixel.
  for (int n = 0; n < steps; ++n) Command(IDM_EDITOR_UNDO);
  expect_states("undone", IDM_EDITOR_CHANGEBPP24);
  EXPECT_EQ(DifferentPixels(source_, Save("undone.png")), "0");
}

}  // namespace
