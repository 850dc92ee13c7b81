// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/text_style.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/stream.h"
#include "vexport/view/font_checks.h"

namespace vexport {
namespace {

// Holds a text style's format, stores and loads it, compares two styles, and measures the style's
// font at one fixed reference height. Load ends by measuring on the screen; MeasureFont also takes
// another device context and does nothing once a measurement is held. Measurements are shared and
// not changed after they are made: in the text mapping mode Measure first looks for one by font
// description and resolution, and on a miss has MeasureOn create the font and read it. Measuring
// also rewrites the low effect bits of flags_, which IsEqual compares, so it can change which
// styles count as equal.
constexpr char kDefaultFace[] = "Arial";
// The width table is indexed by UTF-16 code unit.
constexpr size_t kTrueTypeWidths = 65536;
constexpr UINT kNarrowCodes = 256;
// The union of the four bits below, 1 + 2 + 4 + 8 = 0x0F. MeasureFont clears this mask before it
// sets the measured bits, so an effect bit added outside the mask would stay set once it was on.
constexpr uint32_t kEffectBits = 0x000F;
constexpr uint32_t kItalicBit = 0x0002, kUnderlineBit = 0x0008, kStrikeOutBit = 0x0004, kTallCellBit = 0x0001;
constexpr int32_t kTallCell = 500;

// strncpy fills the rest of the array with zeros: "Arial" becomes 5 letters and 27 zero bytes,
// with nothing left of a longer earlier face. Measure depends on this, because it uses the raw
// bytes as a key. A face of more than 31 bytes is cut.
void CopyFace(LOGFONTA& font, const char* face) {
  std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  font.lfFaceName[LF_FACESIZE - 1] = '\0';
}

// Case counts: "Arial" and "arial" are different texts here.
bool SameText(const CKString& a, const CKString& b) {
  return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
}

// Exactly one blank, as the default constructor sets it; an empty string is not taken as unnamed.
bool IsUnnamed(const CKString& name) { return std::strcmp(static_cast<const char*>(name), " ") == 0; }

// The float is stored as the 32 bits of an integer, and memcpy moves them over without a numeric
// conversion.
CStream& ReadFloat(CStream& stream, float& value) {
  int32_t bits = 0;
  stream.ReadInt(bits);
  std::memcpy(&value, &bits, sizeof value);
  return stream;
}

// The metrics a TrueType font gives: the cell height, leadings and widths of its text metric,
// the rest from its outline metrics.
TextStyleMetrics TrueTypeMetrics(HDC dc, const TEXTMETRICW& text) {
  OUTLINETEXTMETRICW outline{};
  GetOutlineTextMetricsW(dc, sizeof outline, &outline);
  TextStyleMetrics m;
  m.first_char = static_cast<int32_t>(text.tmFirstChar);
  m.last_char = static_cast<int32_t>(text.tmLastChar);
  m.cell_height = text.tmHeight;
  // These are the typographic values, not tmAscent and tmDescent, so they need not add up to
  // cell_height.
  m.ascent = outline.otmAscent;
  m.descent = outline.otmDescent;
  m.line_gap = static_cast<int32_t>(outline.otmLineGap);
  m.internal_leading = text.tmInternalLeading;
  m.external_leading = text.tmExternalLeading;
  m.average_width = text.tmAveCharWidth;
  m.max_width = text.tmMaxCharWidth;
  m.subscript_size = outline.otmptSubscriptSize;
  m.subscript_offset = outline.otmptSubscriptOffset;
  m.superscript_size = outline.otmptSuperscriptSize;
  m.superscript_offset = outline.otmptSuperscriptOffset;
  m.strike_out_size = static_cast<int32_t>(outline.otmsStrikeoutSize);
  m.strike_out_position = outline.otmsStrikeoutPosition;
  m.underscore_size = outline.otmsUnderscoreSize;
  m.underscore_position = outline.otmsUnderscorePosition;
  return m;
}

// The bits describe the font GDI actually selected, not the one asked for. The height test is
// strict: a cell of 500 is not tall, 501 is. An italic, struck-out font with a cell of 520 gives 2
// + 4 + 1 = 0x07.
uint32_t EffectBits(const TEXTMETRICW& text) {
  uint32_t bits = 0;
  if (text.tmItalic) bits |= kItalicBit;
  if (text.tmUnderlined) bits |= kUnderlineBit;
  if (text.tmStruckOut) bits |= kStrikeOutBit;
  if (text.tmHeight > kTallCell) bits |= kTallCellBit;
  return bits;
}

}  // namespace

// log_font_ starts zeroed, so only the fields with another value are set. The face goes to both
// places, since IsEqual compares face_name_ and lfFaceName separately.
CTextStyle::CTextStyle() : name_(" "), face_name_(kDefaultFace) {
  log_font_.lfHeight = 15;
  log_font_.lfWeight = 200;
  log_font_.lfOutPrecision = 3;
  log_font_.lfClipPrecision = 2;
  log_font_.lfQuality = 1;
  log_font_.lfPitchAndFamily = 0x12;
  CopyFace(log_font_, kDefaultFace);
}

CTextStyle::CTextStyle(const CKString& name, const CTextStyle& source) : name_(name) { CopyFormat(source); }

CTextStyle& CTextStyle::Assign(const CTextStyle& source) {
  // Without this test, assigning a style to itself would drop its measurement in CopyFormat.
  if (&source == this) return *this;
  name_ = source.name_;
  CopyFormat(source);
  return *this;
}

void CTextStyle::CopyFormat(const CTextStyle& source) {
  face_name_ = source.face_name_;
  log_font_ = source.log_font_;
  color_ = source.color_;
  flags_ = source.flags_;
  option_ = source.option_;
  std::copy(source.spacing_, source.spacing_ + 5, spacing_);
  line_spacing_ = source.line_spacing_;
  size_ = source.size_;
  values_ = source.values_;
  // The old measurement belongs to the replaced font. If it stayed, MeasureFont would return at
  // once and the old widths would remain in use.
  measured_.reset();
}

void CTextStyle::SetFaceName(const CKString& face) {
  face_name_ = face;
  CopyFace(log_font_, face);
}

// Fields carry no tags, so their order and widths must match Load exactly. A colour error ends the
// save with the fields before it already written.
int32_t CTextStyle::Save(CStream* stream, SaveContext* context) {
  stream->WriteString(name_);
  stream->WriteString(face_name_);
  stream->WriteInt(log_font_.lfHeight).WriteInt(log_font_.lfWidth).WriteInt(log_font_.lfEscapement);
  stream->WriteInt(log_font_.lfOrientation).WriteInt(log_font_.lfWeight);
  for (BYTE byte : {log_font_.lfItalic, log_font_.lfUnderline, log_font_.lfStrikeOut, log_font_.lfCharSet,
                    log_font_.lfOutPrecision, log_font_.lfClipPrecision, log_font_.lfQuality,
                    log_font_.lfPitchAndFamily}) {
    stream->WriteByte(byte);
  }
  stream->WriteString(CKString(log_font_.lfFaceName));
  if (const int32_t error = SaveColorBlock(stream, color_, context->value); error < 0) return error;
  stream->WriteInt(option_).WriteInt(static_cast<int32_t>(flags_));
  for (int32_t value : spacing_) stream->WriteInt(value);
  stream->WriteFloat(line_spacing_).WriteFloat(size_);
  stream->WriteInt(static_cast<int32_t>(values_.size()));
  for (int32_t value : values_) stream->WriteInt(value);
  return 0;
}

int32_t CTextStyle::Load(CStream* stream, LoadContext* context) {
  CObjBase::Load(stream, context);
  if (stream->ReadString(name_) != 0 || stream->ReadString(face_name_) != 0) return kErrLoadFailed;
  stream->ReadInt(log_font_.lfHeight).ReadInt(log_font_.lfWidth).ReadInt(log_font_.lfEscapement);
  stream->ReadInt(log_font_.lfOrientation).ReadInt(log_font_.lfWeight);
  for (BYTE* byte : {&log_font_.lfItalic, &log_font_.lfUnderline, &log_font_.lfStrikeOut, &log_font_.lfCharSet,
                     &log_font_.lfOutPrecision, &log_font_.lfClipPrecision, &log_font_.lfQuality,
                     &log_font_.lfPitchAndFamily}) {
    stream->ReadByte(*byte);
  }
  // The stored logical face has to be read to reach the colour block behind it, but it does not
  // last: after the value list, face_name_ replaces it.
  CKString face;
  if (stream->ReadString(face) != 0) return kErrLoadFailed;
  CopyFace(log_font_, face);
  // A colour that does not load leaves the rest of the block unreadable.
  if (const int32_t error = LoadColorBlock(stream, color_, Parent()); error < 0) return error;
  int32_t flags = 0, count = 0;
  stream->ReadInt(option_).ReadInt(flags);
  flags_ = static_cast<uint32_t>(flags);
  for (int32_t& value : spacing_) stream->ReadInt(value);
  // The inner call runs first, so the order in the stream is line spacing, size, count.
  ReadFloat(ReadFloat(*stream, line_spacing_), size_).ReadInt(count);
  values_.clear();
  // The count comes from the file: more values than bytes left is a damaged block.
  if (count < 0 || static_cast<uint64_t>(count) * 4 > stream->BytesLeft()) return kErrLoadFailed;
  // The check above multiplies in 64 bits. In 32 bits a count of 0x40000000 times 4 would wrap to
  // 0 and pass, and this resize would then ask for 4 GB.
  values_.resize(static_cast<size_t>(count));
  for (int32_t& value : values_) stream->ReadInt(value);
  CopyFace(log_font_, face_name_);
  MeasureOnScreen();
  return 0;
}

// Filled once in MeasureOn and afterwards reached through pointers to const, so styles can share
// one without locking.
struct CTextStyle::Measured {
  TextStyleMetrics metrics;
  std::vector<ABC> widths;
  std::vector<ABC> narrow_widths;
  int32_t narrow_last_char = 0;
  uint32_t effect_bits = 0;
};

namespace {

using Measured = std::shared_ptr<const CTextStyle::Measured>;

// The reference font made on the DC, its metrics and widths read, then deleted again.
Measured MeasureOn(HDC dc, const LOGFONTA& reference) {
  const HFONT font = view::CreateFontNarrow(reference);
  const HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW text{};
  GetTextMetricsW(dc, &text);
  auto measured = std::make_shared<CTextStyle::Measured>();
  // Every font the platform makes is scalable and reports itself as TrueType.
  measured->metrics = TrueTypeMetrics(dc, text);
  measured->widths.assign(kTrueTypeWidths, ABC{});
  // The call below takes an inclusive last character, so 65535 is the highest that fits the table.
  // Entries past the font's last character keep zero widths.
  const UINT last = std::min<UINT>(static_cast<UINT>(text.tmLastChar), kTrueTypeWidths - 1);
  GetCharABCWidthsW(dc, 0, last, measured->widths.data());
  TEXTMETRICA narrow{};
  GetTextMetricsA(dc, &narrow);
  // Narrow codes go through the font's code page, so they need a table of their own. In
  // Windows-1252 the euro sign is entry 0x80 here but entry 0x20AC in the wide table.
  measured->narrow_last_char = narrow.tmLastChar;
  measured->narrow_widths.assign(kNarrowCodes, ABC{});
  GetCharABCWidthsA(dc, 0, kNarrowCodes - 1, measured->narrow_widths.data());
  measured->effect_bits = EffectBits(text);
  // The font must be out of the DC before it is deleted; GDI does not delete a selected font.
  SelectObject(dc, previous);
  DeleteObject(font);
  return measured;
}

// The fonts measured so far in device pixels, by description and device resolution.
class MeasuredFonts {
 public:
  // Destroyed with the module: the measurements it keeps go when the pack is unloaded, not
  // left behind unreachable (styles still holding one keep their own share).
  static MeasuredFonts& Shared() {
    static MeasuredFonts fonts;
    return fonts;
  }

