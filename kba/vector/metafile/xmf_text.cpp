// SPDX-License-Identifier: GPL-3.0-or-later
// The replay's texts and bitmaps: text records as text objects with their font, paragraph,
// colour and text styles, measured on the reference context; DIB blits as bitmap objects
// with a bitmap style, a brush copy without bitmap as a filled rectangle.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "kba/kim.h"
#include "kba/kim/format_data.h"
#include "kba/style_transport.h"
#include "kba/text_data.h"
#include "kba/vector/metafile/xmf_player.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/objects.h"

namespace xmf {
namespace {

// Counted from the record's start: 8 bytes of type and size, 16 of bounds, 4 of graphics mode and
// two 4-byte scales come first. Inside it the reference point is at 0, the character count at 8
// and the string's offset at 12.
constexpr size_t kText = 36;  // the EMRTEXT of a text record
// 152 bytes up to the end of the baseline block (80 + 72), then one style reference of 8 bytes.
constexpr uint32_t kTextObjectSize = 160;
constexpr uint32_t kPatCopy = 0x00F00021;
constexpr uint32_t kSrcCopy = 0x00CC0020;



// Bits 8 and 16 decide together. TA_BASELINE sets both, and 16 alone also ends in the default.
uint32_t VerticalCode(UINT align) {
  switch (align & 24) {
    case 0: return 0xA0000000;   // TA_TOP
    case 8: return 0x20000003;   // TA_BOTTOM
    default: return 0x20000000;  // TA_BASELINE
  }
}

}  // namespace

// A handle that GetObjectA cannot describe leaves the earlier font and the selected flag as they
// were.
void Player::TakeFont(HGDIOBJ handle) {
  LOGFONTA font{};
  if (GetObjectA(handle, sizeof font, &font) == 0) return;
  // SendTextStyles hands the face name on as a C string, so it must end inside its array.
  font.lfFaceName[LF_FACESIZE - 1] = '\0';
  state_.font = font;
  state_.font_selected = true;
}

// Turns one text record into styles and an object. The order matters: the text is measured first,
// the paragraph style must exist before the text style that names it, and the object comes last
// because it refers to the text style. Inside a path, or before a font was taken, nothing is sent.
void Player::TextOut(HDC dc, const Record& record, bool wide) {
  if (state_.in_path || !state_.font_selected) return;
  const uint32_t chars = record.U32(kText + 8), string_at = record.U32(kText + 12);
  if (wide && chars == 0) return;
  // The length is computed in 64 bits, since 0x80000001 wide characters would wrap to 2 bytes in
  // 32.
  const uint8_t* string = record.Bytes(string_at, uint64_t{chars} * (wide ? 2 : 1));
  std::wstring text;
  SIZE extent{};
  if (wide) {
    for (uint32_t i = 0; i < chars; ++i) {
      uint16_t unit;
      // Copied byte by byte because the string's offset need not be even.
      std::memcpy(&unit, string + 2 * i, 2);
      text.push_back(static_cast<wchar_t>(unit));
    }
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  } else {
    // ANSI text is taken as Latin-1, up to its first zero byte, and ends with a carriage return.
    for (uint32_t i = 0; i < chars && string[i]; ++i) text.push_back(static_cast<wchar_t>(string[i]));
    // Measured before the carriage return is added, so the extent covers the characters alone.
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    text.push_back(L'\r');
  }
  if (textIsEmptyText(text.c_str())) return;
  const int32_t width = MapExtentX(extent.cx), height = MapExtentY(extent.cy);
  const int32_t paragraph = SendTextStyles(dc);
  int32_t text_style = -1;
  Sent(styleTransportText(&text_style, receiver_, context_, flags_, text.c_str(), static_cast<uint32_t>(paragraph)));
  POINT at = record.Point(kText);
  // With TA_UPDATECP the context's current position replaces the record's point, but not until a
  // text has gone out and set text_continues.
  if ((GetTextAlign(dc) & TA_UPDATECP) && state_.text_continues) GetCurrentPositionEx(dc, &at);
  SendTextObject(dc, text_style, MapPoint(at.x, at.y, true), width, height);
  state_.text_continues = true;
}

// Builds a chain in which each style names the one before: fill, then font, then paragraph. The
// caller puts the returned paragraph into the text style.
int32_t Player::SendTextStyles(HDC dc) {
  const UINT align = GetTextAlign(dc);
  int32_t fill = -1, font = -1, paragraph = -1;
  Sent(styleTransportSolidFill(&fill, receiver_, context_, flags_, GetTextColor(dc), 10, 0));
  const LOGFONTA& f = state_.font;
  const uint32_t flags = (f.lfWeight > 400 ? 1 : 0) | (f.lfItalic ? 2 : 0) | (f.lfUnderline ? 4 : 0) | (f.lfStrikeOut ? 8 : 0);
  // A negative lfHeight is a character height and is used with its sign turned: -12 gives 12.
  float h = -static_cast<float>(f.lfHeight);
  if (h < 0) h = static_cast<float>(f.lfHeight) * 1.1298702f;  // a cell height
  const auto n = static_cast<int32_t>(std::trunc(h + 0.5f));
  // The factor takes 25400 mapped units to the inch and 72 points to the inch, so 3528 gives about
  // 10 points. Very small heights are raised to 1 point.
  const float size = std::max(1.0f, static_cast<float>(MapExtentY(n)) * 72.0f / 25400.0f);
  Sent(styleTransportFont(&font, receiver_, context_, flags_, f.lfFaceName, flags, size, f.lfCharSet,
                     static_cast<uint32_t>(fill), kNoRecordId, kNoRecordId));
  const uint32_t alignment = (align & 6) == TA_RIGHT ? 1 : (align & 6) == TA_CENTER ? 3 : 0;
  Sent(styleTransportParagraph(&paragraph, receiver_, context_, flags_, alignment, 1.0f, static_cast<uint32_t>(font),
                          kNoRecordId));
  return paragraph;
}

// Expects the reference point already mapped. Horizontal alignment is settled here by moving the
// point to the left edge (centred, x 1000 with width 300 becomes 850), while vertical alignment
// goes into the record as a code at byte 76.
void Player::SendTextObject(HDC dc, int32_t text_style, POINT at, int32_t width, int32_t height) {
  const UINT align = GetTextAlign(dc);
  if ((align & 6) == TA_CENTER) {
    at.x -= width / 2;
  } else if ((align & 6) == TA_RIGHT) {
    at.x -= width;
  }
  POINT corners[4] = {at, {at.x + width, at.y}, {at.x + width, at.y + height}, {at.x, at.y + height}};
  // lfEscapement counts tenths of a degree, so 900 turns by 90. Just the corners turn; width,
  // height and baseline stay unrotated.
  if (state_.font.lfEscapement != 0) {
    tagTRANSFORMMATRIX2D turn{};
    mtMakeRotationMatrix(&turn, nullptr, at.x, at.y, state_.font.lfEscapement / 10.0);
    mtTransformPointInplace(corners, 4, &turn);
  }
  std::vector<uint8_t> record(kTextObjectSize);
  PutRecordHeader(record, kRecordTextFrameOlder, 1, 152);
  PutCorners(record, corners, width, height);
  const uint32_t code = VerticalCode(align);
  std::memcpy(record.data() + 76, &code, 4);
  // The baseline in the text's own coordinates: (0, 0) to (width, 0).
  alignas(8) uint8_t block[72];
  mpplMegaPackInit(block, 1, 2);
  POINT points[2] = {{0, 0}, {width, 0}};
  int32_t kinds[2] = {kKindLine, kKindEnd};
  tagMEGAPLINE_RT line{points, kinds, 2, 0};
  mpplMegaPackAlloc_AssignPlineFromMPL(block, 0, &line);
  std::memcpy(record.data() + 80, block, sizeof block);
  mpplMegaPackRebaseCopy(record.data() + 80, block);
  const int32_t style[2] = {text_style, 6};
  std::memcpy(record.data() + 152, style, sizeof style);
  Send(record);
}

// Reads the target rectangle from the place each record type keeps it. SetDIBitsToDevice has
// neither a raster operation nor a separate target size, so kSrcCopy stands and the source extent
// serves as size.
void Player::Blit(const Record& record, uint32_t type) {
  const int32_t x = record.I32(24), y = record.I32(28);
  int32_t w = 0, h = 0;
  size_t bmi_at = 48, bits_at = 56;
  uint32_t rop = kSrcCopy;
  switch (type) {
    case kBitBlt:
    case kStretchBlt:
      w = record.I32(32);
      h = record.I32(36);
      rop = record.U32(40);
      bmi_at = 84;
      bits_at = 92;
      break;
    case kSetDibitsToDevice:
      w = record.I32(40);
      h = record.I32(44);
      break;
    default:  // kStretchDibits
      w = record.I32(72);
      h = record.I32(76);
      rop = record.U32(68);
      break;
  }
  const POINT p0 = MapPoint(x, y, true);
  // The sum is taken in 64 bits because a signed 32-bit overflow would be undefined.
  const POINT p1 = MapPoint(static_cast<int32_t>(int64_t{x} + w), static_cast<int32_t>(int64_t{y} + h), true);
  PlaceBitmap(p0, p1, record, bmi_at, bits_at, rop);
}

// The two points are opposite corners in either order: a mirrored blit keeps its corner order,
// while width and height are made positive.
void Player::PlaceBitmap(POINT p0, POINT p1, const Record& record, size_t bmi_at, size_t bits_at, uint32_t rop) {
  const POINT corners[4] = {p0, {p1.x, p0.y}, p1, {p0.x, p1.y}};
  const int32_t width = std::abs(p1.x - p0.x), height = std::abs(p1.y - p0.y);
  const uint32_t bits_size = record.U32(bits_at + 4);
  if (bits_size == 0) {
    if (rop != kPatCopy) return;
    // A brush copy: the current brush fills the rectangle, without outline.
    std::vector<uint8_t> out(116);
    PutRecordHeader(out, kRecordRectangle, 4, 84);
    PutCorners(out, corners, width, height);
    const uint32_t kind = 1;
    std::memcpy(out.data() + 76, &kind, 4);
    AttachStyles(out, 84, true, false);
    SendRecord(out);
    return;
  }
  const uint32_t bmi = record.U32(bmi_at), bmi_size = record.U32(bmi_at + 4), bits = record.U32(bits_at);
  if (bmi_size < sizeof(BITMAPINFOHEADER)) throw RecordRefused{};
  const uint8_t* info = record.Bytes(bmi, bmi_size);
  const uint8_t* rows = record.Bytes(bits, bits_size);
  BITMAPINFOHEADER header;
  std::memcpy(&header, info, sizeof header);
  // Keeping biSize within the block also keeps the subtraction for the colour table below from
  // wrapping.
  if (header.biSize < sizeof header || header.biSize > bmi_size || header.biWidth <= 0) throw RecordRefused{};
  const int depth = header.biPlanes * header.biBitCount;
  HIMAGE image = KIMCreateImage(header.biWidth, std::abs(header.biHeight), depth);
  // A malformed header refuses the record by throwing; an image that cannot be made just drops
  // this bitmap.
  if (!image) return;
  BITMAPINFOHEADER* target = KIMGetBitmapInfoHeader(image);
  BYTE* target_bits = KIMGetBits(image);
  // An image of another depth or size than asked for cannot take the record's rows.
  if (!target || !target_bits || target->biBitCount != depth || target->biWidth != header.biWidth) {
    KIMDeleteImage(image);
    return;
  }
  if (depth <= 8) {
    // The colour table, never read beyond the record's header block.
    const size_t entries = size_t{1} << depth;
    // At depth 4 the table has 16 entries, but a 72-byte block with a 40-byte header holds 8, so 8
    // are copied.
    const size_t available = (bmi_size - header.biSize) / sizeof(RGBQUAD);
    std::memcpy(reinterpret_cast<uint8_t*>(target) + target->biSize, info + header.biSize,
                std::min(entries, available) * sizeof(RGBQUAD));
  }
  // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, hence 16 bytes.
  const size_t stride = (static_cast<size_t>(header.biWidth) * depth + 31) / 32 * 4;
  const size_t height_rows = static_cast<size_t>(std::abs(header.biHeight));
  const size_t copied = std::min<size_t>(bits_size, target->biSizeImage ? target->biSizeImage : stride * height_rows);
  if (header.biHeight < 0) {
    // Top-down rows go into the image's bottom-up order.
    for (size_t row = 0; row < height_rows && (row + 1) * stride <= copied; ++row) {
      std::memcpy(target_bits + (height_rows - 1 - row) * stride, rows + row * stride, stride);
    }
  } else {
    std::memcpy(target_bits, rows, copied);
  }
  KIMFillDIBColorTable(image);
  int32_t style = -1;
  const HRESULT sent = styleTransportBitmap(&style, receiver_, context_, flags_, reinterpret_cast<void*>(image));
  // Released before the result is passed to Sent, so the image is freed whatever Sent does with a
  // failure.
  KIMDeleteImage(image);
  Sent(sent);
  // Without a style index the object is still sent, 8 bytes shorter and with a reference count of
  // 0.
  const bool referenced = style != -1;
  std::vector<uint8_t> out(referenced ? 84 : 76);
  PutRecordHeader(out, kRecordBitmapObject, referenced ? 1 : 0, 76);
  PutCorners(out, corners, width, height);
  if (referenced) {
    const int32_t ref[2] = {style, 5};
    std::memcpy(out.data() + 76, ref, sizeof ref);
  }
  SendRecord(out);
}

}  // namespace xmf
