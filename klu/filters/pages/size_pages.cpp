// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/pages/size_pages.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "kba/kim_prepare.h"
#include "kba/registry.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/filters/filter_helpers.h"
#include "klu/filters/filter_queue.h"

namespace {

using enum PageControl;
using enum PageHandler;
using P = CSizeFilterPage;

// The upper limit of the pixel sides on both pages, and on the second page also of the print sides
// and the resolution.
constexpr float kLargestSide = 65535;

// The rows in the order the element is written.
const PageParam kSize[] = {
    {.key = L"PSRadio", .control = Radio, .id = P::kBoxRadio, .minimum = 0, .maximum = 2, .handler = Own,
     .buttons = {P::kCropRadio, P::kPercentRadio}},
    {.key = L"PSPercent", .control = Spin, .id = P::kPercent, .minimum = 1, .maximum = 1000, .initial = 100,
     .format = L"%4.0f %%", .handler = Own},
    {.key = L"PSNoCropWidth", .control = Spin, .id = P::kBoxWidth, .minimum = 1, .maximum = kLargestSide,
     .initial = 1024, .format = L"%4.0f", .handler = Own},
    {.key = L"PSNoCropHeight", .control = Spin, .id = P::kBoxHeight, .minimum = 1, .maximum = kLargestSide,
     .initial = 768, .format = L"%4.0f", .handler = Own},
    {.key = L"PSCropWidth", .control = Spin, .id = P::kCropWidth, .minimum = 1, .maximum = kLargestSide,
     .initial = 1024, .format = L"%4.0f", .handler = Own},
    {.key = L"PSCropHeight", .control = Spin, .id = P::kCropHeight, .minimum = 1, .maximum = kLargestSide,
     .initial = 768, .format = L"%4.0f", .handler = Own},
    {.key = L"PSBgColor", .type = PageValue::Colour, .control = Colour, .id = P::kBackground,
     .initial = RGB(255, 255, 255)},
    {.key = L"PSIResizeMode", .control = Combo, .id = P::kResizeRule, .minimum = 0, .maximum = 2, .handler = Own},
    {.key = L"PSICropSizeMode", .control = Combo, .id = P::kCropRule, .minimum = 0, .maximum = 2, .handler = Own},
    {.key = L"PSIQuality", .control = Combo, .id = P::kQuality, .minimum = 0, .maximum = 7, .initial = 7,
     .handler = Own},
    {.key = L"PSICropMode", .control = Combo, .id = P::kCropPosition, .minimum = 0, .maximum = 4, .handler = Own},
    {.key = L"PSBNoCropWidth", .control = Check, .id = P::kUseWidth, .initial = 1, .handler = Own},
    {.key = L"PSBNoCropHeight", .control = Check, .id = P::kUseHeight, .initial = 1, .handler = Own},
    {.key = L"PSDropData", .control = Check, .id = P::kDropData, .handler = Own},
};

// 0 is the box, 1 the crop and 2 the percentage, in the order of the buttons in the PSRadio row.
int Mode(const CSimpleFilterPage& p) { return p.Int(L"PSRadio"); }
bool BoxMode(const CSimpleFilterPage& p) { return Mode(p) == 0; }
bool CropMode(const CSimpleFilterPage& p) { return Mode(p) == 1; }
bool PercentMode(const CSimpleFilterPage& p) { return Mode(p) == 2; }
// The box's own controls follow its checks only while the box choice itself can be made.
bool BoxOpen(const CSimpleFilterPage& p) {
  // The window is asked as well as the field: a disabled or missing radio keeps the box's fields
  // closed even when PSRadio is 0.
  const HWND first = ::GetDlgItem(p.m_hWnd, P::kBoxRadio);
  return BoxMode(p) && first != nullptr && ::IsWindowEnabled(first);
}
bool BothSides(const CSimpleFilterPage& p) { return p.Int(L"PSBNoCropWidth") != 0 && p.Int(L"PSBNoCropHeight") != 0; }
// With both sides checked and resize mode 1 the image is filled out to the box. This is the case
// that opens the background colour, and ShownResult then reports the box itself.
bool FillsOut(const CSimpleFilterPage& p) { return BothSides(p) && p.Int(L"PSIResizeMode") == 1; }

// For example, in box mode with just the width checked, the width field is open while the height
// field, the resize rule and the background stay closed.
const PageRule kSizeRules[] = {
    {P::kUseWidth, BoxMode},
    {P::kUseHeight, BoxMode},
    {P::kCropRule, CropMode},
    {P::kCropWidth, CropMode},
    {P::kCropHeight, CropMode},
    {P::kCropPosition, CropMode},
    {P::kPercent, PercentMode},
    {P::kBoxWidth, [](const CSimpleFilterPage& p) { return BoxOpen(p) && p.Int(L"PSBNoCropWidth") != 0; }},
    {P::kBoxHeight, [](const CSimpleFilterPage& p) { return BoxOpen(p) && p.Int(L"PSBNoCropHeight") != 0; }},
    {P::kResizeRule, [](const CSimpleFilterPage& p) { return BoxOpen(p) && BothSides(p); }},
    {P::kBackground, [](const CSimpleFilterPage& p) { return BoxOpen(p) && FillsOut(p); }},
    // Images handed over in memory keep their data: the switch stays off after any enabling.
    {P::kDropData, [](const CSimpleFilterPage& p) { return p.inMemoryImages == 0; }},
};

const SimplePageTable kSizeTable{P::kTemplate, kSize, kSizeRules};

// The requested pair and the size rule's code of the page's choice.
struct Request {
  // The pair is in pixels except under code 7, where both members hold the percentage.
  int width, height, code;
};

// Turns the radios, checks and combos into one pair and one code, so that ShownResult can treat
// the three modes alike.
Request RequestOf(const CSimpleFilterPage& p) {
  switch (Mode(p)) {
    case 1: {
      const int rule = p.Int(L"PSICropSizeMode");
      // Crop rules 0, 1 and 2 become codes 8, 9 and 10.
      return {p.Int(L"PSCropWidth"), p.Int(L"PSCropHeight"), rule == 1 ? 9 : rule == 2 ? 10 : 8};
    }
    case 2:
      return {p.Int(L"PSPercent"), p.Int(L"PSPercent"), 7};
    default: {
      const bool w = p.Int(L"PSBNoCropWidth") != 0, h = p.Int(L"PSBNoCropHeight") != 0;
      // Both checks give 4 for resize mode 2 and 1 for modes 0 and 1; the height alone gives 3,
      // the width alone 2, and neither gives 0. Modes 0 and 1 share a code, so ShownResult has to
      // look at the mode again.
      const int code = w && h ? (p.Int(L"PSIResizeMode") == 2 ? 4 : 1) : h ? 3 : w ? 2 : 0;
      return {p.Int(L"PSNoCropWidth"), p.Int(L"PSNoCropHeight"), code};
    }
  }
}

}  // namespace

