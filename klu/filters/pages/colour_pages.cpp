// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/pages/colour_pages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <span>

#include "klu/filters/filter_queue.h"
#include "klu/filters/pages/simple_page.h"
#include "platform/ui/bell.h"

namespace {

using enum PageControl;

constexpr UINT kColourTemplate = 3112;
constexpr int kUnusedCheck = 20900;
constexpr UINT kDegreeText = 30261;
constexpr UINT kPickBitmap = 4031, kDeleteBitmap = 4027;
constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0);
constexpr COLORREF kGrey96 = RGB(96, 96, 96), kGrey128 = RGB(128, 128, 128);

// ---- Colour ----

const PageParam kColour[] = {
    {.key = L"Gamma", .control = Slider, .id = 20904, .minimum = 25, .maximum = 200, .initial = 100,
     .format = L"%3.0f%%", .flags = ESF_EDIT},
    {.key = L"Red", .control = Slider, .id = 20908, .minimum = 50, .maximum = 150, .initial = 100,
     .format = L"%3.0f%%", .flags = ESF_EDIT},
    {.key = L"Green", .control = Slider, .id = 20905, .minimum = 50, .maximum = 150, .initial = 100,
     .format = L"%3.0f%%", .flags = ESF_EDIT},
    {.key = L"Blue", .control = Slider, .id = 20897, .minimum = 50, .maximum = 150, .initial = 100,
     .format = L"%3.0f%%", .flags = ESF_EDIT},
    {.key = L"Hue", .control = Slider, .id = 20906, .minimum = -180, .maximum = 180, .format = L"%3.0f\u00B0",
     .flags = ESF_EDIT},
    {.key = L"Lightness", .control = Slider, .id = 20907, .minimum = 0, .maximum = 200, .initial = 100,
     .format = L"%3.0f%%", .flags = ESF_EDIT},
    {.key = L"Saturation", .control = Slider, .id = 20909, .minimum = 0, .maximum = 200, .initial = 100,
     .format = L"%3.0f%%", .flags = ESF_EDIT},
    {.key = L"Brightness", .control = Slider, .id = 20898, .minimum = -100, .maximum = 100, .format = L"%3.0f",
     .flags = ESF_EDIT},
    {.key = L"Contrast", .control = Slider, .id = 20903, .minimum = -100, .maximum = 100, .format = L"%3.0f",
     .flags = ESF_EDIT},
    {.key = L"PreserveColors", .control = Check, .id = 20901},
    {.key = L"AutoContrast", .control = Check, .id = 20899},
    {.key = L"GammaMode", .control = Combo, .id = 20902},
};
const SimplePageTable kColourTable{kColourTemplate, kColour};

// What each slider does, painted along its channel (stops in percent of it).
const ExtSliderStop kGammaStops[] = {{0, kBlack}, {50, RGB(192, 192, 192)}, {100, kWhite}};
// The range of 50 to 150 puts the neutral value 100 at the middle of the channel, hence white at
// stop 50. Green and blue follow the same pattern.
const ExtSliderStop kRedStops[] = {{0, RGB(64, 255, 255)}, {50, kWhite}, {100, RGB(255, 64, 64)}};
const ExtSliderStop kGreenStops[] = {{0, RGB(255, 64, 255)}, {50, kWhite}, {100, RGB(64, 255, 64)}};
const ExtSliderStop kBlueStops[] = {{0, RGB(255, 255, 64)}, {50, kWhite}, {100, RGB(64, 64, 255)}};
// The corners of the hue circle lie a sixth of the channel apart, rounded to whole percents (100 /
// 6 gives 17). Red stands at both ends because -180 and 180 degrees are the same hue.
const ExtSliderStop kHueStops[] = {{0, kRed},    {17, RGB(255, 255, 0)}, {33, RGB(0, 255, 0)}, {50, RGB(0, 255, 255)},
                                   {67, RGB(0, 0, 255)}, {83, RGB(255, 0, 255)}, {100, kRed}};
const ExtSliderStop kBlackToWhite[] = {{0, kBlack}, {100, kWhite}};
const ExtSliderStop kGreyToRed[] = {{0, kGrey96}, {100, kRed}};
const ExtSliderStop kContrastUpper[] = {{0, kGrey128}, {100, kWhite}};
const ExtSliderStop kContrastLower[] = {{0, kGrey128}, {100, kBlack}};

