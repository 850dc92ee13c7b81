// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/pages/border_page.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "klu/controls/values/spin_edit.h"
#include "klu/shell/shell_helpers.h"

namespace {

using enum PageControl;
using enum PageHandler;
using P = CBorderFilterPage;

// These texts are the first half of the width keys and must match the rows of kBorder. The index
// is the band number used throughout the page.
constexpr const wchar_t* kBands[3] = {L"Canvas", L"Inner", L"Outer"};
// The sides in the order of the spin edit tables: left, top, right, bottom.
constexpr const wchar_t* kSides[4] = {L"L", L"T", L"R", L"B"};
constexpr int kLeft = 0;

// Joins band and side into a parameter key, so WidthKey(1, 2) gives "InnerR".
std::wstring WidthKey(int band, int side) { return std::wstring(kBands[band]) + kSides[side]; }

constexpr PageParam Width(const wchar_t* key, int id) {
  return {.key = key, .type = PageValue::Float, .control = Spin, .id = id, .minimum = 0, .maximum = 9999,
          .format = L"%4.0f", .handler = Own};
}

// The rows in the order the element is written.
const PageParam kBorder[] = {
    Width(L"CanvasL", P::kCanvas[0]), Width(L"CanvasR", P::kCanvas[2]), Width(L"CanvasT", P::kCanvas[1]),
    Width(L"CanvasB", P::kCanvas[3]), Width(L"InnerL", P::kInner[0]),   Width(L"InnerR", P::kInner[2]),
    Width(L"InnerT", P::kInner[1]),   Width(L"InnerB", P::kInner[3]),   Width(L"OuterL", P::kOuter[0]),
    Width(L"OuterR", P::kOuter[2]),   Width(L"OuterT", P::kOuter[1]),   Width(L"OuterB", P::kOuter[3]),
    {.key = L"PBColorCanvas", .type = PageValue::Colour, .control = Colour, .id = P::kCanvasColour,
     .initial = RGB(255, 255, 255)},
    {.key = L"PBColorInner", .type = PageValue::Colour, .control = Colour, .id = P::kInnerColour},
    {.key = L"PBColorOuter", .type = PageValue::Colour, .control = Colour, .id = P::kOuterColour},
    {.key = L"PBSymmetric", .control = Check, .id = P::kSymmetric, .initial = 1, .handler = Own},
    {.key = L"PBMode", .control = Combo, .id = P::kMode, .minimum = 0, .maximum = 1, .handler = Own},
    {.key = L"PBUnits", .control = Combo, .id = P::kUnits, .minimum = 0, .maximum = 3, .handler = Own},
    {.key = L"How", .control = Combo, .id = P::kHow, .handler = ValuePulled},
};

// Reads the stored field, not the check box, so a click counts only after UpdateData(TRUE).
bool Asymmetric(const CSimpleFilterPage& p) { return p.Int(L"PBSymmetric") == 0; }

// The top, right and bottom widths follow the left ones while the sides are symmetric.
const PageRule kBorderRules[] = {
    {P::kCanvas[1], Asymmetric}, {P::kCanvas[2], Asymmetric}, {P::kCanvas[3], Asymmetric},
    {P::kInner[1], Asymmetric},  {P::kInner[2], Asymmetric},  {P::kInner[3], Asymmetric},
    {P::kOuter[1], Asymmetric},  {P::kOuter[2], Asymmetric},  {P::kOuter[3], Asymmetric},
};

const SimplePageTable kBorderTable{P::kTemplate, kBorder, kBorderRules};

// What one unit of a width is in the units, on a horizontal or vertical side: 1 for pixels,
// else the percentage of the image side that the units measure by.
double PerPixel(int units, bool horizontal, int width, int height) {
  // On an 800 x 600 image one pixel is 100 / 800 = 0.125 in unit 3. Unit 1 measures left and right
  // by the width but top and bottom by the height. The divisors must not be zero, which
  // OnUnitsChanged checks before it calls.
  switch (units) {
    case 1:
      return 100.0 / (horizontal ? width : height);
    case 2:
      return 100.0 / height;
    case 3:
      return 100.0 / width;
    default:
      return 1.0;
  }
}

}  // namespace

CBorderFilterPage::CBorderFilterPage() : CPickingButtonsPage(kBorderTable) {}

CFilterPage2* CreateBorderFilterPage() { return new (std::nothrow) CBorderFilterPage; }

void CBorderFilterPage::LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) {
  CSimpleFilterPage::LoadFromElement(queue, position, defaults, fit);
  // With PBSymmetric set, this replaces loaded top, right and bottom widths that differ from the
  // left one.
  AlignSymmetric();
}

