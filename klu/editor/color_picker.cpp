// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/color_picker.h"

#include <cmath>
#include <string>

#include "klu/utils/control_window.h"
#include "platform/ui/user.h"

namespace {

// The six fields in the order red, green, blue, hue, saturation, lightness.
constexpr int kSpinIds[6] = {CColorPicker::kRed, CColorPicker::kGreen, CColorPicker::kBlue,
                             CColorPicker::kHue, CColorPicker::kSaturation, CColorPicker::kLightness};
constexpr wchar_t kSpinFormat[] = L"%3.0f";

// True for the hue, saturation and lightness fields as well as the three RGB ones, so OnCommand
// has to test the RGB ids first.
bool IsSpin(int id) {
  for (const int spin : kSpinIds) {
    if (spin == id) return true;
  }
  return false;
}

// The placeholder's rectangle in the dialog's client coordinates; the placeholder goes.
bool Placeholder(CWnd* dialog, UINT id, RECT* rect) { return TakePlaceholder(dialog->m_hWnd, id, rect); }

}  // namespace

// The mask drops the top byte, so that later comparisons with a colour built by RGB() work on the
// same 24 bits. hls_ is computed from colour_, which relies on colour_ being declared before hls_
// in the class.
CColorPicker::CColorPicker(CWnd* parent, COLORREF colour)
    : CDialog(kTemplate, parent), start_(colour & 0xFFFFFF), colour_(colour & 0xFFFFFF), hls_(RgbToHls(colour_)) {}

void CColorPicker::MakeSpins() {
  for (int i = 0; i < 6; ++i) {
    const float top = kSpinIds[i] == kHue ? 359.0f : 255.0f;
    Spin(i).CreateFromPlaceholder(static_cast<UINT>(kSpinIds[i]), this, 0, top, 1, kSpinFormat, 0, FALSE);
  }
}

BOOL CColorPicker::OnInitDialog() {
  CDialog::OnInitDialog();
  // Held up during the whole set-up, so that change notifications from fields being created and
  // filled are not taken for typing.
  ++writing_;
  RECT rect{};
  if (Placeholder(this, kPickerPlace, &rect) && picker_.Create(this, kPickerPlace, rect)) picker_.SetHls(hls_);
  if (Placeholder(this, kPreviewPlace, &rect)) preview_.Create(this, kPreviewPlace, rect, start_);
  if (Placeholder(this, kDefaultsPlace, &rect)) defaultColours_.Create(this, kDefaultsPlace, rect);
  // Loaded before the grid's window is created, so that its first paint already shows the stored
  // colours.
  userColours_.Load();
  if (Placeholder(this, kUserColoursPlace, &rect)) userColours_.Create(this, kUserColoursPlace, rect);
  MakeSpins();
  WriteFields();
  ::SetDlgItemTextW(m_hWnd, kHex, HexColourText(colour_).c_str());
  --writing_;
  return TRUE;
}

void CColorPicker::WriteFields() {
  // A counter rather than a flag, because calls nest: OnInitDialog already holds it at 1 when it
  // calls this, and leaving here must bring it back to 1, not 0.
  ++writing_;
  // Same order as kSpinIds: saturation comes before lightness here, while HlsColour declares
  // lightness before saturation.
  const int values[6] = {GetRValue(colour_), GetGValue(colour_), GetBValue(colour_),
                         hls_.hue, hls_.saturation, hls_.lightness};
  for (int i = 0; i < 6; ++i) {
    if (Spin(i).m_hWnd != nullptr) Spin(i).SetValue(static_cast<float>(values[i]));
  }
  --writing_;
}

// Every change of colour ends here, whichever control it came from. The caller passes the HLS
// values too instead of having them derived, since a conversion from RGB would lose the hue of a
// grey. The two flags spare the control the change came from: the picker has already moved, and
// rewriting the hexadecimal field would disturb the text being typed.
void CColorPicker::Take(COLORREF colour, const HlsColour& hls, bool rebuildPicker, bool writeHex) {
  colour_ = colour;
  hls_ = hls;
  if (rebuildPicker && picker_.m_hWnd != nullptr) picker_.SetHls(hls_);
  preview_.SetCurrent(colour_);
  WriteFields();
  if (!writeHex) return;
  ++writing_;
  ::SetDlgItemTextW(m_hWnd, kHex, HexColourText(colour_).c_str());
  --writing_;
}