CSizeFilterPage::CSizeFilterPage() : CSimpleFilterPage(kSizeTable) {}

CFilterPage2* CreateSizeFilterPage() { return new (std::nothrow) CSizeFilterPage; }

BOOL CSizeFilterPage::OnInitDialog() {
  // Filling the new controls can send change notifications. While busy_ is set, OnOwnCommand drops
  // them instead of committing them as edits by the user.
  busy_ = TRUE;
  const BOOL made = CSimpleFilterPage::OnInitDialog();
  if (made && inMemoryImages != 0) {
    // The base has already set up the page, so the field and the box are both cleared, and the box
    // is disabled on top.
    SetInt(L"PSDropData", 0);
    ::CheckDlgButton(m_hWnd, kDropData, BST_UNCHECKED);
    ::EnableWindow(::GetDlgItem(m_hWnd, kDropData), FALSE);
  }
  busy_ = FALSE;
  return made;
}

// Without an image both sides are 0, which the rest of the page reads as an unknown size.
void CSizeFilterPage::OnSourceImage(HIMAGE source, HIMAGE, HIMAGE, const wchar_t*) {
  imageWidth_ = source != 0 ? KIMWidth(source) : 0;
  imageHeight_ = source != 0 ? KIMHeight(source) : 0;
  ShowResult();
}

// The queue's context supplies the image size, so the result can be worked out before an image has
// been handed over.
void CSizeFilterPage::LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) {
  queue->GetContextInt(L"ImageWidth", &imageWidth_);
  queue->GetContextInt(L"ImageHeight", &imageHeight_);
  CSimpleFilterPage::LoadFromElement(queue, position, defaults, fit);
  ShowResult();
}

// Clearing the switch in OnInitDialog is not enough, because each load fills the field again.
void CSizeFilterPage::AdaptAfterLoad(CFilterQueue*, int, int, int) {
  // Images handed over in memory never drop their data, whatever the element held.
  if (inMemoryImages != 0) SetInt(L"PSDropData", 0);
}

