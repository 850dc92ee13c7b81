// SPDX-License-Identifier: GPL-3.0-or-later
// The red-eye tool in the view on a picture with a synthetic red eye and a pale one: a click in
// an automatic mode corrects the pupil as one undo step, a changed value corrects it again in
// place of that step until another edit comes, the notice comes once, the option-bar controls
// are enabled where they act and the settings come back; a stroke in brush mode greys the red
// pupil through the engine's red-eye brush and leaves the pale eyeball, and the mode commands
// switch and show the mode.
#include "klu/editor/red_eye_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/registry.h"
#include "klu/dialogs/warning/warning_dialog.h"
#include "klu/tests/warning_dialog_reading.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/tests/document_fixture.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "platform/win/text.h"

namespace {

using editor_view_test::EditorViewFixture;
namespace fs = std::filesystem;

constexpr int kRERTool = 6, kWidth = 300;
constexpr POINT kEye{150, 100};
// A pale pupil in a dark iris.
constexpr POINT kPaleEye{60, 60};
// The grey of the red pupil (luma 79) at a darkening.
int PupilGrey(int darken) { return ((100 - darken) * 235 / 100 + 20) * 79 / 255; }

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
                                                           "-fill",
                                                           "#D0D0D0",
                                                           "-draw",
                                                           circle(kPaleEye.x, kPaleEye.y, 22),
                                                           "-fill",
                                                           "#343434",
                                                           "-draw",
                                                           circle(kPaleEye.x, kPaleEye.y, 13),
                                                           "-fill",
                                                           "#F2F2F2",
                                                           "-draw",
                                                           circle(kPaleEye.x, kPaleEye.y, 8),
                                                           "-depth",
                                                           "8",
                                                           "-define",
                                                           "png:color-type=2",
                                                           file.string()})
                  .exit_code,
              0);
    file_ = file;
    SetUpPicture();
  }

  // The picture opened at 100 % in the view, the red-eye tool current.
  void SetUpPicture() {
    ASSERT_EQ(view_->OpenFile(kp::Utf8ToWide(file_.string()).c_str()), S_OK);
    SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_ZOOM_100, 0);
    // The notice is answered in its own test.
    if (!noticeAnswered_) KbaSaveRegBOOLW(kShowOnceKey, L"HideRERVisualChangeInfo", TRUE, 0);
    // A view made again starts with the tool the last one ended with.
    if (view_->GetCurrentToolId() != kRERTool) ASSERT_EQ(view_->SelectTool(kRERTool, kSelectNormal), 1);
    tool_ = static_cast<CKluEditorTool_RER*>(view_->CurrentTool());
  }

  void Click(POINT at) {
    SendMessageW(view_->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, At(at.x, at.y));
    SendMessageW(view_->GetSafeHwnd(), WM_LBUTTONUP, 0, At(at.x, at.y));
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
  fs::path file_;
  bool noticeAnswered_ = false;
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

// Each changed value undoes the correction and corrects again at the new values: one step
// remains, undone to the picture before the click; the darkening gives the pupil its grey.
TEST_F(RedEyeToolTest, AChangedValueCorrectsAgainInPlaceOfTheStep) {
  const Pixels before = Background(view_->Document());
  enum class Value { kDarken, kExtent, kBlur, kSize, kTolerance };
  struct Case {
    Value value;
    int to;
  };
  const auto change = [this](Value value, int to) {
    switch (value) {
      case Value::kDarken: return tool_->OnDarkenChanged(to);
      case Value::kExtent: return tool_->OnExtentChanged(to);
      case Value::kBlur: return tool_->OnBlurChanged(to);
      case Value::kSize: return tool_->OnSizeChanged(to);
      case Value::kTolerance: return tool_->OnToleranceChanged(to);
    }
  };
  const Case cases[] = {{Value::kDarken, 80}, {Value::kDarken, 20}, {Value::kExtent, 10},
                        {Value::kBlur, 0},    {Value::kSize, 40},   {Value::kTolerance, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << static_cast<int>(c.value) << " to " << c.to);
    Click({kEye.x + 3, kEye.y + 2});
    ASSERT_EQ(view_->Document().UndoReach(), 1);
    const Pixels first = Background(view_->Document());
    change(c.value, c.to);
    EXPECT_EQ(view_->Document().UndoReach(), 1) << "the correction is replaced, not added to";
    EXPECT_EQ(view_->Document().RedoReach(), 0);
    const Pixels again = Background(view_->Document());
    EXPECT_NE(again, before) << "the eye is still corrected";
    if (c.value == Value::kDarken) {
      EXPECT_NE(again, first);
      const uint8_t* pupil = PixelIn(again, kEye.x + 2, kEye.y + 2);
      for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(pupil[ch], PupilGrey(c.to), 3) << "channel " << ch;
    }
    ASSERT_EQ(view_->Document().UndoSteps(1), S_OK);
    EXPECT_EQ(Background(view_->Document()), before);
  }
}

// Once anything else has changed the picture the values only wait for the next click; and a
// search that finds nothing at the new values brings the correction back.
TEST_F(RedEyeToolTest, TheCorrectionIsAdjustableOnlyUntilAnotherEdit) {
  Click({kEye.x + 3, kEye.y + 2});
  const Pixels first = Background(view_->Document());
  tool_->OnToleranceChanged(100);
  EXPECT_EQ(Background(view_->Document()), first) << "no pupil at tolerance 100: the correction stays";
  EXPECT_EQ(view_->Document().UndoReach(), 1);
  EXPECT_EQ(view_->Document().RedoReach(), 0);
  tool_->OnToleranceChanged(10);
  EXPECT_EQ(view_->Document().UndoReach(), 1) << "still adjustable";

  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_GLOBAL_TRN_FLIPH, 0);
  ASSERT_EQ(view_->Document().UndoReach(), 2);
  const Pixels flipped = Background(view_->Document());
  EXPECT_EQ(tool_->LastClick().x, -1);
  tool_->OnDarkenChanged(90);
  EXPECT_EQ(Background(view_->Document()), flipped);
  EXPECT_EQ(view_->Document().UndoReach(), 2);
}

