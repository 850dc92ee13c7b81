// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/publish_object_writers.h"

#include <cstring>
#include <string>
#include <vector>

#include "kba/object_packers.h"
#include "kba/orv_transport.h"
#include "kba/style_transport.h"
#include "kba/styles.h"
#include "klu/publish/publisher/publisher_settings.h"
#include "platform/win/text.h"

namespace {

// Turns layout values into transport records, sent in the order the document needs them: the
// active position first, then the styles, then the object that refers to them by id. The styles
// for text form a chain, each taking the id of the one before. A text band combines all the
// writers: an optional rectangle behind, an empty text frame on its own layer, and last the text
// itself, sent to the frame just created. The first failing write ends the work, and records
// already sent stay in the batch.
constexpr uint32_t kRecordSetText = 62;
constexpr uint32_t kSolidFillType = 10;
constexpr uint32_t kMiterLimit = 2;
constexpr size_t kFaceBytes = 32;
constexpr uint32_t kFontBold = 1, kFontItalic = 2;

// The band of a text style as its edges.
struct Band {
  int left, top, right, bottom;
};

// The face in the narrow form of the engine's font records: at most 31 bytes, cut between
// characters.
std::string NarrowFace(const std::wstring& face) {
  std::string narrow = kp::WideToUtf8(face);
  if (narrow.size() < kFaceBytes) return narrow;
  // The byte at the cut is the first one dropped. While it is a UTF-8 continuation byte the cut
  // moves back to the lead byte, so a two-byte character at bytes 30 and 31 goes entirely and 30
  // bytes remain.
  size_t end = kFaceBytes - 1;
  while (end > 0 && (static_cast<unsigned char>(narrow[end]) & 0xC0) == 0x80) --end;
  narrow.resize(end);
  return narrow;
}

// The engine's paragraph alignment of the style's horizontal alignment.
uint32_t ParagraphAlignment(int horzAlignment) {
  switch (horzAlignment) {
    case 1:
      return 3;
    case 2:
      return 1;
    case 3:
      return 2;
    default:
      return 0;
  }
}

uint32_t FrameFlags(int vertAlignment) {
  switch (vertAlignment) {
    case 1:
      return 0xA0000010u;
    case 2:
      return 0xA0000020u;
    default:
      return 0xA0000000u;
  }
}

}  // namespace

BOOL WriteActivePosition(IOrvTransportCore* transport, void* batch, int page, int layer) {
  if (!transport || !batch) return FALSE;
  return SUCCEEDED(objTransportActivePos(transport, batch, kWriteModePlain, page, layer));
}

BOOL WriteStyledRectangle(IOrvTransportCore* transport, void* batch, int left, int top, int right, int bottom,
                          int penColour, int penWidth, int fillColour, int force) {
  if (!transport || !batch) return FALSE;
  // Integer division rounds an odd width down: a pen of 5 turns the edges 0 and 100 into 2 and 98.
  // The inset applies without a pen colour too, so a fill alone shrinks by the same amount.
  const int inset = penWidth / 2;
  left += inset;
  top += inset;
  right -= inset;
  bottom -= inset;
  int32_t pen = -1, fill = -1;
  // The call fills in the id that the rectangle refers to, so the styles have to go out before it.
  // A negative colour skips the call and leaves the id at -1.
  if (penColour >= 0 && FAILED(styleTransportPen(&pen, transport, batch, kWriteModePlain, kNoStyle, kNoStyle,
                                                 static_cast<uint32_t>(penWidth), static_cast<COLORREF>(penColour), 0,
                                                 0, kMiterLimit, 0.0f, 0.0f, 1.0f, kNoStyle, kNoStyle, 0)))
    return FALSE;
  if (fillColour >= 0 && FAILED(styleTransportSolidFill(&fill, transport, batch, kWriteModePlain,
                                                        static_cast<COLORREF>(fillColour), kSolidFillType, 0)))
    return FALSE;
  if (pen == -1 && fill == -1 && !force) return TRUE;
  const POINT corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  return SUCCEEDED(objTransportRectangle(transport, batch, kWriteModePlain, static_cast<uint32_t>(pen),
                                         static_cast<uint32_t>(fill), kNoStyle, kNoStyle, &corners[0], &corners[1],
                                         &corners[2], &corners[3], 0, 0.0f));
}