// Paint passes one count, taken from stops, for both rows, so lower must point to at least as many
// entries.
struct Gradient {
  const wchar_t* key;
  std::span<const ExtSliderStop> stops;
  const ExtSliderStop* lower = nullptr;  // a second row of as many stops
};
// The keys must match rows of kColour. A key without a slider is skipped silently and leaves that
// slider unpainted.
const Gradient kGradients[] = {
    {L"Gamma", kGammaStops},           {L"Red", kRedStops},
    {L"Green", kGreenStops},           {L"Blue", kBlueStops},
    {L"Hue", kHueStops},               {L"Lightness", kBlackToWhite},
    {L"Saturation", kGreyToRed},       {L"Brightness", kBlackToWhite},
    {L"Contrast", kContrastUpper, kContrastLower},
};

void Paint(CExtSliderCtrl& slider, std::span<const ExtSliderStop> stops, const ExtSliderStop* lower = nullptr) {
  slider.SetGradient(stops.data(), static_cast<int>(stops.size()), lower);
}

// The parameter table drives this page; the class adds the painted channels and hides the spare
// check box.
class CColorFilterPage : public CSimpleFilterPage {
 public:
  CColorFilterPage() : CSimpleFilterPage(kColourTable) {}

  BOOL OnInitDialog() override {
    // The sliders have to exist before they can be painted, so the base class goes first.
    if (!CSimpleFilterPage::OnInitDialog()) return FALSE;
    for (const Gradient& g : kGradients)
      if (CExtSliderCtrl* slider = Slider(g.key)) Paint(*slider, g.stops, g.lower);
    // The template's third check box has no parameter.
    if (const HWND unused = ::GetDlgItem(m_hWnd, kUnusedCheck)) ::ShowWindow(unused, SW_HIDE);
    return TRUE;
  }
};

// ---- Colour shift ----

constexpr float kGamma = 2.2f;
constexpr float kSliderHue = 50;  // degrees either side of the colour on the hue slider

// Turns a factor into the slider's offset from neutral: 1.25 gives 25 and 0.7 gives -30. Rounding
// matters because 1.15 as a float lies just below its value, and truncation would give 14.
int RoundedPercent(float factor) { return static_cast<int>(std::lround((factor - 1) * 100)); }

// A colour of hue (sixths of the circle, any value), saturation and value on the linear scale,
// brought back to the display scale.
COLORREF DisplayColour(float hue, float saturation, float value) {
  // fmod keeps the sign of its argument, so a hue of -0.5 stays negative and needs the 6 added to
  // become 5.5.
  hue = std::fmod(hue, 6.0f);
  if (hue < 0) hue += 6;
  float r = 0, g = 0, b = 0;
  HSVToRGB(hue, saturation, value, &r, &g, &b);
  const auto channel = [](float linear) {
    // Negative input is cut to 0 before pow, which has no real result for a negative base with
    // this exponent. A linear 0.5 comes out as 186.
    const long v = std::lround(std::pow(std::max(linear, 0.0f), 1 / kGamma) * 255);
    return static_cast<BYTE>(std::clamp(v, 0L, 255L));
  };
  return RGB(channel(r), channel(g), channel(b));
}

}  // namespace

CColorShiftFilterPage::CColorShiftFilterPage() : CFilterPage2(kTemplate) {}

CColorShiftFilterPage::~CColorShiftFilterPage() = default;