  Measured Find(const std::string& key) {
    const std::lock_guard lock(mutex_);
    const auto found = fonts_.find(key);
    // An unknown key and an expired measurement both give null. lock() takes a share, so a found
    // measurement cannot vanish before the caller stores it.
    return found == fonts_.end() ? nullptr : found->second.lock();
  }
  // The measurement kept for the key: `measured`, or one another thread kept first.
  Measured Keep(const std::string& key, Measured measured) {
    const std::lock_guard lock(mutex_);
    std::weak_ptr<const CTextStyle::Measured>& slot = fonts_[key];
    // Two threads may have missed the same key and both measured; the later one drops its own
    // result and takes the kept one.
    if (Measured kept = slot.lock()) return kept;
    slot = measured;
    recent_.push_back(measured);
    if (recent_.size() > kRecentFonts) recent_.pop_front();
    // Expired entries still occupy their keys, so they are swept once the map exceeds 32. The new
    // entry survives, because `measured` still holds it.
    if (fonts_.size() > 2 * kRecentFonts) std::erase_if(fonts_, [](const auto& entry) { return entry.second.expired(); });
    return measured;
  }

 private:
  // Measurements live while a style holds them, and the latest few beyond that, so a document
  // opened again finds its fonts measured while one of many faces holds no memory for long.
  static constexpr size_t kRecentFonts = 16;