// The pale pupil in the white-eye mode: one step that darkens it.
TEST_F(RedEyeToolTest, AClickInTheWhiteEyeModeDarkensThePalePupil) {
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_RERWHITEEYE, 0);
  ASSERT_EQ(tool_->Mode(), CKluEditorTool_RER::kWhiteMode);
  const Pixels before = Background(view_->Document());
  Click({kPaleEye.x - 2, kPaleEye.y + 1});
  ASSERT_EQ(view_->Document().UndoReach(), 1);
  const Pixels after = Background(view_->Document());
  EXPECT_LT(PixelIn(after, kPaleEye.x + 3, kPaleEye.y)[1], 0xF2 - 60);
  EXPECT_EQ(PixelIn(after, kPaleEye.x + 30, kPaleEye.y)[1], PixelIn(before, kPaleEye.x + 30, kPaleEye.y)[1]);
  tool_->OnDarkenChanged(95);
  EXPECT_EQ(view_->Document().UndoReach(), 1);
  EXPECT_LT(PixelIn(Background(view_->Document()), kPaleEye.x + 3, kPaleEye.y)[1],
            PixelIn(after, kPaleEye.x + 3, kPaleEye.y)[1]);
}

// The notice comes after the first correction of the tool's life, with its text, and never
// when it was silenced.
TEST_F(RedEyeToolTest, TheNoticeComesOnceUnlessSilenced) {
  wchar_t expected[512] = {};
  ASSERT_GT(LoadStringW(module_, 31703, expected, 512), 0);
  for (const BOOL silenced : {FALSE, TRUE}) {
    SCOPED_TRACE(silenced ? "silenced" : "not silenced");
    noticeAnswered_ = true;
    KbaSaveRegBOOLW(kShowOnceKey, L"HideRERVisualChangeInfo", silenced, 0);
    MakeView();
    SetUpPicture();
    int shown = 0;
    std::wstring body;
    const auto answer = [&] {
      const HWND box = GetActiveWindow();
      if (box == nullptr || box == top_) return;
      ++shown;
      body = warning_reading::Body(box);
      warning_reading::Press(box, IDOK);
    };
    if (!silenced) kp::ui::null_host::WhenIdle(answer);
    Click({kEye.x + 3, kEye.y + 2});
    EXPECT_EQ(shown, silenced ? 0 : 1);
    if (!silenced) EXPECT_EQ(body, expected);
    EXPECT_EQ(view_->Document().UndoReach(), 1);
    ASSERT_EQ(view_->Document().UndoSteps(1), S_OK);
    Click({kEye.x + 3, kEye.y + 2});
    EXPECT_EQ(shown, silenced ? 0 : 1) << "once in the tool's life";
  }
}

