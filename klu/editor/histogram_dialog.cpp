// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/histogram_dialog.h"

#include <cstdio>
#include <string>

#include "kba/image_scaling.h"
#include "kba/kim_batch_steps.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/cursor.h"
#include "platform/ui/messages.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// The combo's channels as the histogram control numbers them, and the gradient bar's end colour.
constexpr int kSelectors[] = {0, 1, 2, 4};
// COLORREF holds its bytes as 0x00BBGGRR, so after white these are red, green and blue. The
// entries run parallel to kSelectors and to the combo's order; one index serves all three.
constexpr COLORREF kEndColours[] = {0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000};
// Or-ed onto a selector. The selectors use only the bits below 8, so the two never collide.
constexpr int kCumulative = 0x10;
constexpr int kHistogramWidth = 256, kHistogramHeight = 100;
// The channel names of the combo, in its order.
constexpr UINT kChannelNames = 31735;

// Widening char by char is enough because the numeric formats used here yield plain ASCII. With
// "%3.2f", 7.5 becomes "7.50".
std::wstring Formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof(text), format, value);
  return std::wstring(text, text + std::char_traits<char>::length(text));
}

}  // namespace

// A mask of any other depth is dropped and the histogram then covers the whole image.
CHistogramDlg::CHistogramDlg(CWnd* parent, HIMAGE image, HIMAGE mask)
    : CDialog(kTemplate, parent), image_(image), mask_(mask && KIMbpp(mask) == 8 ? mask : 0) {
  const int bits = KIMbpp(image);
  if (image && bits != 24 && bits != 48 && bits != 16 && !KimIsGrey8(image)) {
    ownCopy_ = KimMakeTrueColor(image, -1);
    image_ = ownCopy_;
  }
}

CHistogramDlg::~CHistogramDlg() {
  // Stays 0 when the caller's image is used directly, so that image is never freed here.
  if (ownCopy_) KIMDeleteImage(ownCopy_);
}

BOOL CHistogramDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  histogram_.SubclassDlgItem(kHistogram, this);
  gradient_.SubclassDlgItem(kGradientBar, this);
  // The four names have consecutive string ids, and their order must match kSelectors.
  for (UINT name = kChannelNames; name < kChannelNames + 4; ++name) {
    ::SendDlgItemMessageW(m_hWnd, kChannelCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(name).c_str()));
  }
  ::CheckDlgButton(m_hWnd, kCumulativeCheck, BST_UNCHECKED);
  ::SendDlgItemMessageW(m_hWnd, kChannelCombo, CB_SETCURSEL, 0, 0);

  // The histogram one pixel a level wide within its border, centred at its template top.
  RECT dialog{}, placed{};
  ::GetClientRect(m_hWnd, &dialog);
  ::GetWindowRect(histogram_.m_hWnd, &placed);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
  // The border is added on both sides so that the inside keeps 256 pixels: with a border of 1 the
  // window is 258 wide.
  const int width = kHistogramWidth + 2 * ::GetSystemMetrics(SM_CXBORDER);
  const int height = kHistogramHeight + 2 * ::GetSystemMetrics(SM_CYBORDER);
  const int left = (dialog.right - width) / 2;
  ::MoveWindow(histogram_.m_hWnd, left, placed.top, width, height, TRUE);
  // The control needs its image and channel before WriteStatistics below reads figures back from
  // it.
  histogram_.SetImage(image_, mask_);
  histogram_.SetChannel(0);

  // Only the height of this rectangle is used, so it can stay in screen coordinates.
  RECT bar{};
  ::GetWindowRect(gradient_.m_hWnd, &bar);
  ::MoveWindow(gradient_.m_hWnd, left, placed.top + height + 2, width, bar.bottom - bar.top, TRUE);
  gradient_.SetColors(0, kEndColours[0]);
  WriteStatistics();
  ::SetCursor(previous);
  return TRUE;
}

// Without a selection CB_GETCURSEL gives -1, which falls back to the first channel. The fourth
// entry with the box checked gives 4 | 0x10 = 0x14.
int CHistogramDlg::Selector() const {
  const LRESULT index = ::SendDlgItemMessageW(m_hWnd, kChannelCombo, CB_GETCURSEL, 0, 0);
  const int channel = index >= 0 && index < 4 ? static_cast<int>(index) : 0;
  const bool cumulative = ::IsDlgButtonChecked(m_hWnd, kCumulativeCheck) == BST_CHECKED;
  return kSelectors[channel] | (cumulative ? kCumulative : 0);
}

// Toggling the cumulative box changes the curve and the figures but not the bar's colour, hence
// the early return.
void CHistogramDlg::ApplyChannel(bool channelChanged) {
  histogram_.SetChannel(Selector());
  WriteStatistics();
  if (!channelChanged) return;
  const LRESULT index = ::SendDlgItemMessageW(m_hWnd, kChannelCombo, CB_GETCURSEL, 0, 0);
  gradient_.SetColors(0, kEndColours[index >= 0 && index < 4 ? index : 0]);
  ::InvalidateRect(gradient_.m_hWnd, nullptr, TRUE);
}

void CHistogramDlg::WriteStatistics() {
  double mean = 0, deviation = 0;
  unsigned median = 0, pixels = 0, levels = 0;
  histogram_.GetStatistics(&mean, &deviation, &median, &pixels, &levels);
  ::SetDlgItemTextW(m_hWnd, kMean, Formatted("%3.2f", mean).c_str());
  ::SetDlgItemTextW(m_hWnd, kStdDev, Formatted("%3.2f", deviation).c_str());
  ::SetDlgItemTextW(m_hWnd, kMedian, std::to_wstring(median).c_str());
  ::SetDlgItemTextW(m_hWnd, kPixelCount, std::to_wstring(pixels).c_str());
  ::SetDlgItemTextW(m_hWnd, kLevelsPresent, std::to_wstring(levels).c_str());
}

// The point is in the dialog's client coordinates, so the histogram's rectangle is mapped to them
// before the test.
void CHistogramDlg::WriteLevelUnder(POINT point) {
  RECT area{};
  ::GetWindowRect(histogram_.m_hWnd, &area);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
  // A range being dragged keeps its readout even when the mouse leaves the histogram; otherwise
  // the fields are blanked.
  if (!::PtInRect(&area, point) && !histogram_.IsSelecting()) {
    for (const int field : {kLevel, kLevelCount, kLevelPercent}) ::SetDlgItemTextW(m_hWnd, field, L"");
    return;
  }
  // An end of -1 marks a single level, shown as "12"; a range shows as "12..40".
  int level = 0, levelEnd = -1;
  unsigned count = 0;
  double percent = 0;
  histogram_.GetLevelInfo(&level, &levelEnd, &count, &percent);
  const std::wstring levels =
      levelEnd >= 0 ? std::to_wstring(level) + L".." + std::to_wstring(levelEnd) : std::to_wstring(level);
  ::SetDlgItemTextW(m_hWnd, kLevel, levels.c_str());
  ::SetDlgItemTextW(m_hWnd, kLevelCount, std::to_wstring(count).c_str());
  ::SetDlgItemTextW(m_hWnd, kLevelPercent, Formatted("%3.2f", percent).c_str());
}

BOOL CHistogramDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kChannelCombo && code == CBN_SELCHANGE) ApplyChannel(true);
  if (id == kCumulativeCheck && code == BN_CLICKED) ApplyChannel(false);
  return CDialog::OnCommand(wParam, lParam);
}

// The coordinates are signed 16-bit halves of lParam. Without the cast to short, -5 would arrive
// as 65531.
LRESULT CHistogramDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN) {
    WriteLevelUnder(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