// Works from the controls as they stand, so it reads them into the fields first. While the page is
// being built or has no window the answer is 0 x 0.
SIZE CSizeFilterPage::ShownResult() {
  if (busy_ || m_hWnd == nullptr) return {0, 0};
  UpdateData(TRUE);
  const Request request = RequestOf(*this);
  int width = request.width, height = request.height;
  if (request.code == 0) {
    // Neither side of the box applies: the element copies the image.
    if (imageWidth_ > 0 && imageHeight_ > 0) width = imageWidth_, height = imageHeight_;
  } else {
    // The requested pair goes in through the pointers and the resulting size comes back in the
    // same variables.
    ComputeTargetSize(imageWidth_, imageHeight_, &width, &height, request.code);
  }
  // Filled out to the box, the result is the box itself.
  if (request.code == 1 && Int(L"PSIResizeMode") == 1) width = request.width, height = request.height;
  return {width, height};
}

void CSizeFilterPage::ShowResult() {
  // ShownResult has the same test, but it would answer 0 x 0; leaving here keeps that out of the
  // text field.
  if (busy_ || m_hWnd == nullptr) return;
  const SIZE size = ShownResult();
  const std::wstring text = std::to_wstring(size.cx) + L" x " + std::to_wstring(size.cy);
  ::SetDlgItemTextW(m_hWnd, kResult, text.c_str());
}

void CSizeFilterPage::OnOwnCommand(UINT id, int code) {
  if (busy_) return;
  // These are the controls whose values the rules in kSizeRules read, so they need UpdateControls
  // as well as a new result.
  const bool enabling = (code == BN_CLICKED && (id == kBoxRadio || id == kCropRadio || id == kPercentRadio ||
                                                id == kUseWidth || id == kUseHeight)) ||
                        (code == CBN_SELCHANGE && id == kResizeRule);
  // An edit counts only if its control belongs to a row of the table; RowOfControl gives a
  // negative number for the others.
  const bool change = enabling || (code == EN_CHANGE && RowOfControl(id) >= 0) ||
                      (code == BN_CLICKED && id == kDropData) ||
                      (code == CBN_SELCHANGE && (id == kCropPosition || id == kCropRule || id == kQuality));
  if (!change) return;
  if (enabling) UpdateControls();
  ShowResult();
  // UpdateData returns FALSE when the input fails validation, and nothing is committed then.
  if (UpdateData(TRUE)) CommitChange(0);
}

// ---- The Size2 page ----

