// SPDX-License-Identifier: GPL-3.0-or-later
// The document's link to its shared text-style store and the default style it puts there.
#include <new>

#include "platform/gdi/objects.h"
#include "vexport/model/color.h"
#include "vexport/model/document.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/view/font_checks.h"

namespace vexport {
namespace {

constexpr BYTE kCentralEuropeanCharSet = 238;

}  // namespace

CTextStyleManager* CKWDoc::GetTextStyleManager() {
  if (text_styles_ != nullptr) text_styles_->AddRef();
  return text_styles_;
}

void CKWDoc::SetTextStyleManager(CTextStyleManager* store) {
  if (store != nullptr) store->AddRef();
  if (text_styles_ != nullptr) text_styles_->Release();
  text_styles_ = store;
}

uint32_t CKWDoc::CreateDefaultTextStyle() {
  if (text_styles_ == nullptr) return 0;
  auto* style = new (std::nothrow) CTextStyle();
  if (style == nullptr) return 0;
  style->SetName(CKString("IDS_TEXT_DEFAULTSTYLENAME"));
  // The description of the font the face gets, its face included.
  if (const HFONT font = view::CreateFontChecked(36, 0, 0, 0, 400, 0, 0, 0, "Times New Roman")) {
    GetObjectA(font, sizeof(LOGFONTA), &style->LogFont());
    ::DeleteObject(font);
  }
  CKString face(style->LogFont().lfFaceName);
  if (style->LogFont().lfCharSet == kCentralEuropeanCharSet) face += " CE";
  style->SetFaceName(face);
  CColor black(RGB(0, 0, 0));
  black.SetName(CKString("IDS_TEXT_COLORNAME"));
  style->SetColor(black);
  style->SetFlags(0x1000);
  style->SetSize(36.0f);
  style->MeasureOnScreen();
  uint32_t index = 0;
  return text_styles_->AddStyle(style, &index) != 0 ? index : 0;
}

}  // namespace vexport