void CColorPicker::OnRgbTyped() {
  const auto component = [this](int i) { return static_cast<BYTE>(std::lround(Spin(i).GetValue())); };
  const COLORREF colour = RGB(component(0), component(1), component(2));
  Take(colour, RgbToHls(colour), true, true);
}

void CColorPicker::OnHlsTyped() {
  const auto value = [this](int i) { return static_cast<int>(std::lround(Spin(i).GetValue())); };
  // Spin 5 is lightness and spin 4 saturation, put into HlsColour's order. The typed values are
  // kept as they are: hue 200 with saturation 0 gives a grey, yet the hue field still shows 200
  // afterwards.
  const HlsColour hls{value(3), value(5), value(4)};
  Take(HlsToRgb(hls), hls, true, true);
}

// A text that is not a colour changes nothing; the field keeps what the user typed.
void CColorPicker::OnHexTyped() {
  wchar_t text[64] = {};
  ::GetDlgItemTextW(m_hWnd, kHex, text, 64);
  COLORREF colour = 0;
  // A text naming the current colour stops here, which also keeps the present hls_ from being
  // replaced by one recomputed from RGB.
  if (!ParseHexColour(text, &colour) || colour == colour_) return;
  Take(colour, RgbToHls(colour), true, false);
}

// Sending is synchronous, so a change reported during the flush reaches OnCommand and updates
// colour_ before the base class closes the dialog.
void CColorPicker::OnOK() {
  // A value typed just before OK counts, even while its field still holds it back.
  for (CExtSpinEdit& spin : spins_) {
    if (const HWND place = ::GetDlgItem(m_hWnd, static_cast<int>(spin.GetCtrlId()))) {
      ::SendMessageW(place, WM_EXT_FLUSHCHANGE, 0, 0);
    }
  }
  CDialog::OnOK();
}

BOOL CColorPicker::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // While writing_ is raised, a change notification skips this block and goes to the base class,
  // which breaks the loop of a field changing the colour and the colour rewriting the field.
  if (code == EN_CHANGE && !writing_) {
    if (id == kRed || id == kGreen || id == kBlue) OnRgbTyped();
    else if (IsSpin(id)) OnHlsTyped();
    else if (id == kHex) OnHexTyped();
    return TRUE;
  }
  if (code == BN_CLICKED && id == kAddUserColour) {
    userColours_.Add(colour_);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CColorPicker::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PICKCOLOR_VALUE) return CDialog::WindowProc(message, wParam, lParam);
  const auto sender = reinterpret_cast<HWND>(wParam);
  if (sender == picker_.m_hWnd) {
    // The picker packs hue from bit 16 up, lightness in bits 8 to 15 and saturation in the low
    // byte. The hue is shifted but not masked, as 359 needs nine bits: 0x16780FF is hue 359,
    // lightness 128, saturation 255.
    const HlsColour hls{static_cast<int>(lParam >> 16), static_cast<int>((lParam >> 8) & 0xFF),
                        static_cast<int>(lParam & 0xFF)};
    Take(HlsToRgb(hls), hls, false, true);
  } else if (sender == defaultColours_.m_hWnd || sender == userColours_.m_hWnd) {
    const CDefaultColorBar& grid = sender == userColours_.m_hWnd ? userColours_ : defaultColours_;
    // The grids send a position instead of a colour, with the row in the high word and the column
    // in the low word.
    const COLORREF colour = grid.ColourAt(HIWORD(lParam), LOWORD(lParam));
    Take(colour, RgbToHls(colour), true, true);
  }
  return 0;
}

BOOL PickColor(HWND parent, COLORREF* colour) {
  if (colour == nullptr) return FALSE;
  CColorPicker picker(CWnd::FromHandle(parent), *colour);
  if (picker.DoModal() != IDOK) return FALSE;
  *colour = picker.Colour();
  return TRUE;
}