namespace {

using P2 = CSize2FilterPage;

constexpr float kInch = 25.4f, kCentimetre = 10, kInchPerCentimetre = 2.54f;
// 72 per inch divided by 2.54 is about 28.346 per centimetre, so both constants describe the same
// density.
constexpr float kDefaultResolution = 72, kDefaultResolutionPerCentimetre = 28.346457f;
constexpr wchar_t kPrintUnits[] = L"PrnUnits", kResolutionUnits[] = L"ResUnits";

// The rows in the order the element is written.
const PageParam kSize2[] = {
    {.key = L"KeepProportions", .control = Check, .id = P2::kKeepProportions, .initial = 1, .handler = Own},
    {.key = L"Width", .control = Spin, .id = P2::kWidth, .minimum = 1, .maximum = kLargestSide, .format = L"%4.0f",
     .handler = Own},
    {.key = L"Height", .control = Spin, .id = P2::kHeight, .minimum = 1, .maximum = kLargestSide, .format = L"%4.0f",
     .handler = Own},
    {.key = L"ScrUnit", .control = Combo, .id = P2::kSizeUnit, .minimum = 0, .maximum = 1, .handler = Own},
    {.key = L"Resample", .control = Check, .id = P2::kResample, .initial = 1, .handler = Own},
    {.key = L"Sharpen", .control = Slider, .id = P2::kSharpen, .minimum = 0, .maximum = 200, .format = L"%3.0f%%",
     .flags = 1, .handler = Own},
    {.key = L"LSharpen", .control = Check, .id = P2::kLumaSharpen, .initial = 1, .handler = Own},
    {.key = L"ResUnit", .control = Combo, .id = P2::kResolutionUnit, .minimum = 0, .maximum = 3, .handler = Own},
    {.key = L"Resolution", .type = PageValue::Float, .control = Spin, .id = P2::kResolution, .minimum = 1,
     .maximum = kLargestSide, .format = L"%4.3f", .handler = Own},
    {.key = L"DropData", .control = Check, .id = P2::kDropData, .handler = Own},
    {.key = L"Quality", .control = Combo, .id = P2::kQuality, .minimum = 0, .maximum = 7, .initial = 7,
     .handler = Own},
};

bool Resampling(const CSimpleFilterPage& p) { return p.Int(L"Resample") != 0; }

// Without resampling the pixels are fixed, so the fields that would change them are closed.
// Resolution has no rule here because it still sets the print size.
const PageRule kSize2Rules[] = {
    {P2::kQuality, Resampling},      {P2::kKeepProportions, Resampling}, {P2::kSizeUnit, Resampling},
    {P2::kWidth, Resampling},        {P2::kHeight, Resampling},          {P2::kSharpen, Resampling},
    {P2::kLumaSharpen, Resampling},
    {P2::kDropData, [](const CSimpleFilterPage& p) { return Resampling(p) && p.inMemoryImages == 0; }},
};

const SimplePageTable kSize2Table{P2::kTemplate, kSize2, kSize2Rules};

// The cast cuts towards zero. Callers add 0.5 first, which rounds values from 0 up to the nearest
// whole number: 2.6 becomes 3.1 and then 3.
int Truncated(double value) { return static_cast<int>(value); }

// A percentage of an image side and back; 100 for an unknown side.
int PercentOf(int pixels, int side) { return side == 0 ? 100 : Truncated(static_cast<double>(pixels) / side * 100 + 0.5); }
// 50 percent of 801 is 400.5 and becomes 401. Whole percentages lose detail on the way: 1004 of
// 1000 pixels is 100 percent, which turns back into 1000.
int PixelsOfPercent(int percent, int side) { return Truncated(percent / 100.0 * side + 0.5); }

// Whether the keyboard focus is in the spin edit over that placeholder.
bool HasFocus(HWND page, int id) {
  // The focus lies in the inner edit window, so it is the parent of that window that is compared
  // with the control.
  const HWND focus = ::GetFocus();
  return focus != nullptr && ::GetParent(focus) == ::GetDlgItem(page, id);
}

}  // namespace

// The print unit has no row in kSize2, so the registry is what carries it from one page object to
// the next. ResUnit does have a row, so loading an element can replace the value read here.
CSize2FilterPage::CSize2FilterPage() : CSimpleFilterPage(kSize2Table) {
  printUnit_ = KbaLoadRegIntW(GetKey().GetString(), kPrintUnits, 0, 0, 3, 0);
  SetInt(L"ResUnit", KbaLoadRegIntW(GetKey().GetString(), kResolutionUnits, 0, 0, 3, 0));
}

// Both units are written whenever the page is destroyed, whether or not a change was committed.
CSize2FilterPage::~CSize2FilterPage() {
  KbaSaveRegIntW(GetKey().GetString(), kPrintUnits, printUnit_, 0);
  KbaSaveRegIntW(GetKey().GetString(), kResolutionUnits, Int(L"ResUnit"), 0);
}

CFilterPage2* CreateSize2FilterPage() { return new (std::nothrow) CSize2FilterPage; }

BOOL CSize2FilterPage::OnInitDialog() {
  busy_ = TRUE;
  // Only when both conditions hold do the pixel fields follow the loaded image and its
  // proportions; otherwise they keep what the user or the element gave.
  follow_ = singleMode != 0 && singleFile != 0;
  const BOOL made = CSimpleFilterPage::OnInitDialog();
  if (made) {
    // The print sides are not parameters of the element, so no row creates their edits and the
    // page does it here.
    for (auto [edit, id] : {std::pair{&printWidthEdit_, kPrintWidth}, std::pair{&printHeightEdit_, kPrintHeight}}) {
      *edit = std::make_unique<CExtSpinEdit>();
      // An edit that cannot be made is set back to null, and DoDataExchange then passes over it
      // while the rest of the page works on.
      if (!(*edit)->CreateFromPlaceholder(id, this, 0.001f, kLargestSide, 1, L"%4.3f", 0, FALSE)) edit->reset();
    }
    // The new edits did not exist during the base's initialisation, so they get their values now.
    UpdateData(FALSE);
  }
  busy_ = FALSE;
  return made;
}

