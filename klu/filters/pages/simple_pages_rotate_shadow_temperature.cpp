// SPDX-License-Identifier: GPL-3.0-or-later
// The rotation page with its angle presets, the soft shadow page whose slider ranges follow the
// image, and the colour temperature page with its grey-point picker and gradient tracks.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "klu/controls/ext_color_button.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/filters/pages/picking_buttons_page.h"
#include "klu/filters/pages/simple_page_groups.h"

namespace {

using enum PageControl;
using enum PageHandler;
using P = CSimpleFilterPage;

constexpr COLORREF kWhite = RGB(255, 255, 255);

// ---- Rotation ----

constexpr int kAngleSpin = 22090;
constexpr int kNegativeRadio = 22095, kPositiveRadio = 22096;
// DDX_Radio numbers buttons by their sequence in the dialog's group and not by id, so the values 0
// to 3 of preset stand for 22093, 22091, 22092 and 22094.
constexpr int kPresetFirst = 22093;  // 90 degrees; then 22091 180, 22092 270, 22094 any other
constexpr int kOtherPreset = 22094;

const PageParam kRotate[] = {
    {.key = L"Angle", .type = PageValue::Float, .control = Spin, .id = kAngleSpin, .minimum = -360, .maximum = 360,
     .step = 0.1f, .format = L"%3.1f\u00B0", .handler = Own},
    {.key = L"AutoCrop", .control = Check, .id = 22089},
    {.key = L"Color", .type = PageValue::Colour, .control = Colour, .id = 21148, .initial = kWhite},
};
const SimplePageTable kRotateTable{3151, kRotate};

// Angle is the stored value; direction and preset are merely views of it and have no rows in
// kRotate. An edited angle updates the radios through SyncRadios, and a clicked radio changes the
// angle first and then takes the same way.
class CRotateFilterPage : public CPickingButtonsPage {
 public:
  CRotateFilterPage() : CPickingButtonsPage(kRotateTable) {}

  // The radios are derived from Angle, so they can follow only after the base has loaded it.
  void LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) override {
    CPickingButtonsPage::LoadFromElement(queue, position, defaults, fit);
    SyncRadios();
  }

  int direction = 0;  // 0 negative angles, 1 zero and positive ones
  int preset = 0;     // 0 90 degrees, 1 180, 2 270, 3 any other angle

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    CPickingButtonsPage::DoDataExchange(pDX);
    DDX_Radio(pDX, kNegativeRadio, direction);
    DDX_Radio(pDX, kPresetFirst, preset);
  }

  void OnOwnCommand(UINT id, int code) override {
    if (id == kAngleSpin && code == EN_CHANGE) {
      SyncRadios();
      return CommitChange(0);
    }
    if (code != BN_CLICKED) return;
    switch (id) {
      case 22093:
        return SetPreset(90);
      case 22091:
        return SetPreset(180);
      case 22092:
        return SetPreset(270);
      // This choice names no angle of its own, so Angle stays as it is.
      case kOtherPreset:
        return CommitChange(0);
      case kNegativeRadio:
        return TurnTo(-1);
      case kPositiveRadio:
        return TurnTo(1);
      default:
        return;
    }
  }

 private:
  void SetPreset(float angle) {
    // Brings pending edits of the other controls into the fields, which the load two lines below
    // would otherwise overwrite with older values.
    UpdateData(TRUE);
    SetFloat(L"Angle", angle);
    // SyncRadios starts by reading the controls back, so the new angle has to be in the spin edit
    // by then; otherwise the old one would return.
    UpdateData(FALSE);
    SyncRadios();
    CommitChange(0);
  }

  // The angle changes its sign when it points the other way.
  void TurnTo(int sign) {
    UpdateData(TRUE);
    const float angle = Float(L"Angle");
    // For -90 and sign 1 the product is negative and the angle becomes 90. For 90 and sign 1 it is
    // positive and nothing turns; an angle of 0 gives 0 and stays too.
    if (angle * static_cast<float>(sign) < 0) {
      SetFloat(L"Angle", -angle);
      UpdateData(FALSE);
      SyncRadios();
    }
    CommitChange(0);
  }

  void SyncRadios() {
    // An element can be loaded while the page has no window; there are no radios to set then.
    if (m_hWnd == nullptr) return;
    UpdateData(TRUE);
    const float angle = Float(L"Angle");
    direction = angle < 0 ? 0 : 1;
    // The three presets are whole numbers that a float holds exactly, so plain comparison works.
    // 270 gives 2, while 90.1 and also -90 give 3.
    preset = angle == 90 ? 0 : angle == 180 ? 1 : angle == 270 ? 2 : 3;
    UpdateData(FALSE);
  }
};

