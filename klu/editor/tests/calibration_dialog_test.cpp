// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor calibration picture: the image pack's chart at the picture control's size, its grey
// ramp on top and its red, green and blue fields below, with the explanation beside it.
#include "klu/editor/calibration_dialog.h"

#include <gtest/gtest.h>

#include "klu/shell/shell_helpers.h"
#include "klu/tests/dialog_test_host.h"

namespace {

namespace null_host = kp::ui::null_host;

// Red, green and blue of the shown picture's pixel, y from the top.
COLORREF PixelAt(HIMAGE image, int x, int y) {
  const BYTE* row = KIMGetBits(image) + static_cast<size_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image);
  return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
}

class CalibrationDialog : public DialogTestHost {};

TEST_F(CalibrationDialog, ShowsTheChartAtThePicturesSize) {
  CMonitorCalibrationDlg dialog(Owner());
  bool checked = false;
  null_host::WhenIdle([&] {
    const HWND window = dialog.m_hWnd;
    RECT area{};
    GetClientRect(GetDlgItem(window, CMonitorCalibrationDlg::kPicture), &area);
    const HIMAGE shown = dialog.ShownImage();
    ASSERT_TRUE(shown);
    ASSERT_EQ(KIMWidth(shown), area.right);
    ASSERT_EQ(KIMHeight(shown), area.bottom);
    ASSERT_EQ(KIMbpp(shown), 24);
    const int w = area.right, h = area.bottom;
    const struct {
      int x, y;
      COLORREF colour;
    } points[] = {{2, 2, RGB(0, 0, 0)},           {w - 3, 2, RGB(255, 255, 255)}, {w / 6, h - 3, RGB(255, 0, 0)},
                  {w / 2, h - 3, RGB(0, 255, 0)}, {w * 5 / 6, h - 3, RGB(0, 0, 255)}};
    for (const auto& p : points) {
      const COLORREF seen = PixelAt(shown, p.x, p.y);
      for (const int shift : {0, 8, 16}) {
        EXPECT_NEAR(static_cast<int>((seen >> shift) & 0xFF), static_cast<int>((p.colour >> shift) & 0xFF), 8)
            << p.x << "," << p.y;
      }
    }
    wchar_t text[512] = {};
    GetDlgItemTextW(window, CMonitorCalibrationDlg::kText, text, 512);
    EXPECT_EQ(std::wstring(text), LoadText(30907));
    checked = true;
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
  });
  dialog.DoModal();
  EXPECT_TRUE(checked);
}

}  // namespace