void CSize2FilterPage::DoDataExchange(CDataExchange* pDX) {
  CSimpleFilterPage::DoDataExchange(pDX);
  if (printWidthEdit_ != nullptr) DDX_ExtSpinEditFloat(pDX, *printWidthEdit_, printWidth_);
  if (printHeightEdit_ != nullptr) DDX_ExtSpinEditFloat(pDX, *printHeightEdit_, printHeight_);
  if (::GetDlgItem(m_hWnd, kPrintUnit) != nullptr) DDX_CBIndex(pDX, kPrintUnit, printUnit_);
}

// The resolution is per centimetre for unit 1 and per inch otherwise. 72 per inch and 28.346 per
// centimetre both give about 2.83 pixels per millimetre.
float CSize2FilterPage::PixelsPerMillimetre() const {
  const float resolution = Float(L"Resolution");
  return Int(L"ResUnit") == 1 ? resolution / kCentimetre : resolution / kInch;
}

float CSize2FilterPage::MillimetresPerUnit() const { return printUnit_ != 0 ? kInch : kCentimetre; }

// With 72 pixels per inch, 720 pixels are 254 millimetres, shown as 25.4 centimetres or 10 inches.
// A resolution of 0 gives 0 instead of a division by zero.
float CSize2FilterPage::PrintOf(int pixels) const {
  const float perMillimetre = PixelsPerMillimetre();
  return perMillimetre == 0 ? 0 : pixels / perMillimetre / MillimetresPerUnit();
}

// The way back from PrintOf: 10 inches at 72 pixels per inch give 720 pixels.
int CSize2FilterPage::PixelsOf(float print) const {
  return Truncated(static_cast<double>(MillimetresPerUnit()) * print * PixelsPerMillimetre() + 0.5);
}

// In percent mode the field holds a share of the image, so 50 with an image 3000 wide means 1500
// pixels.
int CSize2FilterPage::PixelWidth() const {
  return Percent() ? PixelsOfPercent(Int(L"Width"), imageWidth_) : Int(L"Width");
}

int CSize2FilterPage::PixelHeight() const {
  return Percent() ? PixelsOfPercent(Int(L"Height"), imageHeight_) : Int(L"Height");
}

// The print sides are derived from the pixel fields and the resolution, so this has to run after a
// change to either of them.
void CSize2FilterPage::PrintFollowsPixels() {
  printWidth_ = PrintOf(PixelWidth());
  printHeight_ = PrintOf(PixelHeight());
}

// A value of 1 or less counts as unknown and becomes 72. The image's value is per inch, so for the
// other unit 300 turns into about 118.1.
float CSize2FilterPage::ImageResolutionInUnit() const {
  const float resolution = imageResolution_ <= 1 ? kDefaultResolution : imageResolution_;
  return Int(L"ResUnit") != 0 ? resolution / kInchPerCentimetre : resolution;
}

void CSize2FilterPage::OnSourceImage(HIMAGE source, HIMAGE, HIMAGE, const wchar_t*) {
  imageWidth_ = imageHeight_ = 0;
  imageResolution_ = 0;
  if (source == 0) return;
  imageWidth_ = KIMWidth(source);
  imageHeight_ = KIMHeight(source);
  double x = 0, y = 0;
  KimGetImageResolution(source, x, y);
  imageResolution_ = x <= 1 ? kDefaultResolution : static_cast<float>(x);
  if (m_hWnd == nullptr) return;
  // The size stays as entered; only the result for the new image is worked out again.
  if (!follow_) return Refresh();
  UpdateData(TRUE);
  if (Percent()) {
    SetInt(L"Width", 100), SetInt(L"Height", 100);
  } else {
    SetInt(L"ScrUnit", 0);
    SetInt(L"Width", imageWidth_), SetInt(L"Height", imageHeight_);
  }
  // Set before the print sides are derived, since they are computed from this resolution.
  SetFloat(L"Resolution", ImageResolutionInUnit());
  PrintFollowsPixels();
  // Loading the controls can raise change notifications, which would come back through
  // OnOwnCommand as edits. The flag is cleared again before Refresh, which does nothing while it
  // is set.
  busy_ = TRUE;
  UpdateData(FALSE);
  busy_ = FALSE;
  Refresh();
}

// The image's sides and resolution are fetched ahead of the base's load because AdaptAfterLoad
// builds default sizes from them.
void CSize2FilterPage::LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) {
  queue->GetContextInt(L"ImageWidth", &imageWidth_);
  queue->GetContextInt(L"ImageHeight", &imageHeight_);
  queue->GetContextFloat(L"ImageResolution", &imageResolution_);
  busy_ = TRUE;
  CSimpleFilterPage::LoadFromElement(queue, position, defaults, fit);
  busy_ = FALSE;
  Refresh();
}