void CBorderFilterPage::AdaptAfterLoad(CFilterQueue*, int, int, int) { SetFormats(); }

void CBorderFilterPage::SetFormats() {
  const wchar_t* format = Int(L"PBUnits") == 0 ? L"%4.0f" : L"%4.2f";
  for (int band = 0; band < 3; ++band)
    for (int side = 0; side < 4; ++side)
      if (CExtSpinEdit* spin = Spin(WidthKey(band, side).c_str())) spin->SetStepAndFormat(1, format);
}

void CBorderFilterPage::SetLabels() {
  // A mode other than 1 takes the labels of mode 0.
  const int mode = Int(L"PBMode") == 1 ? 1 : 0;
  for (int band = 0; band < 3; ++band)
    ::SetDlgItemTextW(m_hWnd, kLabels[band], LoadText(kLabelTexts[mode][band]).c_str());
}

void CBorderFilterPage::UpdateControls() {
  if (m_hWnd == nullptr) return;
  CSimpleFilterPage::UpdateControls();
  SetLabels();
}

// Reads the controls first, so whatever was put into the fields alone is lost here; callers that
// change fields must push them with UpdateData(FALSE) beforehand.
void CBorderFilterPage::AlignSymmetric() {
  if (m_hWnd == nullptr) return;
  UpdateData(TRUE);
  if (Int(L"PBSymmetric") != 0) {
    for (int band = 0; band < 3; ++band)
      for (int side = 1; side < 4; ++side) SetFloat(WidthKey(band, side).c_str(), Float(WidthKey(band, kLeft).c_str()));
  }
  UpdateData(FALSE);
  UpdateControls();
}

// The size is kept for the unit conversion. A null source leaves the last known size in place.
void CBorderFilterPage::OnSourceImage(HIMAGE source, HIMAGE, HIMAGE, const wchar_t*) {
  if (source == 0) return;
  imageWidth_ = KIMWidth(source);
  imageHeight_ = KIMHeight(source);
}

void CBorderFilterPage::OnOwnCommand(UINT id, int code) {
  const int row = RowOfControl(id);
  // Rows 0 to 11 of kBorder are the twelve widths. A row inserted before or among them would shift
  // this range.
  if (code == EN_CHANGE && row >= 0 && row < 12) return OnWidthChanged(id);
  if (code == CBN_SELCHANGE && id == static_cast<UINT>(kMode)) return OnBandsModeChanged();
  if (code == CBN_SELCHANGE && id == static_cast<UINT>(kUnits)) return OnUnitsChanged();
  if (code != BN_CLICKED) return;
  if (id == static_cast<UINT>(kSymmetric)) {
    AlignSymmetric();
    return CommitChange(0);
  }
  if (id == static_cast<UINT>(kClearCanvas)) return OnClear(0);
  if (id == static_cast<UINT>(kClearInner)) return OnClear(1);
  if (id == static_cast<UINT>(kClearOuter)) return OnClear(2);
}

void CBorderFilterPage::OnWidthChanged(UINT id) {
  int band = 0, side = 0;
  for (int b = 0; b < 3; ++b)
    for (int s = 0; s < 4; ++s)
      if (static_cast<UINT>((b == 0 ? kCanvas : b == 1 ? kInner : kOuter)[s]) == id) band = b, side = s;
  const std::wstring key = WidthKey(band, side);
  // The old value has to be taken before UpdateData(TRUE) overwrites the field. A notification
  // that did not alter the value ends below without a commit.
  const float before = Float(key.c_str());
  UpdateData(TRUE);
  const float now = Float(key.c_str());
  if (now == before) return;
  // The left width goes to the fields and to the spin edits as well, because FitBands compares the
  // spin edits and finishes by reading the controls back into the fields.
  if (side == kLeft && Int(L"PBSymmetric") != 0) {
    for (int s = 1; s < 4; ++s) {
      SetFloat(WidthKey(band, s).c_str(), now);
      if (CExtSpinEdit* spin = Spin(WidthKey(band, s).c_str())) spin->SetValue(now);
    }
  }
  FitBands(band == 0);
  CommitChange(0);
}