  std::mutex mutex_;
  // Weak, so the map alone keeps no measurement alive; recent_ holds the strong shares of the
  // latest 16.
  std::map<std::string, std::weak_ptr<const CTextStyle::Measured>> fonts_;
  std::deque<Measured> recent_;
};

// Logical units are device pixels only in the text mapping mode; other mappings measure afresh.
Measured Measure(HDC dc, const LOGFONTA& reference) {
  if (GetMapMode(dc) != MM_TEXT) return MeasureOn(dc, reference);
  const int resolution[2] = {GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY)};
  // The key is the raw bytes, zeros included, so `reference` must have no stray bytes after its
  // face name; MeasureFont zeroes it for that reason.
  std::string key(reinterpret_cast<const char*>(&reference), sizeof reference);
  key.append(reinterpret_cast<const char*>(resolution), sizeof resolution);
  MeasuredFonts& fonts = MeasuredFonts::Shared();
  if (Measured found = fonts.Find(key)) return found;
  // Measuring runs between the two locked calls, not under the lock, so a slow font does not block
  // other threads.
  return fonts.Keep(key, MeasureOn(dc, reference));
}

}  // namespace

void CTextStyle::MeasureFont(HDC dc) {
  if (IsMeasured()) return;
  LOGFONTA reference{};
  std::memcpy(&reference, &log_font_, offsetof(LOGFONTA, lfFaceName));
  CopyFace(reference, log_font_.lfFaceName);
  // The style's own height is overwritten, so styles that differ only in lfHeight, say 15 and 40,
  // share one measurement.
  reference.lfHeight = kTextStyleMeasureHeight;
  measured_ = Measure(dc, reference);
  // Only the low four bits are replaced and the alignment stays: flags 0x2006 with a font measured
  // as italic only become 0x2002.
  flags_ = (flags_ & ~kEffectBits) | measured_->effect_bits;
}