void CSize2FilterPage::AdaptAfterLoad(CFilterQueue* queue, int position, int defaults, int fit) {
  // Only 1 means per centimetre (and inches for the print unit, any value but 0).
  if (Int(L"ResUnit") != 1) SetInt(L"ResUnit", 0);
  // Reduced to 0 or 1 because PrintUnitChanged compares the unit with 1 when it picks the factor.
  printUnit_ = printUnit_ != 0 ? 1 : 0;
  // For defaults or a fit the size comes from the image itself, provided it is known; otherwise
  // the loaded values stay.
  if ((defaults != 0 || fit != 0) && imageWidth_ > 0 && imageHeight_ > 0) {
    SetInt(L"Width", Percent() ? 100 : imageWidth_);
    SetInt(L"Height", Percent() ? 100 : imageHeight_);
    // The element gets the same size as the page, so the two agree before the user has changed
    // anything.
    queue->SetIntParam(position, L"Width", Int(L"Width"));
    queue->SetIntParam(position, L"Height", Int(L"Height"));
    SetFloat(L"Resolution", ImageResolutionInUnit());
  } else {
    // A stored 0 (which the spin edit's range would have raised to 1) stands for the default.
    float stored = 0;
    queue->GetFloatParam(position, L"Resolution", &stored, defaults);
    if (stored == 0) SetFloat(L"Resolution", Int(L"ResUnit") != 0 ? kDefaultResolutionPerCentimetre : kDefaultResolution);
  }
  // The element holds no print sides, so they are worked out from whatever the branches above
  // settled on.
  PrintFollowsPixels();
}

// Recomputes the result text and, where the sides are linked, brings the fields in line with it.
// It reads the controls first, so values set only in the fields have to be loaded into them before
// the call.
void CSize2FilterPage::Refresh() {
  if (busy_ || m_hWnd == nullptr) return;
  UpdateData(TRUE);
  // Percentages use 7, as on the first page; pixels use 1 with kept proportions and 4 with free
  // sides.
  const int code = Percent() ? 7 : Keeps() ? 1 : 4;
  int width = Int(L"Width"), height = Int(L"Height");
  if (!Resamples()) {
    // Without resampling the result is the image's own size, whatever the closed fields still
    // hold.
    width = imageWidth_, height = imageHeight_;
  } else {
    ComputeTargetSize(imageWidth_, imageHeight_, &width, &height, code);
    // The fields are rewritten in two cases only: linked percentages, which have to be equal, and
    // linked pixels of a followed image. Otherwise the entered pair stays and only the text shows
    // the result.
    const bool equalPercent = Keeps() && Percent();
    const bool followPixels = Keeps() && !Percent() && follow_;
    if (equalPercent || followPixels) {
      // A field the user is typing in keeps what is typed.
      const int typedWidth = Int(L"Width"), typedHeight = Int(L"Height");
      const float typedPrintWidth = printWidth_, typedPrintHeight = printHeight_;
      // Linked percentages of 50 and 80 both become 50.
      const int smaller = std::min(Int(L"Width"), Int(L"Height"));
      SetInt(L"Width", equalPercent ? smaller : width);
      SetInt(L"Height", equalPercent ? smaller : height);
      // The print sides are derived from the adjusted pair, before a typed value is put back over
      // it.
      PrintFollowsPixels();
      if (HasFocus(m_hWnd, kWidth)) SetInt(L"Width", typedWidth);
      if (HasFocus(m_hWnd, kHeight)) SetInt(L"Height", typedHeight);
      if (HasFocus(m_hWnd, kPrintWidth)) printWidth_ = typedPrintWidth;
      if (HasFocus(m_hWnd, kPrintHeight)) printHeight_ = typedPrintHeight;
      busy_ = TRUE;
      UpdateData(FALSE);
      busy_ = FALSE;
    }
  }
  // Uses the computed pair and not the fields, so the text shows the true result even while a
  // typed value is kept.
  const std::wstring text = std::to_wstring(width) + L" x " + std::to_wstring(height);
  ::SetDlgItemTextW(m_hWnd, kResult, text.c_str());
}

