// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/variations_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "kba/image_scaling.h"
#include "kba/kim_drawing.h"
#include "kba/kim_fills.h"
#include "kba/kim_tone_filters.h"
#include "kba/kim_tone_tools.h"
#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/keys.h"
#include "platform/ui/trackbar.h"
#include "platform/ui/user.h"

namespace {

// Four signed step counts (red, green, blue, lightness) hold the whole state of the correction. A
// click changes one count, and UpdatePreviews then derives the current picture from the reduced
// base and the eight variants from the current picture. Layout fixes the cell rectangles, which
// give BuildPreviews its image size, so it has to run first. The full source is left alone until
// OnOK, which applies the counts to a true colour copy.
constexpr wchar_t kSettingsKey[] = L"Dialogs\\Variations";
constexpr int kMinStrength = 1, kMaxStrength = 5, kDefaultStrength = 3;
constexpr UINT_PTR kRebuildTimer = 1;
// In milliseconds. Resizing restarts the timer, so the rebuild waits for a pause.
constexpr UINT kRebuildDelay = 250;
constexpr int kControls[] = {22747, 22748, 22749, IDOK, IDCANCEL};

// Channel masks of the levels operation.
constexpr BYTE kRed = 1, kGreen = 2, kBlue = 4, kAll = 15;

// The labels of the cells, in the cells' order.
constexpr UINT kLabels[CVariationsDlg::kCellCount] = {31641, 31635, 31639, 31637, 31635, 31642,
                                                      31638, 31634, 31636, 31640, 31643};

// Which variant preview a cell shows (-1: the base or current picture), and the correction a
// click on it changes: the channel mask and the direction.
struct SVariant {
  int cell;
  BYTE channels;
  int sign;
};
// The index here is also the index into variants_, so Preview and UpdatePreviews rely on both
// having eight entries in the same order.
constexpr SVariant kVariants[8] = {
    {CVariationsDlg::kLighter, kAll, 1},      {CVariationsDlg::kDarker, kAll, -1},
    {CVariationsDlg::kRedMore, kRed, 1},      {CVariationsDlg::kGreenMore, kGreen, 1},
    {CVariationsDlg::kBlueMore, kBlue, 1},    {CVariationsDlg::kRedLess, kRed, -1},
    {CVariationsDlg::kGreenLess, kGreen, -1}, {CVariationsDlg::kBlueLess, kBlue, -1},
};

RECT WholeOf(HIMAGE image) { return RECT{0, 0, KIMWidth(image), KIMHeight(image)}; }

// Levels with the gamma of the steps on the channels, from source into target.
void ApplySteps(HIMAGE source, HIMAGE target, int steps, BYTE channels) {
  // Zero steps in place change nothing. With a separate target the call must still run, because it
  // carries the source's channel over at gamma 1.
  if (steps == 0 && source == target) return;
  AdjustLevels(source, target, WholeOf(source), 0, CVariationsDlg::GammaOfSteps(steps), 255, 0, 255, channels);
}

// The answer is a new image that the caller owns, also when the source is already true colour.
HIMAGE TrueColourCopy(HIMAGE image) {
  return KIMbpp(image) >= 24 ? KIMCreateImageFrom(image, 1) : KimMakeTrueColor(image, -1);
}

RECT BoxAt(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

}  // namespace

CVariationsDlg::CVariationsDlg(HIMAGE source, CWnd* parent) : CExtDialog(kTemplate, parent), source_(source) {
  strRegistryKey = kSettingsKey;
}

// Three steps give 1 + 27/64 = 1.421875 and minus three give its inverse, about 0.703, so equal
// steps up and down have gammas whose product is 1.
double CVariationsDlg::GammaOfSteps(int steps) {
  if (steps == 0) return 1.0;
  const double gamma = 1.0 + 9.0 * std::abs(steps) / 64.0;
  return steps > 0 ? gamma : 1.0 / gamma;
}

HIMAGE CVariationsDlg::Preview(int cell) const {
  // The images stay the dialog's. The answer is null while the previews could not be built.
  if (cell == kUnchanged) return base_.Get();
  if (cell == kCurrentLeft || cell == kCurrentRight) return current_.Get();
  for (int i = 0; i < 8; ++i) {
    if (kVariants[i].cell == cell) return variants_[i].Get();
  }
  return 0;
}

int CVariationsDlg::Strength() const {
  const LRESULT position = ::SendDlgItemMessageW(m_hWnd, kStrengthSlider, TBM_GETPOS, 0, 0);
  return std::clamp(static_cast<int>(position), kMinStrength, kMaxStrength);
}

BOOL CVariationsDlg::OnInitDialog() {
  CExtDialog::OnInitDialog();
  const int strength = KbaLoadRegIntW(kSettingsKey, L"EffectStrength", kDefaultStrength, kMinStrength, kMaxStrength, 0);
  ::SendDlgItemMessageW(m_hWnd, kStrengthSlider, TBM_SETRANGE, FALSE, MAKELPARAM(kMinStrength, kMaxStrength));
  ::SendDlgItemMessageW(m_hWnd, kStrengthSlider, TBM_SETPOS, TRUE, strength);
  resizeStack.AddDlgItem(m_hWnd, kStrengthSlider, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  for (const int id : kControls) resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  RestoreWindowPlacement();
  Layout();
  BuildPreviews();
  UpdateData(FALSE);
  UpdatePreviews();
  // Set last, so that size messages arriving while the window placement is restored do not start
  // the rebuild timer.
  initialised_ = true;
  return TRUE;
}

// Five columns share the width and three rows the height. Example: a client area of 800 by 600
// with a font height of 16 gives width 780 and height 480, so d = 700 / 5 = 140 and c = (480 - 48
// - 30) / 3 = 134. The columns then start at 10, 180, 350, 500 and 650, and the rows at 80, 240
// and 400.
void CVariationsDlg::Layout() {
  RECT client{};
  GetClientRect(&client);
  const int fontHeight = theThemeManager.GetDialogFontHeight();
  const int h = fontHeight > 0 ? fontHeight : 16, e = h + 10;
  const int left = client.left + 10, right = client.right - 10, top = client.top + 80, bottom = client.bottom - 40;
  const int width = right - left, height = bottom - top;
  const int d = (width - 80) / 5, c = (height - 3 * h - 30) / 3;
  const int middle = top + c + e, lowest = bottom - e - c;

  cells_[kUnchanged] = BoxAt(left, middle, d, c);
  const int leftCurrent = left + d + 30;
  cells_[kCurrentLeft] = BoxAt(leftCurrent, middle, d, c);
  cells_[kLighter] = BoxAt(leftCurrent, top, d, c);
  cells_[kDarker] = BoxAt(leftCurrent, lowest, d, c);

  const int rightCurrent = right - d - 10 - d;
  cells_[kCurrentRight] = BoxAt(rightCurrent, middle, d, c);
  cells_[kGreenMore] = BoxAt(right - d, middle, d, c);
  cells_[kGreenLess] = BoxAt(rightCurrent - 10 - d, middle, d, c);
  // The horizontal centre of the right current cell (570 in the example); the four cells above and
  // below it stand 5 pixels to either side.
  const int x0 = rightCurrent + (width - 80) / 10;
  cells_[kRedMore] = BoxAt(x0 - 5 - d, top, d, c);
  cells_[kBlueMore] = BoxAt(x0 - 5 - d, lowest, d, c);
  cells_[kBlueLess] = BoxAt(x0 + 5, top, d, c);
  cells_[kRedLess] = BoxAt(x0 + 5, lowest, d, c);

  // Every cell takes the picture's proportions inside its box.
  const int imageWidth = std::max(1, KIMWidth(source_)), imageHeight = std::max(1, KIMHeight(source_));
  // The box is tall when the picture's width is the tighter limit; the spare height is then split
  // above and below. A 400 by 300 picture in a box of 140 by 134 needs 105 rows, so k = 29 / 2 + 1
  // = 15.
  const bool tall = static_cast<double>(c) / imageHeight > static_cast<double>(d) / imageWidth;
  const int k = tall ? (c - static_cast<int>(static_cast<double>(imageHeight) * d / imageWidth)) / 2 + 1
                     : (d - static_cast<int>(static_cast<double>(c) * imageWidth / imageHeight)) / 2 + 1;
  for (RECT& cell : cells_) {
    if (tall) {
      cell = RECT{cell.left + 1, cell.top + k, cell.right - 1, cell.bottom - (k + 1)};
    } else {
      cell = RECT{cell.left + k, cell.top + 1, cell.right - (k + 1), cell.bottom - 1};
    }
  }
}

void CVariationsDlg::BuildPreviews() {
  base_.Reset();
  current_.Reset();
  for (KimImageRef& variant : variants_) variant.Reset();
  const RECT& cell = cells_[kUnchanged];
  // A 24 bit source is scaled directly; other depths go through a temporary copy, freed when this
  // method returns.
  const KimImageRef colour(KIMbpp(source_) == 24 ? 0 : TrueColourCopy(source_));
  // At least 2 by 2 pixels, since a small window can make a cell empty or even negative.
  base_.Reset(KIMNewSizeImageEx(colour ? colour.Get() : source_, std::max(2, static_cast<int>(cell.right - cell.left)),
                                std::max(2, static_cast<int>(cell.bottom - cell.top)), 3, nullptr));
  // Everything stays empty then, and UpdatePreviews and Preview cope with that.
  if (!base_) return;
  current_.Reset(KIMCreateImageFrom(base_.Get(), 1));
  for (KimImageRef& variant : variants_) variant.Reset(KIMCreateImageFrom(base_.Get(), 1));
}

void CVariationsDlg::UpdatePreviews() {
  if (!base_ || !current_) return;
  const int s = Strength();
  // The three channels start from the base, not from the last current picture, so rounding does
  // not build up over many clicks.
  ApplySteps(base_.Get(), current_.Get(), red_, kRed);
  ApplySteps(base_.Get(), current_.Get(), green_, kGreen);
  ApplySteps(base_.Get(), current_.Get(), blue_, kBlue);
  TransferLuminosity(base_.Get(), current_.Get());
  // Lightness comes after the luminosity transfer, which would otherwise work against it.
  ApplySteps(current_.Get(), current_.Get(), lightness_, kAll);
  for (int i = 0; i < 8; ++i) {
    if (!variants_[i]) continue;
    // Gamma 1 over the full range makes the variant a plain copy of the current picture. Without
    // it, the channels that the next call leaves out would keep what the previous update put
    // there.
    AdjustLevels(current_.Get(), variants_[i].Get(), WholeOf(current_.Get()), 0, 1.0, 255, 0, 255, kAll);
    ApplySteps(current_.Get(), variants_[i].Get(), kVariants[i].sign * s, kVariants[i].channels);
    // Lighter and darker are skipped, since a change of brightness is their purpose.
    if (kVariants[i].channels != kAll) TransferLuminosity(current_.Get(), variants_[i].Get());
  }
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Two clicks on the red cell at strength 3 make red_ 6, a gamma of 1.84375; one click on its
// opposite takes it back to 3. Clicks on the two current cells or between cells change nothing.
void CVariationsDlg::Click(POINT point) {
  const int s = Strength();
  if (::PtInRect(&cells_[kUnchanged], point)) {
    red_ = green_ = blue_ = lightness_ = 0;
    UpdatePreviews();
    return;
  }
  for (const SVariant& variant : kVariants) {
    if (!::PtInRect(&cells_[variant.cell], point)) continue;
    // Bound by reference, so the addition below changes the member itself.
    int& steps = variant.channels == kRed     ? red_
                 : variant.channels == kGreen ? green_
                 : variant.channels == kBlue  ? blue_
                                              : lightness_;
    steps += variant.sign * s;
    UpdatePreviews();
    return;
  }
}

void CVariationsDlg::Paint() {
  // Drawn after the dialog's own painting (its background and size grip), through a DC of the
  // window, since that painting has taken the update region.
  const HDC dc = ::GetDC(m_hWnd);
  const HGDIOBJ oldFont =
      ::SelectObject(dc, theThemeManager.GetDialogFont() ? static_cast<HGDIOBJ>(theThemeManager.GetDialogFont())
                                                         : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
  for (int cell = 0; cell < kCellCount; ++cell) {
    RECT box = cells_[cell];
    // A cell without a picture still gets its label.
    if (const HIMAGE picture = Preview(cell)) KIMBitBlt(dc, &box, picture, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
    CString label;
    label.LoadStringW(kLabels[cell]);
    // Labels of the top row stand above their cells, the others below.
    const bool above = cell == kLighter || cell == kRedMore || cell == kBlueLess;
    RECT text = above ? RECT{box.left - 20, box.top - 22, box.right + 20, box.top - 2}
                      : RECT{box.left - 20, box.bottom + 2, box.right + 20, box.bottom + 22};
    ::DrawTextW(dc, label.GetString(), -1, &text, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  }
  ::SelectObject(dc, oldFont);
  ::ReleaseDC(m_hWnd, dc);
  ::GdiFlush();
}

LRESULT CVariationsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      const LRESULT answer = CExtDialog::WindowProc(message, wParam, lParam);
      Paint();
      return answer;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      Click(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_HSCROLL:
      // The variants depend on the slider's strength, so they are redrawn as it moves; the message
      // still goes to the base class.
      UpdatePreviews();
      break;
    case WM_SIZE:
      if (initialised_) {
        SetTimer(kRebuildTimer, kRebuildDelay, nullptr);
        // The cells move at once and the old previews are stretched into them; images of the right
        // size follow when the timer fires.
        Layout();
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
      }
      break;
    case WM_TIMER:
      if (wParam == kRebuildTimer) {
        KillTimer(kRebuildTimer);
        BuildPreviews();
        UpdatePreviews();
        return 0;
      }
      break;
    default:
      break;
  }
  return CExtDialog::WindowProc(message, wParam, lParam);
}

void CVariationsDlg::OnOK() {
  // The strength is remembered even when no correction was made.
  KbaSaveRegIntW(kSettingsKey, L"EffectStrength", Strength(), 0);
  // Corrections that cancelled out, such as +3 and -3, count as none, and the result stays null.
  if (red_ != 0 || green_ != 0 || blue_ != 0 || lightness_ != 0) {
    result_.Reset(TrueColourCopy(source_));
    if (result_) {
      const HIMAGE result = result_.Get();
      // Source and target are the same image here, so a count of zero returns early in ApplySteps.
      ApplySteps(result, result, red_, kRed);
      ApplySteps(result, result, green_, kGreen);
      ApplySteps(result, result, blue_, kBlue);
      ApplySteps(result, result, lightness_, kAll);
    }
  }
  CExtDialog::OnOK();
}