// Replaces the template's placeholders with the real controls, then lets UpdateControls disable
// those that need a selected colour.
BOOL CColorShiftFilterPage::OnInitDialog() {
  if (!CFilterPage2::OnInitDialog()) return FALSE;
  if (list_.SubclassDlgItem(kList, this)) {
    SetupTipsAndHeader(list_);
    const struct {
      UINT text;
      int format, width;
    } columns[] = {{30171, LVCFMT_LEFT, 55}, {30172, LVCFMT_CENTER, 35}, {30174, LVCFMT_CENTER, 35},
                   {30173, LVCFMT_CENTER, 35}};
    for (int i = 0; i < 4; ++i) {
      CString caption;
      caption.LoadStringW(columns[i].text);
      list_.InsertColumn(i, caption, columns[i].format, columns[i].width);
    }
  }
  CString degree;
  degree.LoadStringW(kDegreeText);
  const CString hueFormat = CString(L"%3.0f") + degree;
  if (hueSlider_.CreateFromPlaceholder(kHue, this, -kSliderHue, kSliderHue, 1, 0, hueFormat, ESF_EDIT))
    Paint(hueSlider_, kHueStops);
  // The slider's -100 to 100 stands for saturation factors from 0 to 2, and the lightness slider's
  // -30 to 30 for value factors from 0.7 to 1.3.
  if (saturationSlider_.CreateFromPlaceholder(kSaturation, this, -100, 100, 1, 0, L"%3.0f", ESF_EDIT))
    Paint(saturationSlider_, kGreyToRed);
  if (lightnessSlider_.CreateFromPlaceholder(kLightness, this, -30, 30, 1, 0, L"%3.0f", ESF_EDIT))
    Paint(lightnessSlider_, kBlackToWhite);
  if (pick_.SubclassDlgItem(kPick, this)) pick_.SetBitmaps(kPickBitmap, RGB(0, 255, 0), FALSE, FALSE);
  if (delete_.SubclassDlgItem(kDelete, this)) delete_.SetBitmaps(kDeleteBitmap, RGB(192, 192, 192), FALSE, FALSE);
  UpdateControls();
  return TRUE;
}

// Moves values between the sliders and the page's three integers. The entries are not touched
// here; OnSliderChanged and LoadSelection carry the values to and from them.
void CColorShiftFilterPage::DoDataExchange(CDataExchange* pDX) {
  CFilterPage2::DoDataExchange(pDX);
  DDX_ExtSliderInt(pDX, hueSlider_, hue);
  DDX_ExtSliderInt(pDX, saturationSlider_, saturation);
  DDX_ExtSliderInt(pDX, lightnessSlider_, lightness);
}

// Gives the first selected row, or -1 without a selection or a list window. Callers use the row as
// an index into entries_, so list and vector must keep the same order and length.
int CColorShiftFilterPage::Selected() const {
  return list_.m_hWnd != nullptr ? list_.GetNextItem(-1, LVNI_SELECTED) : -1;
}

void CColorShiftFilterPage::AddEntry(const ColorShiftEntry& entry) {
  // Each entry is allocated on its own because its list row is given a raw pointer to it. Entries
  // held directly in the vector would move when it grows and leave those pointers dangling.
  entries_.push_back(std::make_unique<ColorShiftEntry>(entry));
  if (list_.m_hWnd == nullptr) return;
  CString text;
  // Red 255, green 128 and blue 0 read "#ff8000".
  text.Format(L"#%02x%02x%02x", entry.red, entry.green, entry.blue);
  AddColorItem(list_, text, entries_.back().get());
}

void CColorShiftFilterPage::RemoveAll() {
  // The rows go first, since they refer to the entries that clear() frees.
  if (list_.m_hWnd != nullptr) list_.DeleteAllItems();
  entries_.clear();
}

void CColorShiftFilterPage::Select(int index) {
  if (list_.m_hWnd == nullptr) return;
  // Index -1 addresses every row, so the old selection is removed before the new one is set. A
  // negative index passed to Select therefore just clears it.
  list_.SetItemState(-1, 0, LVIS_SELECTED);
  if (index < 0) return;
  SelectItem(list_, index);
  list_.EnsureVisible(index, FALSE);
}

// The sliders take the selected colour's shift; then the controls follow the selection.
void CColorShiftFilterPage::LoadSelection() {
  const int selected = Selected();
  // Without a valid selection the sliders keep their last positions, and UpdateControls disables
  // them.
  if (selected >= 0 && selected < EntryCount()) {
    const ColorShiftEntry& e = Entry(selected);
    hue = static_cast<int>(std::lround(e.hueShift));
    saturation = RoundedPercent(e.saturationFactor);
    lightness = RoundedPercent(e.valueFactor);
    UpdateData(FALSE);
  }
  UpdateControls();
}