// The common path of every change on this page: read the controls, let the given method adjust the
// dependent fields, show them, refresh the result and commit. A null method means that no other
// field depends on the control.
void CSize2FilterPage::Linked(void (CSize2FilterPage::*change)()) {
  busy_ = TRUE;
  // The three units are kept before the controls are read, because the unit handlers need the old
  // one to see whether there is anything to convert.
  sizeUnitBefore_ = Int(L"ScrUnit");
  printUnitBefore_ = printUnit_;
  resolutionUnitBefore_ = Int(L"ResUnit");
  UpdateData(TRUE);
  if (change != nullptr) (this->*change)();
  UpdateData(FALSE);
  busy_ = FALSE;
  // Has to wait until busy_ is cleared, since Refresh returns at once while it is set.
  Refresh();
  if (UpdateData(TRUE)) {
    UpdateControls();
    CommitChange(0);
  }
}

void CSize2FilterPage::WidthChanged() {
  if (Keeps() && Percent()) {
    SetInt(L"Height", Int(L"Width"));
  } else if (Keeps() && follow_ && imageWidth_ > 0 && imageHeight_ > 0) {
    // For an image of 4000 x 3000 a width of 1000 gives 1000 / 1.3333 + 0.5 = 750.5, so the height
    // is 750.
    SetInt(L"Height", Truncated(Int(L"Width") / (static_cast<double>(imageWidth_) / imageHeight_) + 0.5));
  }
  PrintFollowsPixels();
}

void CSize2FilterPage::HeightChanged() {
  if (Keeps() && Percent()) {
    SetInt(L"Width", Int(L"Height"));
  } else if (Keeps() && follow_ && imageWidth_ > 0 && imageHeight_ > 0) {
    // The reverse of WidthChanged: for an image of 4000 x 3000 a height of 750 gives a width of
    // 1000.
    SetInt(L"Width", Truncated(static_cast<double>(imageWidth_) / imageHeight_ * Int(L"Height") + 0.5));
  }
  PrintFollowsPixels();
}

void CSize2FilterPage::PrintWidthChanged() { PrintSideChanged(true); }
void CSize2FilterPage::PrintHeightChanged() { PrintSideChanged(false); }

// Serves both directions by choosing fields, image sides and keys up front. Without resampling a
// new print side changes the resolution; with it, the pixels.
void CSize2FilterPage::PrintSideChanged(bool horizontal) {
  const float print = horizontal ? printWidth_ : printHeight_;
  // A reference, so that assigning to it changes the member of the other side.
  float& otherPrint = horizontal ? printHeight_ : printWidth_;
  const int side = horizontal ? imageWidth_ : imageHeight_, otherSide = horizontal ? imageHeight_ : imageWidth_;
  const wchar_t* key = horizontal ? L"Width" : L"Height";
  const wchar_t* otherKey = horizontal ? L"Height" : L"Width";
  // Evaluated at each call, so the last use below sees the values stored just before it.
  const auto otherPixels = [&] { return horizontal ? PixelHeight() : PixelWidth(); };
  if (!Resamples()) {
    // The pixels stay: the resolution follows the print size, the other side the resolution.
    const float millimetres = MillimetresPerUnit() * print;
    const float perUnit = Int(L"ResUnit") == 1 ? kCentimetre : kInch;
    // 1000 pixels printed 10 inches wide are 1000 / 254 * 25.4 = 100 per inch. A print side of 0
    // gives a resolution of 0 instead of dividing by it.
    SetFloat(L"Resolution", millimetres == 0 ? 0 : side / millimetres * perUnit);
    // PrintOf reads the resolution, so this comes after it has been set.
    otherPrint = PrintOf(otherSide);
    return;
  }
  int pixels = PixelsOf(print), other = otherPixels();
  // For an image of 4000 x 3000 that is followed, 1000 pixels across make the other side 750.
  if (Keeps() && follow_ && side > 0) other = Truncated(static_cast<double>(pixels) / side * otherSide + 0.5);
  if (Percent()) {
    pixels = PercentOf(pixels, side);
    // Replaces the pixel count from above: in percent mode linked sides share one percentage, and
    // a free other side keeps the one already in its field.
    other = Keeps() ? pixels : Int(otherKey);
  }
  SetInt(key, pixels);
  SetInt(otherKey, other);
  // The side being edited is left as typed. The other is derived again only in the linked cases,
  // where its pixels may have changed.
  if (Keeps() && (Percent() || follow_)) otherPrint = PrintOf(otherPixels());
}

