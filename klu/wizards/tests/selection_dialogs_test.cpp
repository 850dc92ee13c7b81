// SPDX-License-Identifier: GPL-3.0-or-later
// The selection's fill and stroke dialogs on the headless host, over a recording edit: the
// settings they start from and keep, and what they hand to the edit (the engine's fill
// settings, the stroke's width split by its position).
#include "klu/wizards/selection_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kba/registry.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "platform/ui/combobox.h"

namespace {

namespace host = kp::ui::null_host;

struct RecordingEdit : SelectionEdit {
  HRESULT Fill(const STIEFillConfig& config) override {
    fills.push_back(config);
    return S_OK;
  }
  HRESULT Stroke(int inner, int outer, int feather, const STIEFillConfig& config) override {
    strokes.push_back({inner, outer});
    feathers.push_back(feather);
    fills.push_back(config);
    return S_OK;
  }
  std::vector<STIEFillConfig> fills;
  std::vector<StrokeSplit> strokes;
  std::vector<int> feathers;
};

class SelectionDialogs : public ShellDialogTest {
 protected:
  SelectionDialogs() : ShellDialogTest("Software\\KelvoSelectionDialogsTest") {}
  template <typename Dialog>
  static INT_PTR Answer(Dialog& dialog, const std::function<void()>& steps, UINT end) {
    host::WhenIdle([&dialog, steps, end] {
      steps();
      dialog.PostMessage(WM_COMMAND, end, 0);
    });
    return dialog.DoModal();
  }
  static int Chosen(CDialog& dialog, int id) {
    return static_cast<int>(::SendDlgItemMessageW(dialog.m_hWnd, id, CB_GETCURSEL, 0, 0));
  }
};

TEST(StrokeSplit, TheWidthGoesInsideOutsideOrBoth) {
  const struct {
    int width, position;
    StrokeSplit split;
  } cases[] = {{7, 1, {3, 4}}, {1, 1, {0, 1}}, {7, 0, {7, 0}}, {7, 2, {0, 7}}, {50, 1, {25, 25}}};
  for (const auto& c : cases) EXPECT_EQ(SplitStrokeWidth(c.width, c.position), c.split) << c.width << "," << c.position;
}

// The first list entry without a stored mode; "BlendMode" as the default of the stored
// "ImageBlendMode"; the opacity percent as the engine's fraction; the settings kept on OK.
TEST_F(SelectionDialogs, TheFillHandsTheEngineItsSettingsAndKeepsThem) {
  RecordingEdit edit;
  {
    CSelectionFillDlg dialog(nullptr, &edit);
    int mode = -1;
    EXPECT_EQ(Answer(dialog, [&] { mode = Chosen(dialog, CSelectionFillDlg::kBlendModeId); }, IDOK), IDOK);
    EXPECT_EQ(mode, 0);
  }
  ASSERT_EQ(edit.fills.size(), 1u);
  EXPECT_EQ(edit.fills[0].fOpacity, 1.0f);
  EXPECT_EQ(edit.fills[0].crColor, 0u);
  EXPECT_EQ(edit.fills[0].nAlpha, 255);
  EXPECT_EQ(edit.fills[0].nCompositionMode, 0);
  EXPECT_EQ(edit.fills[0].bNoContent, 0);
  KbaDeleteRegKeyW(nullptr, L"Dialogs\\SelectionFill");
  KbaSaveRegIntW(L"Dialogs\\SelectionFill", L"BlendMode", 5, 0);
  {
    CSelectionFillDlg dialog(nullptr, &edit);
    int mode = -1;
    Answer(
        dialog,
        [&] {
          mode = Chosen(dialog, CSelectionFillDlg::kBlendModeId);
          ::SendDlgItemMessageW(dialog.m_hWnd, CSelectionFillDlg::kBlendModeId, CB_SETCURSEL, 3, 0);
          dialog.ColourButton().SetColor(RGB(1, 2, 3));
          dialog.OpacitySlider().SetValue(0);
        },
        IDOK);
    EXPECT_EQ(mode, 5) << "the older value as the default";
  }
  ASSERT_EQ(edit.fills.size(), 2u);
  EXPECT_EQ(edit.fills[1].fOpacity, 0.0f);
  EXPECT_EQ(edit.fills[1].eBlendMode, static_cast<ETIEImageBlendMode>(3));
  EXPECT_EQ(edit.fills[1].crColor, RGB(1, 2, 3));
  {
    CSelectionFillDlg dialog(nullptr, &edit);
    int mode = -1;
    Answer(dialog, [&] { mode = Chosen(dialog, CSelectionFillDlg::kBlendModeId); }, IDCANCEL);
    EXPECT_EQ(mode, 3) << "the stored mode wins over the older one";
  }
  EXPECT_EQ(edit.fills.size(), 2u) << "a cancelled fill fills nothing";
}

// The stroke starts centred and 1 pixel wide; 7 pixels centred go 3 inside and 4 outside.
TEST_F(SelectionDialogs, TheStrokeSplitsItsWidthByItsPosition) {
  RecordingEdit edit;
  CSelectionStrokeDlg dialog(nullptr, &edit);
  bool centred = false;
  float width = 0;
  Answer(
      dialog,
      [&] {
        centred = ::IsDlgButtonChecked(dialog.m_hWnd, CSelectionStrokeDlg::kPositionIds[1]) == BST_CHECKED;
        width = dialog.WidthEdit().GetValue();
        dialog.WidthEdit().SetValue(7);
        dialog.ColourButton().SetColor(RGB(9, 8, 7));
      },
      IDOK);
  EXPECT_TRUE(centred);
  EXPECT_EQ(width, 1.0f);
  ASSERT_EQ(edit.strokes.size(), 1u);
  EXPECT_EQ(edit.strokes[0], (StrokeSplit{3, 4}));
  EXPECT_EQ(edit.feathers[0], 0);
  EXPECT_EQ(edit.fills[0].crColor, RGB(9, 8, 7));
  EXPECT_EQ(KbaLoadRegIntW(L"Dialogs\\SelectionStroke", L"Width", 0, 0, 50, 0), 7);
  EXPECT_EQ(KbaLoadRegIntW(L"Dialogs\\SelectionStroke", L"Position", 0, 0, 2, 0), 1);
}

}  // namespace