void CColorShiftFilterPage::UpdateControls() {
  if (m_hWnd == nullptr) return;
  const int selected = Selected();
  const BOOL any = selected >= 0 && selected < EntryCount();
  if (any) PaintSelectedGradients(Entry(selected));
  for (const int id : {kHue, kSaturation, kLightness, kDelete})
    if (const HWND control = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(control, any);
}

// Shows the effect of the sliders on the chosen colour itself: the middle of the hue and
// saturation channels stands for no shift. The sums are done on linear values, which DisplayColour
// turns back for the screen.
void CColorShiftFilterPage::PaintSelectedGradients(const ColorShiftEntry& e) {
  // The clamp keeps components read from stored data within 0 to 255, so pow never sees a negative
  // base. 128 becomes about 0.22.
  const auto linear = [](int32_t v) { return std::pow(std::clamp(v, 0, 255) / 255.0f, kGamma); };
  float h = 0, s = 0, v = 0;
  RGBToHSV(linear(e.red), linear(e.green), linear(e.blue), &h, &s, &v);
  // The hue is counted in sixths of the circle, so 50 degrees are 50 / 60 = 0.83 of one.
  const float sixths = kSliderHue / 60;
  const ExtSliderStop hueStops[] = {{0, DisplayColour(h - sixths, 1, 1)},
                                    {50, DisplayColour(h, 1, 1)},
                                    {100, DisplayColour(h + sixths, 1, 1)}};
  Paint(hueSlider_, hueStops);
  hueSlider_.SetRangeFloat(-kSliderHue, kSliderHue, TRUE);
  // From left to right: a grey of the same value, the colour unchanged, and its hue at full
  // saturation and full value.
  const ExtSliderStop saturationStops[] = {
      {0, DisplayColour(h, 0, v)}, {50, DisplayColour(h, s, v)}, {100, DisplayColour(h, 1, 1)}};
  Paint(saturationSlider_, saturationStops);
  saturationSlider_.SetRangeFloat(-100, 100, TRUE);
}

// Commands reach here only when the data exchange did not cause them.
BOOL CColorShiftFilterPage::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  // With a non-null info the framework merely asks who would handle the command, so no action may
  // run on that path.
  if (info != nullptr) return CFilterPage2::OnCmdMsg(id, code, extra, info);
  const int control = static_cast<int>(id);
  if (code == EN_CHANGE && (control == kHue || control == kSaturation || control == kLightness)) {
    OnSliderChanged();
    return TRUE;
  }
  if (code == BN_CLICKED && control == kDelete) {
    OnDelete();
    return TRUE;
  }
  if (code == BN_CLICKED && control == kPick) {
    OnPickToggle();
    return TRUE;
  }
  return CFilterPage2::OnCmdMsg(id, code, extra, info);
}

BOOL CColorShiftFilterPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header != nullptr && header->idFrom == static_cast<UINT_PTR>(kList) && header->code == LVN_ITEMCHANGED) {
    // List items also report changes of text or image; just state changes, which include the
    // selection, matter here. Moving the selection reports both the row that loses it and the one
    // that gains it, so the handler can run more than once per click.
    if ((reinterpret_cast<const NMLISTVIEW*>(lParam)->uChanged & LVIF_STATE) != 0) OnSelectionChanged();
    *pResult = 0;
    return TRUE;
  }
  return CFilterPage2::OnNotify(wParam, lParam, pResult);
}

LRESULT CColorShiftFilterPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A window gets WM_DESTROY while its child windows still exist, so the rows can be deleted
  // before the entries they point to.
  if (message == WM_DESTROY) RemoveAll();
  return CFilterPage2::WindowProc(message, wParam, lParam);
}

void CColorShiftFilterPage::OnSliderChanged() {
  const int selected = Selected();
  // Slider changes without a selected colour have no entry to go to and are dropped.
  if (selected < 0 || selected >= EntryCount()) return;
  UpdateData(TRUE);
  ColorShiftEntry& e = *entries_[static_cast<size_t>(selected)];
  e.hueShift = static_cast<float>(hue);
  // The inverse of RoundedPercent: 25 is stored as 1.25 and -30 as 0.7. The hue shift stays in
  // degrees.
  e.saturationFactor = static_cast<float>(saturation) / 100 + 1;
  e.valueFactor = static_cast<float>(lightness) / 100 + 1;
  list_.Invalidate();
  CommitChange(0);
}

void CColorShiftFilterPage::OnSelectionChanged() {
  UpdateData(TRUE);
  LoadSelection();
}

