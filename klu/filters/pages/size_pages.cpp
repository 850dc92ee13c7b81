// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/pages/size_pages.h"

#include <new>
#include <string>

#include "klu/filters/filter_helpers.h"
#include "klu/filters/filter_queue.h"

namespace {

using enum PageControl;
using enum PageHandler;
using P = CSizeFilterPage;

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

int Mode(const CSimpleFilterPage& p) { return p.Int(L"PSRadio"); }
bool BoxMode(const CSimpleFilterPage& p) { return Mode(p) == 0; }
bool CropMode(const CSimpleFilterPage& p) { return Mode(p) == 1; }
bool PercentMode(const CSimpleFilterPage& p) { return Mode(p) == 2; }
// The box's own controls follow its checks only while the box choice itself can be made.
bool BoxOpen(const CSimpleFilterPage& p) {
  const HWND first = ::GetDlgItem(p.m_hWnd, P::kBoxRadio);
  return BoxMode(p) && first != nullptr && ::IsWindowEnabled(first);
}
bool BothSides(const CSimpleFilterPage& p) { return p.Int(L"PSBNoCropWidth") != 0 && p.Int(L"PSBNoCropHeight") != 0; }
bool FillsOut(const CSimpleFilterPage& p) { return BothSides(p) && p.Int(L"PSIResizeMode") == 1; }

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
  int width, height, code;
};

Request RequestOf(const CSimpleFilterPage& p) {
  switch (Mode(p)) {
    case 1: {
      const int rule = p.Int(L"PSICropSizeMode");
      return {p.Int(L"PSCropWidth"), p.Int(L"PSCropHeight"), rule == 1 ? 9 : rule == 2 ? 10 : 8};
    }
    case 2:
      return {p.Int(L"PSPercent"), p.Int(L"PSPercent"), 7};
    default: {
      const bool w = p.Int(L"PSBNoCropWidth") != 0, h = p.Int(L"PSBNoCropHeight") != 0;
      const int code = w && h ? (p.Int(L"PSIResizeMode") == 2 ? 4 : 1) : h ? 3 : w ? 2 : 0;
      return {p.Int(L"PSNoCropWidth"), p.Int(L"PSNoCropHeight"), code};
    }
  }
}

}  // namespace

CSizeFilterPage::CSizeFilterPage() : CSimpleFilterPage(kSizeTable) {}

CFilterPage2* CreateSizeFilterPage() { return new (std::nothrow) CSizeFilterPage; }

BOOL CSizeFilterPage::OnInitDialog() {
  busy_ = TRUE;
  const BOOL made = CSimpleFilterPage::OnInitDialog();
  if (made && inMemoryImages != 0) {
    SetInt(L"PSDropData", 0);
    ::CheckDlgButton(m_hWnd, kDropData, BST_UNCHECKED);
    ::EnableWindow(::GetDlgItem(m_hWnd, kDropData), FALSE);
  }
  busy_ = FALSE;
  return made;
}

void CSizeFilterPage::OnSourceImage(HIMAGE source, HIMAGE, HIMAGE, const wchar_t*) {
  imageWidth_ = source != 0 ? KIMWidth(source) : 0;
  imageHeight_ = source != 0 ? KIMHeight(source) : 0;
  ShowResult();
}

void CSizeFilterPage::LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) {
  queue->GetContextInt(L"ImageWidth", &imageWidth_);
  queue->GetContextInt(L"ImageHeight", &imageHeight_);
  CSimpleFilterPage::LoadFromElement(queue, position, defaults, fit);
  ShowResult();
}

void CSizeFilterPage::AdaptAfterLoad(CFilterQueue*, int, int, int) {
  // Images handed over in memory never drop their data, whatever the element held.
  if (inMemoryImages != 0) SetInt(L"PSDropData", 0);
}

SIZE CSizeFilterPage::ShownResult() {
  if (busy_ || m_hWnd == nullptr) return {0, 0};
  UpdateData(TRUE);
  const Request request = RequestOf(*this);
  int width = request.width, height = request.height;
  if (request.code == 0) {
    // Neither side of the box applies: the element copies the image.
    if (imageWidth_ > 0 && imageHeight_ > 0) width = imageWidth_, height = imageHeight_;
  } else {
    ComputeTargetSize(imageWidth_, imageHeight_, &width, &height, request.code);
  }
  // Filled out to the box, the result is the box itself.
  if (request.code == 1 && Int(L"PSIResizeMode") == 1) width = request.width, height = request.height;
  return {width, height};
}

void CSizeFilterPage::ShowResult() {
  if (busy_ || m_hWnd == nullptr) return;
  const SIZE size = ShownResult();
  const std::wstring text = std::to_wstring(size.cx) + L" x " + std::to_wstring(size.cy);
  ::SetDlgItemTextW(m_hWnd, kResult, text.c_str());
}

void CSizeFilterPage::OnOwnCommand(UINT id, int code) {
  if (busy_) return;
  const bool enabling = (code == BN_CLICKED && (id == kBoxRadio || id == kCropRadio || id == kPercentRadio ||
                                                id == kUseWidth || id == kUseHeight)) ||
                        (code == CBN_SELCHANGE && id == kResizeRule);
  const bool change = enabling || (code == EN_CHANGE && RowOfControl(id) >= 0) ||
                      (code == BN_CLICKED && id == kDropData) ||
                      (code == CBN_SELCHANGE && (id == kCropPosition || id == kCropRule || id == kQuality));
  if (!change) return;
  if (enabling) UpdateControls();
  ShowResult();
  if (UpdateData(TRUE)) CommitChange(0);
}