// ---- Soft shadow ----

const PageParam kSoftShadow[] = {
    {.key = L"ShiftX", .control = Slider, .id = 21157, .minimum = -5000, .maximum = 5000, .initial = 20,
     .format = L"%4.0f", .flags = ESF_EDIT, .widens = true},
    {.key = L"ShiftY", .control = Slider, .id = 21158, .minimum = -5000, .maximum = 5000, .initial = 20,
     .format = L"%4.0f", .flags = ESF_EDIT, .widens = true},
    {.key = L"Blur", .control = Slider, .id = 21155, .minimum = 0, .maximum = 2500, .initial = 20, .format = L"%4.0f",
     .flags = ESF_EDIT, .widens = true},
    {.key = L"Transparency", .control = Slider, .id = 21159, .minimum = 0, .maximum = 100, .format = L"%4.0f",
     .flags = ESF_EDIT},
    {.key = L"ShadowColor", .type = PageValue::Colour, .control = Colour, .id = 21156, .initial = RGB(128, 128, 128)},
    {.key = L"BackgroundColor", .type = PageValue::Colour, .control = Colour, .id = 21154, .initial = kWhite},
};
const SimplePageTable kSoftShadowTable{3154, kSoftShadow};

// The slider ranges follow the image but have to hold the current values as well, because a value
// beyond its slider could not be shown. OnSourceImage and AdaptAfterLoad each keep that rule for
// their own moment.
class CSoftShadowFilterPage : public CPickingButtonsPage {
 public:
  CSoftShadowFilterPage() : CPickingButtonsPage(kSoftShadowTable) {}

  // The shifts reach at least across the image and the blur over half its longer side.
  void OnSourceImage(HIMAGE source, HIMAGE, HIMAGE, const wchar_t*) override {
    if (m_hWnd == nullptr) return;
    // The current settings take part in the limits below, so they are read from the controls
    // first.
    UpdateData(TRUE);
    const int w = KIMWidth(source), h = KIMHeight(source);
    // An image of 800 x 600 with small settings gives shifts of up to 800 and 600 either way and a
    // blur of up to 400. For one of 60 x 40 with ShiftX at -150 the limits are 150, 100 and 100.
    const int x = std::max({w, std::abs(Int(L"ShiftX")), 100});
    const int y = std::max({h, std::abs(Int(L"ShiftY")), 100});
    const int b = std::max({std::max(w, h) / 2, Int(L"Blur"), 100});
    SetRange(L"ShiftX", -x, x);
    SetRange(L"ShiftY", -y, y);
    SetRange(L"Blur", 0, b);
  }

 protected:
  // A stored value beyond its slider widens the slider.
  void AdaptAfterLoad(CFilterQueue*, int, int, int) override {
    for (const wchar_t* key : {L"ShiftX", L"ShiftY"}) {
      // The shift ranges are symmetric, so comparing the magnitude with the upper end covers both
      // signs: -900 on a slider ending at 800 widens it to -900 to 900.
      const int magnitude = std::abs(Int(key));
      if (CExtSliderCtrl* s = Slider(key); s != nullptr && magnitude > s->GetRangeMax()) SetRange(key, -magnitude, magnitude);
    }
    if (CExtSliderCtrl* s = Slider(L"Blur"); s != nullptr && Int(L"Blur") > s->GetRangeMax()) SetRange(L"Blur", 0, Int(L"Blur"));
  }

 private:
  void SetRange(const wchar_t* key, int low, int high) {
    if (CExtSliderCtrl* s = Slider(key)) s->SetRangeFloat(static_cast<float>(low), static_cast<float>(high), TRUE);
  }
};

// ---- Colour temperature ----

constexpr int kGreyButton = 21160;
constexpr int kWideBuddy = ESF_EDIT | ESF_WIDEEDIT;

