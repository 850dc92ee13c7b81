// SPDX-License-Identifier: GPL-3.0-or-later
// A text style sent to the support library's transport side as font, solid-fill and paragraph
// records.
#include <cstring>

#include "kba/code_pages.h"
#include "kba/font_services.h"
#include "kba/style_transport.h"
#include "vexport/model/text_style.h"

namespace vexport {
namespace {

// Sends a style to a transport side as records that refer to each other by id. The order is fixed
// by those ids: the fill comes first, the font names the fill, and the paragraph names the font. A
// refused record yields -1, which is passed on as the id in the next record instead of stopping
// the chain.
constexpr uint32_t kBoldBit = 1, kItalicBit = 2, kUnderlineBit = 4, kStrikeOutBit = 8;
constexpr int32_t kFillWithoutColour = 3;
constexpr uint32_t kSolidFillRole = 10;

// On failure the id is ignored, whatever the call may have written to it.
int32_t IdOr(HRESULT result, int32_t id) { return SUCCEEDED(result) ? id : -1; }

}  // namespace

int32_t CTextStyle::TransportFont(IUnknown* side, void* context, int32_t fill, int32_t pen, float scale) const {
  uint32_t bits = 0;
  // Strictly above 400: weight 400 is sent as regular, 700 as bold.
  if (log_font_.lfWeight > 400) bits |= kBoldBit;
  if (flags_ & 0x0002) bits |= kItalicBit;
  // Underline and strike-out swap values between the two sets: 0x0008 in flags_ becomes 4 here,
  // and 0x0004 becomes 8. Flags 0x100A, italic and underline, give 2 + 4 = 6, so the bits cannot
  // be copied across.
  if (flags_ & 0x0008) bits |= kUnderlineBit;
  if (flags_ & 0x0004) bits |= kStrikeOutBit;
  const float size = scale == 1.0f ? size_ : size_ * scale;
  LOGFONTA font{};
  font.lfCharSet = KvdGetUserDefaultCharSet();
  std::strncpy(font.lfFaceName, face_name_, LF_FACESIZE - 1);
  KvdDecodeWin16FontName(&font);
  int32_t id = -1;
  const HRESULT sent = styleTransportFont(&id, side, context, 0, font.lfFaceName, bits, size, font.lfCharSet,
                                          static_cast<uint32_t>(fill), static_cast<uint32_t>(pen), static_cast<uint32_t>(-1));
  return IdOr(sent, id);
}

int32_t CTextStyle::TransportTextFont(IUnknown* side, void* context, float scale) const {
  // Every style here has a colour; fill id 3 stands for none.
  int32_t fill = kFillWithoutColour;
  const HRESULT sent = styleTransportSolidFill(&fill, side, context, 0, color_.GetRGB(1), kSolidFillRole, 0);
  return TransportFont(side, context, IdOr(sent, fill), -1, scale);
}

int32_t CTextStyle::TransportParagraph(IUnknown* side, void* context, int32_t font) const {
  uint32_t code = 0;
  // Only an exact match counts; 0x1000, no alignment bit or a combination such as 0x3000 gives
  // code 0.
  switch (flags_ & 0xF000) {
    case 0x2000: code = 1; break;
    case 0x4000: code = 2; break;
    case 0x8000: code = 3; break;
    default: break;
  }
  int32_t id = -1;
  // Line spacing is held in percent, so 120 is sent as 1.2.
  const HRESULT sent = styleTransportParagraph(&id, side, context, 0, code, line_spacing_ / 100.0f,
                                               static_cast<uint32_t>(font), static_cast<uint32_t>(-1));
  return IdOr(sent, id);
}

int32_t CTextStyle::TransportAll(IUnknown* side, void* context) const {
  return TransportParagraph(side, context, TransportTextFont(side, context, 1.0f));
}

}  // namespace vexport