// In mode 0 the canvas width contains both rings, so canvas >= inner + outer must hold on every
// side. With inner 8 and outer 5, a canvas set to 10 cuts outer to 2, and a canvas set to 6 gives
// outer 0 and inner 6. If a ring was changed instead, the canvas grows to 13. Mode 1 has no such
// limit.
void CBorderFilterPage::FitBands(bool canvasChanged) {
  if (Int(L"PBMode") != 0) return;
  for (int side = 0; side < 4; ++side) {
    CExtSpinEdit* canvas = Spin(WidthKey(0, side).c_str());
    CExtSpinEdit* inner = Spin(WidthKey(1, side).c_str());
    CExtSpinEdit* outer = Spin(WidthKey(2, side).c_str());
    if (canvas == nullptr || inner == nullptr || outer == nullptr) continue;
    const float c = canvas->GetValue(), i = inner->GetValue(), o = outer->GetValue();
    if (c >= i + o) continue;
    if (canvasChanged) {
      // The outer band gives way first, then the inner one.
      outer->SetValue(std::max(0.0f, c - i));
      if (c - i < 0) inner->SetValue(c);
    } else {
      canvas->SetValue(i + o);
    }
  }
  UpdateData(TRUE);
}

void CBorderFilterPage::OnClear(int band) {
  // Takes over what the controls hold before UpdateData(FALSE) below writes all fields back to
  // them.
  UpdateData(TRUE);
  for (int side = 0; side < 4; ++side) SetFloat(WidthKey(band, side).c_str(), 0);
  const wchar_t* colourKey = band == 0 ? L"PBColorCanvas" : band == 1 ? L"PBColorInner" : L"PBColorOuter";
  FieldOf(colourKey).c = band == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0);
  UpdateData(FALSE);
  // Works on the spin edits, so the zeros must already have been pushed. Clearing the canvas in
  // mode 0 brings both rings down to 0 too.
  FitBands(band == 0);
  CommitChange(0);
}

// Redistributes each side without changing its total. Canvas 10, inner 3 and outer 2 in mode 0
// become 3, 10 - 3 - 2 = 5 and 2 in mode 1; going back gives 3 + 5 + 2 = 10, 3 and 2.
void CBorderFilterPage::OnBandsModeChanged() {
  const int before = Int(L"PBMode");
  UpdateData(TRUE);
  SetLabels();
  const int now = Int(L"PBMode");
  if (before != now) {
    for (int side = 0; side < 4; ++side) {
      // All three widths are read before the first write, since each new value depends on the old
      // ones.
      const float c = Float(WidthKey(0, side).c_str()), i = Float(WidthKey(1, side).c_str()),
                  o = Float(WidthKey(2, side).c_str());
      // Mode 0 counts the rings inside the canvas width; mode 1 has three separate bands.
      SetFloat(WidthKey(0, side).c_str(), now == 1 ? i : c + i + o);
      SetFloat(WidthKey(1, side).c_str(), now == 1 ? c - i - o : c);
    }
    // The canvas width of one mode is the inner width of the other, so the two colours change
    // places with them.
    std::swap(FieldOf(L"PBColorCanvas").c, FieldOf(L"PBColorInner").c);
  }
  UpdateData(FALSE);
  CommitChange(0);
}

void CBorderFilterPage::OnUnitsChanged() {
  const int before = Int(L"PBUnits");
  UpdateData(TRUE);
  const int now = Int(L"PBUnits");
  SetFormats();
  // Equal pixel widths turn into unequal percentages here: 40 pixels on 800 x 600 are 5 % at the
  // left but 6.67 % at the top. Left symmetric, the sides would all be set to the left percentage.
  if (now == 1 && before != 1) SetInt(L"PBSymmetric", 0);
  // Until an image size is known the numbers stay as they are and just the unit changes.
  if (now != before && imageWidth_ > 0 && imageHeight_ > 0) {
    for (int band = 0; band < 3; ++band) {
      for (int side = 0; side < 4; ++side) {
        const bool horizontal = side == 0 || side == 2;
        // Dividing the new scale by the old one converts between any two units. From pixels to
        // unit 3 at width 800 the factor is 0.125, so 40 becomes 5; the way back has factor 8.
        const double factor = PerPixel(now, horizontal, imageWidth_, imageHeight_) /
                              PerPixel(before, horizontal, imageWidth_, imageHeight_);
        const std::wstring key = WidthKey(band, side);
        double value = Float(key.c_str()) * factor;
        // Pixel widths are whole numbers, so 40.08 becomes 40.
        if (now == 0) value = std::floor(value + 0.5);
        SetFloat(key.c_str(), static_cast<float>(value));
      }
    }
  }
  // AlignSymmetric begins by reading the controls, so the converted widths have to be in them
  // first.
  UpdateData(FALSE);
  AlignSymmetric();
  CommitChange(0);
}
