// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/gradual_filter_presets_combo.h"

#include <climits>
#include <cstring>
#include <cwchar>
#include <string>

#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/user.h"
#include "platform/win/mul_div.h"

namespace {

// Keeps a vector of gradient presets and mirrors it in a drop-down list whose item data holds the
// index into that vector. Lookups, deletion and drawing go from list position through item data to
// the vector, so a change to the vector reaches the list only when FillList is called. Load and
// Save move the vector to and from numbered registry keys, which count from 1. The vector can be
// filled before the window exists; methods that need the window return early without it.
const wchar_t kPresetsKey[] = L"GradualFilter";
const wchar_t kCountValue[] = L"PresetCount";
constexpr int kNameGap = 5;
constexpr int kDefaultBlendMode = 2;

// The name is a string resource id, loaded through AddPreset. Transition is a percentage and
// transparency runs from 0 to 255, where 255 is fully transparent.
struct BuiltInPreset {
  UINT name;
  int colour, transition, transparency;
};
constexpr BuiltInPreset kBuiltIn[] = {{30675, 0, 50, 192},
                                      {30676, 0, 50, 128},
                                      {30678, 19345, 35, 25},
                                      {30674, 11293184, 35, 90},
                                      {30677, 7418958, 50, 128}};

std::wstring PresetKey(int number) { return std::wstring(kPresetsKey) + L"\\Preset" + std::to_wstring(number); }

// Rounds to a whole percent: 192 gives 19327 / 255 = 75, so opacity 25; 128 gives 50, 0 gives 100
// and 255 gives 0.
int OpacityOf(int transparency) { return 100 - (transparency * 100 + 127) / 255; }

}  // namespace

// Computes one white weight m per row, out of 256, and blends the colour towards 255 with it. With
// h 22, transition 50 and transparency 128, n is 20, the band d is 10 rows and t is 5: rows 0 to 4
// hold m at 128, row 10 has 192, row 14 has 244, and the rows below the band take 255.
std::vector<uint8_t> GradualPresetSwatch(const GradualFilterPreset& preset, int w, int h) {
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 3, 0);
  const int n = h - 2, T = preset.transparency;
  const int d = n > 0 ? MulDiv(n, preset.transition, 100) : 0;
  const int t = (n - d) / 2;
  // The colour is a COLORREF with blue in the high byte, so the shifts yield the buffer's blue,
  // green, red order.
  const int channels[3] = {(preset.colour >> 16) & 0xFF, (preset.colour >> 8) & 0xFF, preset.colour & 0xFF};
  for (int i = 0; i < n; ++i) {
    int m = 255;
    if (i < t) {
      m = T;
    } else if (i < t + d) {
      // Reached only when d is above 0, because i < t + d cannot hold here otherwise; the division
      // never sees a zero band.
      m = 256 - (256 - T) * (t + d - i) / d;
    }
    // Skips the top row and the left pixel, which stay black from the zero fill; the loop's w - 2
    // leaves the right one.
    uint8_t* row = &pixels[(static_cast<size_t>(i + 1) * w + 1) * 3];
    for (int x = 0; x < w - 2; ++x) {
      for (int c = 0; c < 3; ++c) row[x * 3 + c] = static_cast<uint8_t>((m * 255 + (256 - m) * channels[c]) / 256);
    }
  }
  return pixels;
}

BOOL CGradualFilterPresetsComboBox::Create(CWnd* parent, UINT id, int width, int listHeight, HFONT font) {
  if (!CThemeComboBox::Create(kStyle, RECT{0, 0, width, listHeight}, parent, id)) return FALSE;
  ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  return TRUE;
}

bool CGradualFilterPresetsComboBox::Live() const { return m_hWnd != nullptr && ::IsWindow(m_hWnd); }

void CGradualFilterPresetsComboBox::ResetToDefaults() {
  presets_.clear();
  for (const BuiltInPreset& preset : kBuiltIn) {
    AddPreset(preset.name, preset.colour, preset.transition, preset.transparency, kDefaultBlendMode);
  }
  Load();
}

// A stored count of 0 leaves the present list alone, which is how the built-in presets survive.
// Entries without a name are skipped, so the count returned can exceed the number of presets held.
int CGradualFilterPresetsComboBox::Load() {
  const int count = KbaLoadRegIntW(kPresetsKey, kCountValue, 0, 0, INT_MAX, 0);
  if (count == 0) return 0;
  presets_.clear();
  for (int n = 1; n <= count; ++n) {
    const std::wstring key = PresetKey(n);
    wchar_t* name = KbaLoadRegStringW(key.c_str(), L"Name", L"", 0);
    // Copied before the loaded string is freed on the next line.
    const std::wstring text = name != nullptr ? name : L"";
    KbaFreeLoadedStringW(name);
    if (text.empty()) continue;
    // The BlendMode value is read first and handed to the ImageBlendMode read; Save writes only
    // ImageBlendMode.
    const int older = KbaLoadRegIntW(key.c_str(), L"BlendMode", kDefaultBlendMode, 0, 0, 0);
    AddPreset(text.c_str(), KbaLoadRegIntW(key.c_str(), L"Color", 0, 0, 0, 0),
              KbaLoadRegIntW(key.c_str(), L"TransitionSize", 50, 0, 0, 0),
              KbaLoadRegIntW(key.c_str(), L"Transparency", 128, 0, 0, 0),
              KbaLoadRegIntW(key.c_str(), L"ImageBlendMode", older, 0, 0, 0));
  }
  return count;
}