int32_t WriteTextStyles(IOrvTransportCore* transport, void* batch, const GridTextStyle& style, float points,
                        const wchar_t* text) {
  int32_t fill = -1, font = -1, paragraph = -1, id = -1;
  const uint32_t flags = (style.bold ? kFontBold : 0) | (style.italic ? kFontItalic : 0);
  const std::string face = NarrowFace(style.faceName);
  // The order is fixed by the ids: the font needs the fill, the paragraph the font, and the text
  // style the paragraph. The || stops at the first failure, so no style is sent with the id of one
  // that was not made.
  if (FAILED(styleTransportSolidFill(&fill, transport, batch, kWriteModePlain, static_cast<COLORREF>(style.clrText),
                                     kSolidFillType, 0)) ||
      FAILED(styleTransportFont(&font, transport, batch, kWriteModePlain, face.c_str(), flags, points, style.charset,
                                static_cast<uint32_t>(fill), kNoStyle, kNoStyle)) ||
      FAILED(styleTransportParagraph(&paragraph, transport, batch, kWriteModePlain,
                                     ParagraphAlignment(style.horzAlignment), style.lineSpacing,
                                     static_cast<uint32_t>(font), kNoStyle)) ||
      FAILED(styleTransportText(&id, transport, batch, kWriteModePlain, text, static_cast<uint32_t>(paragraph))))
    return -1;
  return id;
}

HRESULT WriteTextRecord(IOrvTransportCore* transport, void* batch, const wchar_t* text, uint32_t mode) {
  if (!transport || !batch) return E_INVALIDARG;
  const std::u16string units = kp::WideToUtf16(text ? text : L"");
  // The size counts UTF-16 units, not wide characters, plus one for the terminator: "Hi" takes 6
  // bytes after the header. The zero-filled vector supplies that terminator, and a null text
  // becomes a record holding nothing else.
  const size_t size = sizeof(tagORVTRANSPORTHEADER_RT) + 2 * (units.size() + 1);
  std::vector<uint8_t> bytes(size, 0);
  auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.data());
  record->size = static_cast<uint32_t>(size);
  record->type = kRecordSetText;
  record->id = kNoStyle;
  std::memcpy(bytes.data() + sizeof(tagORVTRANSPORTHEADER_RT), units.data(), 2 * units.size());
  return transport->SendRecord(record, mode, batch);
}

int WriteTextFrame(IOrvTransportCore* transport, void* batch, int topAnchored, const GridTextStyle* style,
                   const GridFrameStyle* frame, int layer, int x, int y, int width, const wchar_t* text) {
  if (!style) return 1;
  // With y = 100 and a frame height of 20, the band runs from 100 to 120 when top anchored and
  // from 80 to 100 otherwise.
  Band band{x, topAnchored ? y : y - style->frameHeight, x + width, topAnchored ? y + style->frameHeight : y};
  if (frame) {
    // The band's frame goes to layer 0 whatever layer the text uses, which is why the position is
    // set again before the text.
    if (!WriteActivePosition(transport, batch, 1, 0) ||
        !WriteStyledRectangle(transport, batch, band.left, band.top, band.right, band.bottom, frame->clrBkPen,
                              frame->penWidth, frame->clrBkFill, 0))
      return 0;
    // A set top bit means a negative colour, hence no pen. With a pen the text area gives up the
    // full pen width on each side, as the rectangle's own inset is only half of it: a pen of 4
    // leaves 4 to 196 of 0 to 200.
    if (!(static_cast<uint32_t>(frame->clrBkPen) & 0x80000000u)) {
      band = {band.left + frame->penWidth, band.top + frame->penWidth, band.right - frame->penWidth,
              band.bottom - frame->penWidth};
    }
  }
  if (!WriteActivePosition(transport, batch, 1, layer)) return 0;
  // The single space only gives the text style some content; the real text follows once the frame
  // exists.
  const int32_t textStyle = WriteTextStyles(transport, batch, *style, style->textSize, L" ");
  if (textStyle == -1) return 0;
  const POINT corners[4] = {
      {band.left, band.top}, {band.right, band.top}, {band.right, band.bottom}, {band.left, band.bottom}};
  if (FAILED(objTransportTextFrame(transport, batch, kWriteModeCreate, kNoStyle, kNoStyle,
                                   static_cast<uint32_t>(textStyle), &corners[0], &corners[1], &corners[2], &corners[3],
                                   FrameFlags(style->vertAlignment))))
    return 0;
  // This reaches the new frame only because the create mode left it selected, so no other object
  // may be created or selected in between.
  return SUCCEEDED(WriteTextRecord(transport, batch, text, kWriteModeSelection)) ? 1 : 0;
}