// The controls are enabled where they act: the advanced box in brush mode, the colour with it,
// the automatic values once an eye is held.
TEST_F(RedEyeToolTest, TheControlsAreEnabledWhereTheyAct) {
  struct Case {
    UINT mode;
    int advanced;
    bool eye;
    int advancedBox, diameter, colour, tolerance, darken, blur, extent;
  };
  const Case cases[] = {
      {IDM_EDITOR_RERMODEBRUSH, 0, false, 1, 1, 0, 0, 0, 0, 0},
      {IDM_EDITOR_RERMODEBRUSH, 1, false, 1, 1, 1, 1, 1, 1, 0},
      {IDM_EDITOR_RERMODEFIND, 0, false, 0, 0, 0, 0, 0, 0, 0},
      {IDM_EDITOR_RERMODEFIND, 0, true, 0, 1, 0, 1, 1, 1, 1},
      {IDM_EDITOR_RERWHITEEYE, 1, true, 0, 1, 0, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " advanced " << c.advanced << " eye " << c.eye);
    MakeView();
    SetUpPicture();
    SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, c.mode, 0);
    tool_->SetAdvanced(c.advanced);
    if (c.eye) Click({kEye.x + 3, kEye.y + 2});
    EXPECT_EQ(view_->QueryCommandState(10262), c.advancedBox) << "advanced";
    EXPECT_EQ(view_->QueryCommandState(10265), c.diameter) << "diameter";
    EXPECT_EQ(view_->QueryCommandState(10269), c.colour) << "colour";
    EXPECT_EQ(view_->QueryCommandState(10270), c.tolerance) << "tolerance";
    EXPECT_EQ(view_->QueryCommandState(10264), c.darken) << "darken";
    EXPECT_EQ(view_->QueryCommandState(10263), c.blur) << "blur";
    EXPECT_EQ(view_->QueryCommandState(10266), c.extent) << "extent";
  }
}

// The settings come back from the tool's key: the mode always, the brush's own four only with
// the brush mode.
TEST_F(RedEyeToolTest, TheSettingsComeBackFromTheToolsKey) {
  CString key = L"Tools";
  CString sub;
  tool_->GetRegistrySubkey(sub);
  key += sub;
  EXPECT_EQ(std::wstring(sub.GetString()), L"\\RER");
  for (const int mode : {CKluEditorTool_RER::kBrushMode, CKluEditorTool_RER::kWhiteMode}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    tool_->SetMode(CKluEditorTool_RER::kBrushMode);
    tool_->SetAdvanced(1);
    tool_->SetTargetColor(RGB(200, 40, 30));
    tool_->OnToleranceChanged(35);
    tool_->OnDarkenChanged(60);
    tool_->SetMode(mode);
    tool_->SaveSettings(key, 0);
    MakeView();
    SetUpPicture();
    tool_->LoadSettings(key, 0, 0);
    EXPECT_EQ(tool_->Mode(), mode);
    const bool brush = mode == CKluEditorTool_RER::kBrushMode;
    EXPECT_EQ(tool_->Brush().advanced, brush ? 1 : 0);
    EXPECT_EQ(tool_->Brush().colour, brush ? RGB(200, 40, 30) : RGB(255, 0, 0));
    EXPECT_EQ(tool_->Brush().tolerance, brush ? 35 : 0);
    EXPECT_EQ(tool_->Brush().darken, brush ? 60 : 0);
  }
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
