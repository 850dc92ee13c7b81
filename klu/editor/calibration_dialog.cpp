// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/calibration_dialog.h"

#include "kba/kim_icm.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_resample.h"
#include "klu/controls/theme/resource_zip.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/user.h"

namespace {

// Fills the dialog once, while it is being initialised: first the explanation text, then the chart
// from the image pack, converted for the screen when colour management is on and scaled to the
// picture control. A missing pack or chart ends the work early but still lets the dialog open with
// its text alone.
constexpr UINT kExplanation = 30907;
constexpr int kResizeMode = 2;

}  // namespace

CMonitorCalibrationDlg::CMonitorCalibrationDlg(CWnd* parent) : CDialog(kTemplate, parent), picture_(FALSE) {}

BOOL CMonitorCalibrationDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SetDlgItemTextW(m_hWnd, kText, LoadText(kExplanation).c_str());
  picture_.SubclassDlgItem(kPicture, this);
  CResourceZip pack;
  if (!pack.Open(L"kluimgs.dat")) return TRUE;
  const KimImageRef chart(pack.LoadImage(L"calibrate.png", 0));
  pack.Close();
  if (!chart) return TRUE;
  if (KimICMGetUseICM()) {
    const HDC dc = ::GetDC(m_hWnd);
    // Converts the loaded chart itself, ahead of the scaling below, so the resized copy already
    // has the converted colours.
    KimICMConvertImageToSpace(chart.Get(), dc, 0);
    ::ReleaseDC(m_hWnd, dc);
  }
  RECT area{};
  ::GetClientRect(picture_.m_hWnd, &area);
  if (area.right > 0 && area.bottom > 0) {
    picture_.SetImage(J58ResizeImage(chart.Get(), area.right, area.bottom, kResizeMode, nullptr, nullptr));
  }
  return TRUE;
}
