// SPDX-License-Identifier: GPL-3.0-or-later
// The text layer tool on a real view over a photo that exiftool tagged: a click makes the layer
// and its window in one step, the template's fields expand to what exiftool reads, a burst of
// typing is one step however many changes, a field that expands to nothing hides the frame, OK
// merges the text into the photo, and undo brings the layer and its window back.
#include "klu/editor/text_layer_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/editor/editor_tools.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace null_host = kp::ui::null_host;
using D = CDlgEditorPasteLayerText;
using Tool = CKluEditorTool_PasteLayerText_Base;

std::string Exiftool(const std::vector<std::string>& arguments) {
  const auto run = kelvo::test::RunProgram("/usr/bin/exiftool", arguments);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::string out = run.out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

class TextLayerToolTest : public editor_view_test::EditorViewFixture {
 protected:
  void SetUp() override {
    EditorViewFixture::SetUp();
    photo_ = folder_ / "tagged.jpg";
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-seed", "5", "-size", "160x120", "plasma:", photo_.string()})
                  .exit_code,
              0);
    Exiftool({"-q", "-overwrite_original", "-FNumber=5.6", photo_.string()});
    ASSERT_EQ(view_->OpenFile(kp::Utf8ToWide(photo_.string()).c_str()), S_OK);
    null_host::PumpMessages();
    view_->SelectTool(kToolPasteText);
    tool_ = dynamic_cast<Tool*>(view_->CurrentTool());
    ASSERT_NE(tool_, nullptr);
  }
  STIELayer_FloatingText_TextInfo Layer() {
    STIELayer_FloatingText_TextInfo info;
    EXPECT_EQ(view_->Document().GetFloatingText(info), S_OK);
    return info;
  }
  HWND Window() const { return tool_->SettingsWindow() ? tool_->SettingsWindow()->GetSafeHwnd() : nullptr; }
  void Type(const wchar_t* text) { ::SetDlgItemTextW(Window(), D::kText, text); }
  void Rest() { null_host::AdvanceClock(static_cast<uint32_t>(theThemeManager.GetFilterPreviewTimer()) + 1); }

  std::filesystem::path photo_;
  Tool* tool_ = nullptr;
};

TEST_F(TextLayerToolTest, AClickMakesTheLayerAndFieldsExpandToWhatExiftoolReads) {
  KbaSaveRegStringW(L"Dialogs\\Editor\\PasteLayerText", L"TextTemplate", L"Aperture F{F}", 0);
  const int before = Steps();
  null_host::Click(ImageOnScreen(20, 30));
  ASSERT_NE(Window(), nullptr) << "the window lives with the layer";
  EXPECT_TRUE(::IsWindowVisible(Window()));
  EXPECT_EQ(Steps(), before + 1);
  const STIELayer_FloatingText_TextInfo info = Layer();
  EXPECT_EQ(info.text, L"Aperture F{F}");
  EXPECT_EQ(info.renderText, L"Aperture F" + kp::Utf8ToWide(Exiftool({"-s3", "-FNumber#", photo_.string()})));
  STIELayer_FloatingImage_WarpInfo warp{};
  ASSERT_EQ(view_->Document().GetFloatingWarp(warp), S_OK);
  EXPECT_DOUBLE_EQ(warp.corners[0].x, 20);
  EXPECT_DOUBLE_EQ(warp.corners[0].y, 30);
  EXPECT_EQ(tool_->CreateTextLayer(nullptr), E_UNEXPECTED) << "one layer at a time";
}

TEST_F(TextLayerToolTest, QuickChangesAreOneStepAndAnEmptyExpansionHidesTheFrame) {
  null_host::Click(ImageOnScreen(10, 10));
  ASSERT_NE(Window(), nullptr);
  Rest();
  const int before = Steps();
  for (const wchar_t* text : {L"D", L"Du", L"Dusk"}) {
    Type(text);
    Rest();
  }
  EXPECT_EQ(Layer().renderText, L"Dusk");
  EXPECT_EQ(Steps(), before + 1) << "the changes merge into one step";
  Type(L"{NOSUCHFIELD}");
  Rest();
  EXPECT_EQ(Layer().renderText, L"");
  EXPECT_TRUE(view_->Document().TemporaryLayerExists() == S_OK) << "the layer stays";
  EXPECT_FALSE(tool_->FrameShown()) << "the layer shows no frame";
  Type(L"Back");
  Rest();
  EXPECT_TRUE(tool_->FrameShown());
}

TEST_F(TextLayerToolTest, OkMergesTheTextAndUndoBringsTheLayerAndWindowBack) {
  null_host::Click(ImageOnScreen(10, 10));
  ASSERT_NE(Window(), nullptr);
  Type(L"HARBOUR");
  Rest();
  ::SendMessageW(::GetDlgItem(Window(), IDOK), BM_CLICK, 0, 0);
  EXPECT_EQ(Window(), nullptr);
  EXPECT_NE(view_->Document().TemporaryLayerExists(), S_OK) << "merged into the photo";
  view_->Document().UndoSteps(1);
  null_host::PumpMessages();
  ASSERT_NE(Window(), nullptr) << "the layer came back with its window";
  EXPECT_EQ(Layer().renderText, L"HARBOUR");
  wchar_t shown[64] = {};
  ::GetDlgItemTextW(Window(), D::kText, shown, 64);
  EXPECT_EQ(std::wstring(shown), L"HARBOUR");
  view_->Document().UndoSteps(view_->Document().UndoReach());
  null_host::PumpMessages();
  EXPECT_EQ(Window(), nullptr) << "no layer, no window";
}

}  // namespace

