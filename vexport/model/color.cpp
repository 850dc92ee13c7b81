// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/color.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vexport/model/object_stream.h"
#include "vexport/model/palette.h"
#include "vexport/model/stream.h"

namespace vexport {
namespace {

// Palette entries that stand for entries again are followed this far, no further (an entry
// that stands for itself would otherwise be followed for ever).
constexpr int kPaletteDepth = 16;

double Channel(BYTE c) { return c / 255.0; }

// trunc(x * 255), kept to a byte for values out of range.
BYTE ChannelByte(double x) { return static_cast<BYTE>(std::clamp(static_cast<int32_t>(x * 255), 0, 255)); }

// The hexcone hue in degrees (0 to 360) of channels whose largest and smallest differ.
double Hue(double r, double g, double b, double max, double delta) {
  const double sector = max == r ? (g - b) / delta : max == g ? 2 + (b - r) / delta : 4 + (r - g) / delta;
  const double hue = sector * 60;
  return hue < 0 ? hue + 360 : hue;
}

// The ramp of the HSL conversion at a hue (any number of degrees).
double HueRamp(double m1, double m2, double hue) {
  hue = std::fmod(hue, 360.0);
  if (hue < 0) hue += 360;
  if (hue < 60) return m1 + (m2 - m1) * hue / 60;
  if (hue < 180) return m2;
  if (hue < 240) return m1 + (m2 - m1) * (240 - hue) / 60;
  return m1;
}

DWORD Field(DWORD packed, int shift) { return packed >> shift & 0xFF; }

}  // namespace

DWORD RGBtoCMYK(COLORREF rgb) {
  const DWORD c = 255 - GetRValue(rgb), m = 255 - GetGValue(rgb), y = 255 - GetBValue(rgb);
  const DWORD k = std::min({c, m, y});
  return PackCmyk((c - k) * 100 / 255, (m - k) * 100 / 255, (y - k) * 100 / 255, k * 100 / 255);
}

COLORREF CMYKtoRGB(DWORD cmyk) {
  const double black = Field(cmyk, 0) / 100.0;
  auto channel = [black](DWORD amount) { return ChannelByte(1 - std::min(1.0, amount / 100.0 + black)); };
  return RGB(channel(Field(cmyk, 24)), channel(Field(cmyk, 16)), channel(Field(cmyk, 8)));
}

DWORD RGBtoHSB(COLORREF rgb) {
  const double r = Channel(GetRValue(rgb)), g = Channel(GetGValue(rgb)), b = Channel(GetBValue(rgb));
  const double max = std::max({r, g, b}), min = std::min({r, g, b});
  const double saturation = max == 0 ? 0 : (max - min) / max;
  const double hue = saturation == 0 ? 0 : Hue(r, g, b, max, max - min);
  return PackHsx(static_cast<DWORD>(hue), static_cast<DWORD>(saturation * 100), static_cast<DWORD>(max * 100));
}

COLORREF HSBtoRGB(DWORD hsb) {
  const double hue = hsb >> 16, s = Field(hsb, 8) / 100.0, v = Field(hsb, 0) / 100.0;
  if (Field(hsb, 8) == 0) return RGB(ChannelByte(v), ChannelByte(v), ChannelByte(v));
  const int sector = static_cast<int>(hue / 60);
  const double f = hue / 60 - sector;
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double r, g, b;
  switch (sector % 6) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
  return RGB(ChannelByte(r), ChannelByte(g), ChannelByte(b));
}

DWORD RGBtoHSL(COLORREF rgb) {
  const double r = Channel(GetRValue(rgb)), g = Channel(GetGValue(rgb)), b = Channel(GetBValue(rgb));
  const double max = std::max({r, g, b}), min = std::min({r, g, b});
  const double l = (max + min) / 2;
  if (max == min) return PackHsx(0, 0, static_cast<DWORD>(l * 100));
  const double delta = max - min;
  const double s = l <= 0.5 ? delta / (max + min) : delta / (2 - max - min);
  auto rounded = [](double v) { return static_cast<DWORD>(v + 0.5); };
  return PackHsx(rounded(Hue(r, g, b, max, delta)), rounded(s * 100), rounded(l * 100));
}

COLORREF HSLtoRGB(DWORD hsl) {
  const double hue = hsl >> 16, s = Field(hsl, 8) / 100.0, l = Field(hsl, 0) / 100.0;
  if (Field(hsl, 8) == 0) return RGB(ChannelByte(l), ChannelByte(l), ChannelByte(l));
  const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  const double m1 = 2 * l - m2;
  return RGB(ChannelByte(HueRamp(m1, m2, hue + 120)), ChannelByte(HueRamp(m1, m2, hue)),
             ChannelByte(HueRamp(m1, m2, hue - 120)));
}

CColor::CColor(COLORREF rgb) { SetRGB(rgb); }

CColor::CColor(const CColor& source) : CObjBase() { *this = source; }

CColor::CColor(const tagCOLORDATA* record, size_t size) {
  if (record == nullptr || size < kColorDataNameAt) return;
  kind_ = static_cast<BYTE>(record->kind);
  value_ = record->value;
  palette_field_ = record->palette;
  const size_t room = size - kColorDataNameAt;
  name_ = CKString(record->name, static_cast<int>(strnlen(record->name, room)));
  switch (kind_) {
    case kColorRgb: display_ = value_; break;
    case kColorCmyk:
    case kColorPaper: display_ = CMYKtoRGB(value_); break;
    case kColorHsb: display_ = HSBtoRGB(value_); break;
    case kColorHsl: display_ = HSLtoRGB(value_); break;
    case kColorPalette: display_ = PalettetoRGB(value_); break;
    case kColorNone: value_ = 0; break;
    default: break;
  }
}

CColor& CColor::operator=(const CColor& source) {
  kind_ = source.kind_;
  display_ = source.display_;
  value_ = source.value_;
  palette_field_ = source.palette_field_;
  palette_ = source.palette_;
  name_ = source.name_;
  return *this;
}

int32_t CColor::Load(CStream* stream, LoadContext* context) {
  CObjBase::Load(stream, context);
  BYTE kind = kind_;
  int32_t values[3] = {0, 0, 0};  // drawn colour, value, palette field
  stream->ReadByte(kind).ReadInts(values, 3);
  // A colour whose name cannot be read stays as it was.
  CKString name;
  if (stream->ReadString(name) != 0) return kErrLoadFailed;
  kind_ = kind;
  display_ = static_cast<COLORREF>(values[0]);
  value_ = static_cast<DWORD>(values[1]);
  palette_field_ = static_cast<DWORD>(values[2]);
  palette_ = nullptr;  // the document re-binds palette colours after loading
  name_ = name;
  return 0;
}

int32_t CColor::Save(CStream* stream, SaveContext*) {
  stream->WriteByte(kind_)
      .WriteInt(static_cast<int32_t>(display_))
      .WriteInt(static_cast<int32_t>(value_))
      .WriteInt(static_cast<int32_t>(palette_field_));
  stream->WriteString(name_);
  return 0;
}

void CColor::BecomePlain(BYTE kind, DWORD value, COLORREF display) {
  kind_ = kind;
  value_ = value;
  display_ = display;
  palette_field_ = 0;
  palette_ = nullptr;
}

void CColor::SetRGB(BYTE red, BYTE green, BYTE blue) { SetRGB(RGB(red, green, blue)); }

void CColor::SetRGB(COLORREF rgb) { BecomePlain(kColorRgb, rgb & 0xFFFFFF, rgb & 0xFFFFFF); }

void CColor::SetCMYK(BYTE cyan, BYTE magenta, BYTE yellow, BYTE black) {
  const DWORD cmyk = PackCmyk(cyan, magenta, yellow, black);
  BecomePlain(kColorCmyk, cmyk, CMYKtoRGB(cmyk));
}

void CColor::SetPaletteEntry(CKWPalette* palette, DWORD index) {
  BecomePlain(kColorPalette, index, 0);
  palette_ = palette;
  display_ = PalettetoRGB(index);
}

CColor* CColor::Entry() const {
  return kind_ == kColorPalette && palette_ != nullptr ? palette_->GetColor(value_) : nullptr;
}

COLORREF CColor::PalettetoRGB(DWORD index) const {
  const CColor* owner = this;
  for (int depth = 0; depth < kPaletteDepth && owner->palette_ != nullptr; ++depth) {
    const CColor* entry = owner->palette_->GetColor(index);
    if (entry == nullptr) return owner->display_;
    if (entry->kind_ != kColorPalette) return entry->display_;
    owner = entry;
    index = entry->value_;
  }
  return owner->display_;
}

DWORD CColor::ValueFromDisplay(BYTE kind, DWORD kept) const {
  switch (kind) {
    case kColorRgb: return display_;
    case kColorCmyk:
    case kColorPaper: return RGBtoCMYK(display_);
    case kColorHsb: return RGBtoHSB(display_);
    case kColorHsl: return RGBtoHSL(display_);
    case kColorPalette: return 0;
    default: return kept;
  }
}

// A palette colour becomes a deleted entry's copy only once that entry is marked deleted; to
// any other kind it takes its entry's name and converts its cached drawn colour. Any other
// colour converts its drawn colour; it ignores being marked deleted.
void CColor::SetType(BYTE kind) {
  if (kind == kind_) return;
  if (kind_ != kColorPalette) {
    if (kind == kColorDeleted) return;
    value_ = ValueFromDisplay(kind, display_);
    kind_ = kind;
    return;
  }
  const CColor* entry = Entry();
  if (kind == kColorDeleted) {
    if (entry != nullptr && entry->kind_ == kColorDeleted) *this = CColor(*entry);
    return;
  }
  if (entry != nullptr) name_ = entry->name_;
  value_ = ValueFromDisplay(kind, value_);
  kind_ = kind;
  palette_ = nullptr;
}

void CColor::SetName(const CKString& name) {
  name_ = name;
  if (CColor* entry = Entry()) entry->name_ = name;
}

COLORREF CColor::GetRGB(int selector) const {
  if (selector == 1) return kind_ == kColorPalette && palette_ != nullptr ? PalettetoRGB(value_) : display_;
  if (selector < 2 || selector > 5) return 0xFFFFFF;
  const BYTE amounts[] = {GetCyan(), GetMagenta(), GetYellow(), GetBlack()};
  const BYTE grey = static_cast<BYTE>((100 - amounts[selector - 2]) * 255 / 100);
  return RGB(grey, grey, grey);
}

BYTE CColor::CmykAmount(int shift) const {
  const DWORD cmyk = kind_ == kColorCmyk || kind_ == kColorPaper ? value_ : RGBtoCMYK(GetRGB(1));
  return static_cast<BYTE>(Field(cmyk, shift));
}

void CColor::AdjustBright(int32_t amount) {
  const COLORREF rgb = GetRGB(1);
  auto moved = [amount](int32_t level) {
    const int32_t room = amount < 0 ? level : 100 - level;
    return level + amount * room / 100;
  };
  if (GetRValue(rgb) == GetGValue(rgb) && GetRValue(rgb) == GetBValue(rgb)) {
    const BYTE grey = static_cast<BYTE>(moved(GetRValue(rgb) * 100 / 255) * 255 / 100);
    SetRGB(grey, grey, grey);
    return;
  }
  const BYTE kind = kind_;
  const DWORD hsl = kind_ == kColorHsl ? value_ : RGBtoHSL(rgb);
  const DWORD lighter = (hsl & ~0xFFu) | (static_cast<DWORD>(moved(static_cast<int32_t>(Field(hsl, 0)))) & 0xFF);
  BecomePlain(kColorHsl, lighter, HSLtoRGB(lighter));
  SetType(kind);
}

bool CColor::FillColorData(tagCOLORDATA* record, size_t size) const {
  const size_t length = static_cast<size_t>(name_.GetLength());
  if (record == nullptr || size < kColorDataNameAt + length + 1) return false;
  record->kind = kind_;
  record->value = value_;
  record->palette = palette_field_;
  std::memcpy(record->name, static_cast<const char*>(name_), length + 1);
  return true;
}

int32_t SaveColorBlock(CStream* stream, CColor& color, uint32_t context) {
  return StreamSaveObject(stream, &color, 0, context);
}

int32_t LoadColorBlock(CStream* stream, CColor& color, CObjBase* parent) {
  CObjBase* other = nullptr;
  const int32_t result = StreamLoadObjectInto(stream, &color, &other, parent);
  if (other != nullptr) {
    other->Release();
    return result < 0 ? result : kErrLoadFailed;
  }
  if (IsError(result)) return result < 0 ? result : kErrLoadFailed;
  return result;
}

}  // namespace vexport