void CTextStyle::MeasureOnScreen() {
  const HDC screen = GetDC(nullptr);
  MeasureFont(screen);
  ReleaseDC(nullptr, screen);
}

// The reference points into the shared measurement, so do not keep it past a call to Assign or the
// end of the style. The same holds for the width tables below.
const TextStyleMetrics& CTextStyle::Metrics() const {
  static const TextStyleMetrics kNone;
  return measured_ ? measured_->metrics : kNone;
}

const std::vector<ABC>& CTextStyle::Widths() const {
  static const std::vector<ABC> kNone;
  return measured_ ? measured_->widths : kNone;
}

const std::vector<ABC>& CTextStyle::NarrowWidths() const {
  static const std::vector<ABC> kNone;
  return measured_ ? measured_->narrow_widths : kNone;
}

int32_t CTextStyle::NarrowLastChar() const { return measured_ ? measured_->narrow_last_char : 0; }

int32_t CTextStyle::IsEqual(const CTextStyle& a, const CTextStyle& b) {
  // A blank name matches any name, so equality is not transitive: "A" and "B" both equal an
  // unnamed style of the same format, but not each other.
  if (!IsUnnamed(a.name_) && !IsUnnamed(b.name_) && !SameText(a.name_, b.name_)) return 0;
  if (!SameText(a.face_name_, b.face_name_)) return 0;
  if (a.color_.GetRGB(1) != b.color_.GetRGB(1)) return 0;
  if (a.flags_ != b.flags_) return 0;
  const LOGFONTA& x = a.log_font_;
  const LOGFONTA& y = b.log_font_;
  if (x.lfWeight != y.lfWeight || x.lfItalic != y.lfItalic || x.lfUnderline != y.lfUnderline ||
      x.lfStrikeOut != y.lfStrikeOut || x.lfCharSet != y.lfCharSet) {
    return 0;
  }
  if (std::strncmp(x.lfFaceName, y.lfFaceName, LF_FACESIZE) != 0) return 0;
  for (int i = 0; i < 5; ++i) {
    if (a.spacing_[i] != b.spacing_[i]) return 0;
  }
  return a.line_spacing_ == b.line_spacing_ && a.size_ == b.size_ ? 1 : 0;
}

}  // namespace vexport