void CColorShiftFilterPage::OnDelete() {
  UpdateData(TRUE);
  const int selected = Selected();
  if (selected >= 0 && selected < EntryCount()) {
    // Row and entry are removed at the same index to keep both in step, the row first because it
    // points to the entry.
    list_.DeleteItem(selected);
    entries_.erase(entries_.begin() + selected);
    // The row above takes over the selection: deleting row 2 selects row 1, and deleting row 0
    // selects the new row 0.
    if (EntryCount() > 0) Select(std::max(selected - 1, 0));
  }
  LoadSelection();
  list_.Invalidate();
  CommitChange(0);
}

// The button's check mark is the state of the pick: a click while it is set ends picking.
// OnPickedColor does not clear it.
void CColorShiftFilterPage::OnPickToggle() {
  if (pick_.GetCheck() != 0) {
    pick_.SetCheck(0);
    EndColorPick();
    return;
  }
  pick_.SetCheck(1);
  BeginColorPick();
}

void CColorShiftFilterPage::OnPickedColor(COLORREF colour) {
  // A full list ignores the pick altogether, even for a colour it already holds.
  if (EntryCount() >= kMaxEntries) return;
  const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  int nearest = -1, best = 0;
  for (int i = 0; i < EntryCount(); ++i) {
    const ColorShiftEntry& e = Entry(i);
    // This is a squared distance, so kSameColour is on that scale too: (100, 100, 100) and (103,
    // 104, 100) are 9 + 16 = 25 apart.
    const int d = (e.red - r) * (e.red - r) + (e.green - g) * (e.green - g) + (e.blue - b) * (e.blue - b);
    if (nearest < 0 || d < best) nearest = i, best = d;
  }
  // A colour close enough to an existing one selects that entry with a beep instead of adding a
  // near duplicate. The list is unchanged, so nothing is committed.
  if (nearest >= 0 && best < kSameColour) {
    Beep(5000, 100);
    Select(nearest);
    LoadSelection();
    return;
  }
  // A new colour starts neutral: no hue shift and factors of 1, which the sliders show as 0.
  AddEntry(ColorShiftEntry{r, g, b, {0, 0, 0}, 0, 1, 1});
  Select(EntryCount() - 1);
  LoadSelection();
  list_.Invalidate();
  CommitChange(0);
}

// The entries lie in separate allocations, so they are gathered into one contiguous block first.
// It holds the raw bytes of ColorShiftEntry, which makes the layout of that struct part of the
// stored format. An empty list is stored as a null pointer with length 0.
void CColorShiftFilterPage::SaveToElement(CFilterQueue* queue, int position) {
  UpdateData(TRUE);
  std::vector<ColorShiftEntry> block;
  block.reserve(entries_.size());
  for (const auto& e : entries_) block.push_back(*e);
  queue->SetBinaryParam(position, L"Data", block.empty() ? nullptr : block.data(),
                        static_cast<int>(block.size() * sizeof(ColorShiftEntry)));
}

void CColorShiftFilterPage::LoadFromElement(CFilterQueue* queue, int position, int defaults, int) {
  RemoveAll();
  void* data = nullptr;
  int length = 0;
  queue->GetBinaryParam(position, L"Data", &data, &length, defaults);
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Takes whole records only: a block of two and a half gives two entries and the rest is ignored.
  // Null data leaves the list empty.
  for (int at = 0; bytes != nullptr && length - at >= static_cast<int>(sizeof(ColorShiftEntry));
       at += static_cast<int>(sizeof(ColorShiftEntry))) {
    ColorShiftEntry entry;
    // Copying the bytes out avoids relying on the alignment of the stored block.
    std::memcpy(&entry, bytes + at, sizeof entry);
    AddEntry(entry);
  }
  UpdateData(FALSE);
  if (EntryCount() > 0) Select(0);
  LoadSelection();
  if (list_.m_hWnd != nullptr) list_.Invalidate();
  CommitChange(0);
}

// Null can mean an unknown template or a failed allocation; the caller cannot tell which.
CFilterPage2* CreateColourFilterPage(UINT templateId) {
  if (templateId == kColourTemplate) return new (std::nothrow) CColorFilterPage;
  if (templateId == CColorShiftFilterPage::kTemplate) return new (std::nothrow) CColorShiftFilterPage;
  return nullptr;
}