// Dropper has no control. SaveToElement fills it from the state of the grey button, and
// ValidateAndApply turns it back into picking.
const PageParam kTemperature[] = {
    {.key = L"Temperature", .control = Slider, .id = 21164, .minimum = 2500, .maximum = 9300, .step = 100,
     .initial = 5600, .format = L"%4.0fK", .flags = kWideBuddy},
    {.key = L"Tint", .control = Slider, .id = 21165, .minimum = -100, .maximum = 100, .format = L"%4.0f",
     .flags = kWideBuddy},
    {.key = L"Grey", .type = PageValue::Colour, .control = Colour, .id = kGreyButton, .initial = kWhite},
    {.key = L"Mode", .control = Radio, .id = 21161, .minimum = 0, .maximum = 2, .handler = Own,
     .buttons = {21162, 21163}},
    {.key = L"Dropper", .minimum = 0, .maximum = 1},
};
// Mode 0 closes all three controls, mode 1 opens the grey button, and mode 2 opens the two
// sliders.
const PageRule kTemperatureRules[] = {
    {kGreyButton, [](const P& p) { return p.Int(L"Mode") == 1; }},
    {21164, [](const P& p) { return p.Int(L"Mode") == 2; }},
    {21165, [](const P& p) { return p.Int(L"Mode") == 2; }},
};
const SimplePageTable kTemperatureTable{3155, kTemperature, kTemperatureRules};

// Cold blue through white to warm yellow; green through white to magenta.
const ExtSliderStop kTemperatureStops[] = {
    {0, RGB(150, 229, 255)}, {48, kWhite}, {52, kWhite}, {100, RGB(255, 224, 0)}};
// The stops run from 0 to 100 along the track. On Tint's range of -100 to 100 the white stretch
// from 48 to 52 thus covers -4 to 4.
const ExtSliderStop kTintStops[] = {{0, RGB(150, 250, 150)}, {48, kWhite}, {52, kWhite}, {100, RGB(250, 100, 250)}};

class CTemperatureFilterPage : public CSimpleFilterPage {
 public:
  CTemperatureFilterPage() : CSimpleFilterPage(kTemperatureTable) {}

  // The base comes first because the sliders have to exist before they get a gradient. The count 4
  // must match the number of stops in both arrays.
  BOOL OnInitDialog() override {
    if (!CSimpleFilterPage::OnInitDialog()) return FALSE;
    if (CExtSliderCtrl* s = Slider(L"Temperature")) s->SetGradient(kTemperatureStops, 4);
    if (CExtSliderCtrl* s = Slider(L"Tint")) s->SetGradient(kTintStops, 4);
    SetPickAveraging(1);
    return TRUE;
  }

  // Whether picking was on is stored with the settings.
  void SaveToElement(CFilterQueue* queue, int position) override {
    CExtColorButton* grey = ColourButton(L"Grey");
    // Set before the base writes the rows, or the element would get an older state. A missing
    // button counts as not picking.
    SetInt(L"Dropper", grey != nullptr && grey->IsPicking() ? 1 : 0);
    CSimpleFilterPage::SaveToElement(queue, position);
  }

  // After a preset or the defaults, picking is as they had it.
  int ValidateAndApply(CFilterQueue*, int) override {
    // The grey point is used in mode 1 alone, so any other mode ends picking whatever Dropper
    // says.
    if (Int(L"Mode") != 1) {
      Pick(false);
    } else if (Int(L"Dropper") != 0) {
      Pick(true);
    }
    return 0;
  }

 protected:
  // Mode is the one row with the Own handler, so a click here means its radios and the id needs no
  // test. The fields are read first because both the rules and the Pick call depend on Mode.
  void OnOwnCommand(UINT, int code) override {
    if (code != BN_CLICKED) return;
    UpdateData(TRUE);
    UpdateControls();
    Pick(Int(L"Mode") == 1);
    CommitChange(0);
  }

 private:
  // The button's pressed look and the page's picking change together here; SaveToElement relies on
  // that when it asks the button whether picking is on.
  void Pick(bool on) {
    CExtColorButton* grey = ColourButton(L"Grey");
    if (grey == nullptr) return;
    if (on) {
      grey->SetPressed();
      BeginColorPick();
    } else {
      grey->ResetPressed();
      EndColorPick();
    }
  }
};

}  // namespace

// Null is returned for an id of another group and also when the allocation fails, so a caller
// cannot tell the two apart.
CFilterPage2* CreateRotateShadowTemperaturePage(UINT templateId) {
  if (templateId == 3151) return new (std::nothrow) CRotateFilterPage;
  if (templateId == 3154) return new (std::nothrow) CSoftShadowFilterPage;
  if (templateId == 3155) return new (std::nothrow) CTemperatureFilterPage;
  return nullptr;
}