void CGradualFilterPresetsComboBox::Save() const {
  // Read before the new count overwrites it, since the last loop needs it to delete surplus keys:
  // going from 7 presets to 5 removes Preset6 and Preset7.
  const int before = KbaLoadRegIntW(kPresetsKey, kCountValue, 0, 0, INT_MAX, 0);
  const int count = static_cast<int>(presets_.size());
  KbaSaveRegIntW(kPresetsKey, kCountValue, count, 0);
  for (int n = 1; n <= count; ++n) {
    const GradualFilterPreset& preset = presets_[static_cast<size_t>(n - 1)];
    const std::wstring key = PresetKey(n);
    KbaSaveRegStringW(key.c_str(), L"Name", preset.name, 0);
    KbaSaveRegIntW(key.c_str(), L"Color", preset.colour, 0);
    KbaSaveRegIntW(key.c_str(), L"TransitionSize", preset.transition, 0);
    KbaSaveRegIntW(key.c_str(), L"Transparency", preset.transparency, 0);
    KbaSaveRegIntW(key.c_str(), L"ImageBlendMode", preset.blendMode, 0);
  }
  for (int n = count + 1; n <= before; ++n) KbaDeleteRegKeyRecursiveW(PresetKey(n).c_str(), 0);
}

int CGradualFilterPresetsComboBox::AddPreset(const wchar_t* name, int colour, int transition, int transparency,
                                             int blendMode) {
  GradualFilterPreset preset{};
  // The record starts zeroed and at most 255 of its 256 characters are written, so the name stays
  // terminated even when cut.
  std::wcsncpy(preset.name, name != nullptr ? name : L"", 255);
  preset.colour = colour;
  preset.transition = transition;
  preset.transparency = transparency;
  preset.blendMode = blendMode;
  presets_.push_back(preset);
  return static_cast<int>(presets_.size()) - 1;
}

int CGradualFilterPresetsComboBox::AddPreset(UINT nameId, int colour, int transition, int transparency,
                                             int blendMode) {
  CString name;
  name.LoadStringW(AfxGetResourceHandle(), nameId);
  return AddPreset(name.GetString(), colour, transition, transparency, blendMode);
}

void CGradualFilterPresetsComboBox::FillList(int selectIndex) {
  if (!Live()) return;
  ResetContent();
  for (size_t i = 0; i < presets_.size(); ++i) {
    const int item = AddString(presets_[i].name);
    SetItemData(item, i);
    if (static_cast<int>(i) == selectIndex) SetCurSel(item);
  }
  if (selectIndex < 0) SetCurSel(-1);
}

bool CGradualFilterPresetsComboBox::GetPreset(int item, GradualFilterPreset& out) const {
  if (!Live() || item < 0 || item >= GetCount()) return false;
  const size_t index = GetItemData(item);
  // The list can lag behind the vector, for instance after Load has shortened it and before
  // FillList runs.
  if (index >= presets_.size()) return false;
  out = presets_[index];
  return true;
}

bool CGradualFilterPresetsComboBox::GetSelectedPreset(GradualFilterPreset& out) const {
  return Live() && GetPreset(GetCurSel(), out);
}

// Answers the index into the presets, not the list position.
int CGradualFilterPresetsComboBox::GetSelectedIndex() const {
  if (!Live() || GetCurSel() < 0) return -1;
  return static_cast<int>(GetItemData(GetCurSel()));
}

void CGradualFilterPresetsComboBox::DeleteSelected() {
  const int index = GetSelectedIndex();
  if (index < 0 || index >= static_cast<int>(presets_.size())) return;
  presets_.erase(presets_.begin() + index);
  // Erasing shifts the later presets down, which makes their item data stale, so the whole list is
  // rebuilt. The registry is untouched until Save.
  FillList(-1);
}

void CGradualFilterPresetsComboBox::DeselectIfDifferent(int property, int value) {
  GradualFilterPreset preset{};
  if (!GetSelectedPreset(preset)) return;
  int held = preset.colour;
  if (property == kTransition) held = preset.transition;
  // Opacity is compared in percent, so the stored transparency is converted first. A property
  // matching none of these tests compares the colour.
  if (property == kOpacity) held = OpacityOf(preset.transparency);
  if (property == kBlendMode) held = preset.blendMode;
  if (held != value) SetCurSel(-1);
}

void CGradualFilterPresetsComboBox::DrawComboItem(HDC dc, const RECT* rect, int index, BOOL selected, int, int) {
  GradualFilterPreset preset{};
  // Windows passes -1 for an owner-drawn combo box with nothing to show.
  if (index == -1 || !GetPreset(index, preset)) return;
  const int side = rect->bottom - rect->top;
  const int w = side, h = side - 2;
  if (w > 2 && h > 2) {
    const std::vector<uint8_t> swatch = GradualPresetSwatch(preset, w, h);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // Rows from the top.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // DIB rows must start on four-byte boundaries while the swatch is packed tightly: 18 pixels
    // make 54 bytes, padded to 56.
    const size_t row = static_cast<size_t>(w) * 3, stride = (row + 3) & ~size_t{3};
    std::vector<uint8_t> padded(stride * h);
    for (int y = 0; y < h; ++y) std::memcpy(&padded[stride * y], &swatch[row * y], row);
    SetDIBitsToDevice(dc, rect->left, rect->top + 1, w, h, 0, 0, 0, h, padded.data(), &info, DIB_RGB_COLORS);
  }
  const int scheme = theThemeManager.GetScheme(useScheme);
  int colour = selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
  // Comes after the selection test so that a disabled box is grey even on its selected item.
  if (!::IsWindowEnabled(m_hWnd)) colour = COLOR_GRAYTEXT;
  RECT text = *rect;
  text.left += side + kNameGap;
  DrawTextInColour(dc, preset.name, text, theThemeManager.GetDialogFont(), DT_SINGLELINE | DT_VCENTER,
                   theThemeManager.GetSysColor(colour, scheme));
}
