// SPDX-License-Identifier: GPL-3.0-or-later
// The selection's refine, fill and stroke dialogs on the headless host, over a recording edit:
// the settings they start from and keep, and what they hand to the edit (the refine's bands,
// the engine's fill settings, the stroke's width split by its position).
#include "klu/wizards/selection_dialogs.h"

#include <gtest/gtest.h>

#include <vector>

#include "kba/registry.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/wizards/tests/answered_dialog.h"
#include "platform/ui/combobox.h"

namespace {


struct RecordingEdit : SelectionEdit {
  struct Modified {
    int grow, inner, outer, smooth, feather;
    bool operator==(const Modified&) const = default;
  };
  HRESULT QueryCopy(TIERef<ITIEAlpha>&, POINT& origin) override {
    origin = POINT{3, 4};
    return S_OK;
  }
  HRESULT Modify(ITIEAlpha*, POINT origin, int grow, int inner, int outer, int smooth, int feather) override {
    EXPECT_EQ(origin.x, 3);
    modified.push_back({grow, inner, outer, smooth, feather});
    return S_OK;
  }
  HRESULT Replace(ITIEAlpha*, POINT origin) override {
    EXPECT_EQ(origin.y, 4);
    ++replaced;
    return S_OK;
  }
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
  std::vector<Modified> modified;
  int replaced = 0;
  std::vector<STIEFillConfig> fills;
  std::vector<StrokeSplit> strokes;
  std::vector<int> feathers;
};

class SelectionDialogs : public ShellDialogTest {
 protected:
  SelectionDialogs() : ShellDialogTest("Software\\KelvoSelectionDialogsTest") {}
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
    EXPECT_EQ(AnswerDialog(dialog, [&] { mode = Chosen(dialog, CSelectionFillDlg::kBlendModeId); }, IDOK), IDOK);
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
    AnswerDialog(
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
    AnswerDialog(dialog, [&] { mode = Chosen(dialog, CSelectionFillDlg::kBlendModeId); }, IDCANCEL);
    EXPECT_EQ(mode, 3) << "the stored mode wins over the older one";
  }
  EXPECT_EQ(edit.fills.size(), 2u) << "a cancelled fill fills nothing";
}

// Each change applies at once from the copy (auto-preview on by default): smooth 5 is an inner
// band of 3 and an outer one of 2, smooth 1 an inner band of 1; all three values at 0 put the
// starting selection back. Off, a change waits for Apply. The window reopens where it closed.
TEST_F(SelectionDialogs, TheRefineDialogAppliesEachChangeFromTheCopy) {
  RecordingEdit edit;
  POINT closedAt{};
  {
    CRefineSelectionDlg dialog(nullptr, &edit);
    AnswerDialog(
        dialog,
        [&] {
          dialog.Slider(CRefineSelectionDlg::kSmoothId).SetValue(5);
          dialog.Slider(CRefineSelectionDlg::kGrowId).SetValue(-4);
          dialog.Slider(CRefineSelectionDlg::kSmoothId).SetValue(1);
          dialog.Slider(CRefineSelectionDlg::kGrowId).SetValue(0);
          dialog.Slider(CRefineSelectionDlg::kSmoothId).SetValue(0);
          dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CRefineSelectionDlg::kPreviewId, BN_CLICKED), 0);
          dialog.Slider(CRefineSelectionDlg::kFeatherId).SetValue(9);
          RECT place{};
          ::GetWindowRect(dialog.m_hWnd, &place);
          ::SetWindowPos(dialog.m_hWnd, nullptr, place.left + 30, place.top + 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
          closedAt = POINT{place.left + 30, place.top + 20};
        },
        IDCANCEL);
  }
  using M = RecordingEdit::Modified;
  EXPECT_EQ(edit.modified,
            (std::vector<M>{{0, 3, 2, 5, 0}, {-4, 3, 2, 5, 0}, {-4, 1, 0, 1, 0}, {0, 1, 0, 1, 0}}));
  EXPECT_EQ(edit.replaced, 1) << "all three at 0 put the starting selection back";
  EXPECT_FALSE(KbaLoadRegBOOLW(L"Dialogs\\SelectionRefine", L"AutoPreview", TRUE, 0));
  {
    CRefineSelectionDlg dialog(nullptr, &edit);
    POINT shownAt{};
    AnswerDialog(
        dialog,
        [&] {
          RECT place{};
          ::GetWindowRect(dialog.m_hWnd, &place);
          shownAt = POINT{place.left, place.top};
          dialog.Slider(CRefineSelectionDlg::kFeatherId).SetValue(6);
        },
        IDOK);
    EXPECT_EQ(shownAt.x, closedAt.x);
    EXPECT_EQ(shownAt.y, closedAt.y);
  }
  ASSERT_EQ(edit.modified.size(), 5u) << "without the preview OK applies";
  EXPECT_EQ(edit.modified.back(), (M{0, 0, 0, 0, 6}));
}

// The stroke starts centred and 1 pixel wide; 7 pixels centred go 3 inside and 4 outside.
TEST_F(SelectionDialogs, TheStrokeSplitsItsWidthByItsPosition) {
  RecordingEdit edit;
  CSelectionStrokeDlg dialog(nullptr, &edit);
  bool centred = false;
  float width = 0;
  AnswerDialog(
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
