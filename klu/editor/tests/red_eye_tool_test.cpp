// SPDX-License-Identifier: GPL-3.0-or-later
// The red-eye tool in the view on a picture with a synthetic eye: a click in the automatic red
// mode corrects the pupil as one undo step, a stroke in brush mode greys the red pupil through
// the engine's red-eye brush and leaves the pale eyeball, and the mode commands switch and show
// the mode.
#include "klu/editor/red_eye_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "klu/editor/editor_command_ids.h"
#include "klu/editor/tests/document_fixture.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "platform/win/text.h"

namespace {

using editor_view_test::EditorViewFixture;
namespace fs = std::filesystem;

constexpr int kRERTool = 6, kWidth = 300;
constexpr POINT kEye{150, 100};

class RedEyeToolTest : public EditorViewFixture {
 protected:
  void SetUp() override {
    EditorViewFixture::SetUp();
    const fs::path file = folder_ / "eye.png";
    const auto circle = [](int x, int y, int r) {
      return "circle " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(x + r) + "," +
             std::to_string(y);
    };
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size",
                                                           "300x200",
                                                           "xc:#5A4632",
                                                           "-fill",
                                                           "#E6DCD2",
                                                           "-draw",
                                                           circle(kEye.x, kEye.y, 18),
                                                           "-fill",
                                                           "#C41E1A",
                                                           "-draw",
                                                           circle(kEye.x, kEye.y, 7),
                                                           "-fill",
                                                           "#FFFFFF",
                                                           "-draw",
                                                           circle(kEye.x - 2, kEye.y - 2, 1),
                                                           "-depth",
                                                           "8",
                                                           "-define",
                                                           "png:color-type=2",
                                                           file.string()})
                  .exit_code,
              0);
    ASSERT_EQ(view_->OpenFile(kp::Utf8ToWide(file.string()).c_str()), S_OK);
    SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_ZOOM_100, 0);
    ASSERT_EQ(view_->SelectTool(kRERTool, kSelectNormal), 1);
    tool_ = static_cast<CKluEditorTool_RER*>(view_->CurrentTool());
  }

  LPARAM At(int x, int y) const {
    POINT client{};
    view_->ViewMapping().ImageToClient(x, y, 0, &client);
    return MAKELPARAM(client.x, client.y);
  }
  const uint8_t* PixelIn(const Pixels& rows, int x, int y) const {
    return &rows[(static_cast<size_t>(y) * kWidth + x) * 3];
  }

  CKluEditorTool_RER* tool_ = nullptr;
};

TEST_F(RedEyeToolTest, AClickInTheRedModeCorrectsThePupilAsOneStep) {
  ASSERT_EQ(tool_->Mode(), CKluEditorTool_RER::kRedMode);
  const Pixels before = Background(view_->Document());
  SendMessageW(view_->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, At(kEye.x + 3, kEye.y + 2));
  SendMessageW(view_->GetSafeHwnd(), WM_LBUTTONUP, 0, At(kEye.x + 3, kEye.y + 2));
  const Pixels after = Background(view_->Document());
  ASSERT_EQ(view_->Document().UndoReach(), 1);
  const uint8_t* pupil = PixelIn(after, kEye.x + 2, kEye.y + 2);
  EXPECT_LT(pupil[2] - pupil[1], 20) << "the pupil is no longer red";
  EXPECT_EQ(PixelIn(after, 20, 20)[2], PixelIn(before, 20, 20)[2]) << "far from the eye nothing changes";
  int size = 0, tolerance = 0, blur = 0, extent = 0, darken = 0;
  tool_->GetAutomaticValues(&size, &tolerance, &blur, &extent, &darken);
  EXPECT_GT(size, 0);
  EXPECT_GE(darken, 35);
  ASSERT_EQ(view_->Document().UndoSteps(1), S_OK);
  EXPECT_EQ(Background(view_->Document()), before);
}

// Outside the picture a click finds nothing to do.
TEST_F(RedEyeToolTest, AClickAwayFromRedChangesNothing) {
  SendMessageW(view_->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, At(20, 180));
  SendMessageW(view_->GetSafeHwnd(), WM_LBUTTONUP, 0, At(20, 180));
  EXPECT_EQ(view_->Document().UndoReach(), 0);
}

TEST_F(RedEyeToolTest, TheBrushModeGreysRedPixelsOnly) {
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_RERMODEBRUSH, 0);
  ASSERT_EQ(tool_->Mode(), CKluEditorTool_RER::kBrushMode);
  EXPECT_EQ(view_->QueryCommandCheck(IDM_EDITOR_RERMODEBRUSH), 1);
  EXPECT_EQ(view_->QueryCommandCheck(IDM_EDITOR_RERMODEFIND), 0);
  tool_->SetDiameterValue(50);
  tool_->SetBlurValue(0);
  const Pixels before = Background(view_->Document());
  SendMessageW(view_->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, At(kEye.x - 5, kEye.y));
  SendMessageW(view_->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, At(kEye.x + 5, kEye.y));
  SendMessageW(view_->GetSafeHwnd(), WM_LBUTTONUP, 0, At(kEye.x + 5, kEye.y));
  const Pixels after = Background(view_->Document());
  ASSERT_EQ(view_->Document().UndoReach(), 1);
  // The red pupil (luma 79) becomes the grey 160 × 79 / 255; the pale eyeball is no red.
  const uint8_t* pupil = PixelIn(after, kEye.x + 3, kEye.y + 3);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(pupil[c], 160 * 79 / 255, 2) << "channel " << c;
  const uint8_t* eyeball = PixelIn(after, kEye.x + 13, kEye.y);
  const uint8_t* was = PixelIn(before, kEye.x + 13, kEye.y);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(eyeball[c], was[c]) << "channel " << c;
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_RERMODEFIND, 0);
  EXPECT_EQ(tool_->Mode(), CKluEditorTool_RER::kRedMode);
}

}  // namespace