namespace {

// A corner dragged outward without Ctrl: the opposite corner stays, the font grows, and the
// frame takes the size the text at that font needs.
TEST_F(TextLayerToolTest, ACornerDragFitsTheFontAndTheFrameToTheText) {
  null_host::Click(ImageOnScreen(10, 10));
  ASSERT_NE(Window(), nullptr);
  Type(L"Sea");
  Rest();
  const STIELayer_FloatingText_TextInfo before = Layer();
  STIELayer_FloatingImage_WarpInfo start{};
  ASSERT_EQ(view_->Document().GetFloatingWarp(start), S_OK);
  POINT handles[5];
  ASSERT_TRUE(tool_->HandlePoints(handles));
  const POINT from = handles[2];
  const POINT to{from.x + 60, from.y + 12};
  POINT onScreen[2] = {from, to};
  ::ClientToScreen(view_->GetSafeHwnd(), onScreen);
  ::ClientToScreen(view_->GetSafeHwnd(), onScreen + 1);
  null_host::MoveMouse(onScreen[0]);
  null_host::MouseDown(onScreen[0]);
  null_host::MoveMouse(POINT{(onScreen[0].x + onScreen[1].x) / 2, (onScreen[0].y + onScreen[1].y) / 2});
  null_host::MoveMouse(onScreen[1]);
  null_host::MouseUp(onScreen[1]);
  STIELayer_FloatingImage_WarpInfo after{};
  ASSERT_EQ(view_->Document().GetFloatingWarp(after), S_OK);
  EXPECT_EQ(after.corners[0].x, start.corners[0].x) << "the opposite corner stays";
  EXPECT_EQ(after.corners[0].y, start.corners[0].y);
  const STIELayer_FloatingText_TextInfo grown = Layer();
  EXPECT_LT(grown.font.lfHeight, before.font.lfHeight) << "a larger font";
  // The text at a larger font keeps its proportions, which the dragged rectangle (60 by 12 more)
  // does not have.
  const double wider = (after.corners[2].x - after.corners[0].x + 1) / (start.corners[2].x - start.corners[0].x + 1);
  const double taller = (after.corners[2].y - after.corners[0].y + 1) / (start.corners[2].y - start.corners[0].y + 1);
  EXPECT_GT(wider, 1.1);
  EXPECT_NEAR(wider, taller, 0.05 * wider) << "the frame is the text's own shape: " << wider << " " << taller;
  EXPECT_NE(after.fitInside, 0) << "still proportional";
}

}  // namespace

namespace {

// The symbol tool's layer holds one character of its window's map, in the map's face.
TEST_F(TextLayerToolTest, TheSymbolToolPlacesOneSymbolOfItsMap) {
  view_->SelectTool(kToolPasteSymbol);
  tool_ = dynamic_cast<Tool*>(view_->CurrentTool());
  ASSERT_NE(tool_, nullptr);
  null_host::Click(ImageOnScreen(30, 20));
  ASSERT_NE(Window(), nullptr);
  EXPECT_TRUE(tool_->SettingsWindow()->IsSymbolMode());
  EXPECT_EQ(view_->Document().GetTemporaryLayerType(), TIETemporaryLayer_FloatingSymbol);
  Rest();
  CCharmapCtrl& map = tool_->SettingsWindow()->Charmap();
  ASSERT_GT(map.GetCellCount(), 3);
  ::SendMessageW(Window(), WM_CHARMAP_NOTIFY, kCharmapClick, 3);
  WORD code = 0;
  std::wstring face;
  ASSERT_EQ(map.GetCharAt(3, &code, &face), S_OK);
  const STIELayer_FloatingText_TextInfo info = Layer();
  EXPECT_EQ(info.text, std::wstring(1, static_cast<wchar_t>(code)));
  EXPECT_EQ(info.renderText, info.text);
  EXPECT_EQ(std::wstring(info.font.lfFaceName), face);
}

}  // namespace

namespace {

// The window's field button opens the information-field dialog on the text; its template comes
// back into the box and reaches the layer at once, expanded for the photo.
TEST_F(TextLayerToolTest, TheFieldButtonsTemplateReachesTheLayerExpanded) {
  null_host::Click(ImageOnScreen(10, 10));
  ASSERT_NE(Window(), nullptr);
  Rest();
  constexpr int kFieldText = 20745;
  bool shown = false;
  null_host::WhenIdle([&] {
    const HWND dialog = ::GetActiveWindow();
    shown = dialog != Window() && ::GetDlgItem(dialog, kFieldText) != nullptr;
    ::SetDlgItemTextW(dialog, kFieldText, L"F{F}");
    ::SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  });
  ::SendMessageW(::GetDlgItem(Window(), D::kFields), BM_CLICK, 0, 0);
  EXPECT_TRUE(shown) << "the information-field dialog opened";
  EXPECT_EQ(Layer().text, L"F{F}");
  EXPECT_EQ(Layer().renderText, L"F" + kp::Utf8ToWide(Exiftool({"-s3", "-FNumber#", photo_.string()})));
}

}  // namespace