// Without resampling the pixels are fixed and the print size follows. With it the print size is
// held and the pixels follow: 10 inches at 150 per inch ask for 1500 pixels.
void CSize2FilterPage::ResolutionChanged() {
  if (!Resamples()) {
    printWidth_ = PrintOf(imageWidth_);
    printHeight_ = PrintOf(imageHeight_);
    return;
  }
  const int width = PixelsOf(printWidth_), height = PixelsOf(printHeight_);
  if (Percent()) {
    SetInt(L"Width", PercentOf(width, imageWidth_));
    SetInt(L"Height", PercentOf(width, imageWidth_));
  } else {
    SetInt(L"Width", width);
    SetInt(L"Height", height);
  }
}

void CSize2FilterPage::SizeUnitChanged() {
  // Choosing the same unit again must not convert the numbers a second time.
  if (Int(L"ScrUnit") == sizeUnitBefore_) return;
  // Percent already answers for the new unit, while the fields still hold numbers in the old one.
  // 2000 pixels of a 4000 wide image become 50 here, and the other branch turns 50 back into 2000.
  if (Percent()) {
    SetInt(L"Width", PercentOf(Int(L"Width"), imageWidth_));
    SetInt(L"Height", PercentOf(Int(L"Height"), imageHeight_));
    if (Keeps()) {
      // The two sides can round to different percentages, but linked ones have to be equal.
      const int smaller = std::min(Int(L"Width"), Int(L"Height"));
      SetInt(L"Width", smaller), SetInt(L"Height", smaller);
    }
  } else {
    SetInt(L"Width", PixelsOfPercent(Int(L"Width"), imageWidth_));
    SetInt(L"Height", PixelsOfPercent(Int(L"Height"), imageHeight_));
  }
  PrintFollowsPixels();
}

void CSize2FilterPage::PrintUnitChanged() {
  if (printUnit_ == printUnitBefore_) return;
  // Unit 1 is inches, so 25.4 centimetres become 10. The printed length stays the same, and the
  // pixels need no change.
  const float factor = printUnit_ == 1 ? 1 / kInchPerCentimetre : kInchPerCentimetre;
  printWidth_ *= factor;
  printHeight_ *= factor;
}

void CSize2FilterPage::ResolutionUnitChanged() {
  if (Int(L"ResUnit") == resolutionUnitBefore_) return;
  // Here unit 1 is per centimetre, so 72 per inch become about 28.35. The density is unchanged,
  // and so are the print sides.
  const float factor = Int(L"ResUnit") == 1 ? 1 / kInchPerCentimetre : kInchPerCentimetre;
  SetFloat(L"Resolution", Float(L"Resolution") * factor);
}

// Matches each control with the method that adjusts its dependent fields and runs it through
// Linked. Notifications that arrive while the page itself fills the controls are dropped.
void CSize2FilterPage::OnOwnCommand(UINT id, int code) {
  if (busy_) return;
  const int control = static_cast<int>(id);
  if (code == EN_CHANGE) {
    if (control == kWidth) return Linked(&CSize2FilterPage::WidthChanged);
    if (control == kHeight) return Linked(&CSize2FilterPage::HeightChanged);
    if (control == kPrintWidth) return Linked(&CSize2FilterPage::PrintWidthChanged);
    if (control == kPrintHeight) return Linked(&CSize2FilterPage::PrintHeightChanged);
    if (control == kResolution) return Linked(&CSize2FilterPage::ResolutionChanged);
    if (control == kSharpen) return Linked(nullptr);
    return;
  }
  if (code == CBN_SELCHANGE) {
    if (control == kSizeUnit) return Linked(&CSize2FilterPage::SizeUnitChanged);
    if (control == kPrintUnit) return Linked(&CSize2FilterPage::PrintUnitChanged);
    if (control == kResolutionUnit) return Linked(&CSize2FilterPage::ResolutionUnitChanged);
    if (control == kQuality) return Linked(nullptr);
    return;
  }
  if (code != BN_CLICKED) return;
  if (control == kResample) {
    // The rules read Resample from its field, so the new state of the check box has to be stored
    // before the controls are updated.
    UpdateData(TRUE);
    UpdateControls();
    // ResolutionChanged looks at the new state: switched off, the print size is derived from the
    // image's own pixels; switched on, the pixels are derived from the print size.
    return Linked(&CSize2FilterPage::ResolutionChanged);
  }
  if (control == kKeepProportions || control == kDropData || control == kLumaSharpen) return Linked(nullptr);
}
