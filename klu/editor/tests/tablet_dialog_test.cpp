// SPDX-License-Identifier: GPL-3.0-or-later
// The brushes' tablet dialog through the view's command on a real view: each brush offers its
// options (all for the solid brush, all but the opacity for the selection brush, the diameter
// alone for the red-eye brush), OK hands the brush the boxes' states, which it keeps under its
// registry key, Cancel leaves them; without a tablet the command is disabled.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/tablet_dialog.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "platform/ui/button.h"

namespace {

namespace null_host = kp::ui::null_host;

constexpr int kSolidBrush = 14, kSelectionBrush = 22, kRedEye = 6;
const wchar_t* const kValues[CDlgEditorBrushesTablet::kOptionCount] = {L"Diameter", L"Opacity", L"Flow", L"Blur",
                                                                       L"SpacingStep"};

class TabletDialogTest : public editor_view_test::EditorViewFixture {
 protected:
  void SetUp() override {
    EditorViewFixture::SetUp();
    OpenPlasma(3, "200x150");
  }
  // The dialog of the current brush: which boxes it enables, then each box set to `checks`
  // and the dialog ended with the button.
  std::array<int, 5> Run(const std::array<int, 5>& checks, int button) {
    std::array<int, 5> enabled{-1, -1, -1, -1, -1};
    null_host::WhenIdle([&] {
      const HWND dialog = GetActiveWindow();
      for (int i = 0; i < 5; ++i) {
        enabled[i] = IsWindowEnabled(GetDlgItem(dialog, CDlgEditorBrushesTablet::kBoxes[i])) ? 1 : 0;
        CheckDlgButton(dialog, CDlgEditorBrushesTablet::kBoxes[i], checks[i] ? BST_CHECKED : BST_UNCHECKED);
      }
      SendMessageW(dialog, WM_COMMAND, button, 0);
    });
    SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_BRUSHESTABLET, 0);
    return enabled;
  }
};

TEST_F(TabletDialogTest, EachBrushOffersItsOptionsAndKeepsWhatOkGives) {
  struct Case {
    int tool;
    std::array<int, 5> offered;
  };
  const Case cases[] = {
      {kSolidBrush, {1, 1, 1, 1, 1}},
      {kSelectionBrush, {1, 0, 1, 1, 1}},
      {kRedEye, {1, 0, 0, 0, 0}},
  };
  const std::array<int, 5> chosen{1, 0, 1, 0, 1};
  std::vector<std::wstring> keys;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    ASSERT_EQ(view_->SelectTool(c.tool, kSelectNormal), 1);
    if (c.tool == kRedEye) SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_RERMODEBRUSH, 0);
    EXPECT_EQ(view_->QueryCommandState(IDM_EDITOR_BRUSHESTABLET), 0) << "no tablet here";
    auto* brush = dynamic_cast<CKluEditorToolBrush*>(view_->CurrentTool());
    ASSERT_NE(brush, nullptr);
    ASSERT_NE(brush->GetCurrentBrush(), nullptr);
    EXPECT_EQ(Run(chosen, IDOK), c.offered);
    int flags[5] = {};
    brush->GetCurrentBrush()->GetTabletFlags(flags);
    keys.push_back(brush->GetCurrentBrush()->RegistryKey());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(flags[i], chosen[i]) << i;
    // Cancel leaves them.
    Run({0, 1, 0, 1, 0}, IDCANCEL);
    brush->GetCurrentBrush()->GetTabletFlags(flags);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(flags[i], chosen[i]) << i;
  }
  // The brushes keep them under their keys.
  view_.reset();
  for (const std::wstring& key : keys) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(KbaLoadRegBOOLW(key.c_str(), kValues[i], -1, 0), chosen[i]) << i;
  }
}

}  // namespace
