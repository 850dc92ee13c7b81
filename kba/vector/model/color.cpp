// SPDX-License-Identifier: GPL-3.0-or-later
// The conversions work in single precision with truncation toward zero, as the colours that
// documents store were made so; RGBtoHSL alone rounds.
#include "kba/vector/model/color.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Red goes into the lowest byte: 255, 128, 0 gives 0x0080FF. Each channel is cut to 8 bits, so 256
// becomes 0 rather than 255.
DWORD Pack(int r, int g, int b) {
  return static_cast<DWORD>(r & 0xFF) | static_cast<DWORD>(g & 0xFF) << 8 | static_cast<DWORD>(b & 0xFF) << 16;
}

// Truncates, so 0.5 gives 127. Values above 1 wrap instead of saturating: 1.01 gives 257 and then
// 1, which is why callers keep their fractions within range.
int Channel(float value) { return static_cast<int>(value * 255) & 0xFF; }

struct Unit {
  float r, g, b;
};

Unit UnitsOf(DWORD rgb) {
  return {static_cast<float>(rgb & 0xFF) / 255, static_cast<float>((rgb >> 8) & 0xFF) / 255,
          static_cast<float>((rgb >> 16) & 0xFF) / 255};
}

// The hue in degrees (0 to 360) of channels with the given largest and spread.
float Hue(const Unit& c, float max, float delta) {
  // The spread must not be zero; both callers deal with greys before they get here.
  const float rc = (max - c.r) / delta, gc = (max - c.g) / delta, bc = (max - c.b) / delta;
  // The exact comparison works because max is a copy of one of the channels. On a tie red wins,
  // then green. Channels 1, 0.5, 0 give 1 - 0.5, that is 30 degrees.
  float hue = c.r == max ? bc - gc : c.g == max ? 2 + rc - bc : 4 + gc - rc;
  hue *= 60;
  // Reds leaning to blue come out negative: 1, 0, 0.5 gives -30, returned as 330.
  return hue < 0 ? hue + 360 : hue;
}

// One channel as a function of hue: a rise from m1 to m2 over 60 degrees, level to 180, a fall
// until 240, then m1. With 0.2 and 0.8, both 30 and 210 give 0.5. The hue is wrapped once, enough
// for 0 to 360 shifted by 120 either way.
float HslChannel(float m1, float m2, float h) {
  if (h > 360) h -= 360;
  if (h < 0) h += 360;
  if (h < 60) return m1 + (m2 - m1) * h / 60;
  if (h < 180) return m2;
  if (h < 240) return m1 + (m2 - m1) * (240 - h) / 60;
  return m1;
}

struct TypeName {
  BYTE type;
  const char* name;
};
// Both lookups at the end search this table, so a name taken from here reads back as its type.
constexpr TypeName kTypeNames[] = {{kColorRGB, "RGB"},         {kColorCMYK, "CMYK"},     {kColorHSB, "HSB"},
                                   {kColorHSL, "HSL"},         {kColorPalette, "Palette"}, {kColorDeleted, "Deleted"},
                                   {kColorPaper, "Paper"},     {kColorNone, "No color"}};

}  // namespace

// The hue gets the upper 16 bits, as 360 does not fit a byte: 30, 100, 50 gives 0x001E6432.
// Nothing is masked, so a saturation above 255 would run into the hue.
DWORD CColor::HSB(int h, int s, int b) {
  return static_cast<DWORD>(h) * 65536 + static_cast<DWORD>(s) * 256 + static_cast<DWORD>(b);
}

// The hue picks one of six 60-degree sectors and f is the position within it. Hue 30 at full
// saturation and brightness gives sector 0, f = 0.5, t = 0.5 and so 255, 127, 0.
DWORD CColor::HSBtoRGB(DWORD hsb) {
  const float s = static_cast<float>((hsb >> 8) & 0xFF) / 100, v = static_cast<float>(hsb & 0xFF) / 100;
  if (s == 0) return Pack(Channel(v), Channel(v), Channel(v));
  const float h = static_cast<float>(hsb >> 16) / 60;
  const int i = static_cast<int>(h) & 0xFF;
  const float f = h - static_cast<float>(i);
  const float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
  const float rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
  // The remainder brings hue 360, sector 6, back to sector 0, which is red.
  const float* const c = rgb[i % 6];
  return Pack(Channel(c[0]), Channel(c[1]), Channel(c[2]));
}

DWORD CColor::HSLtoRGB(DWORD hsl) {
  const float s = static_cast<float>((hsl >> 8) & 0xFF) / 100, l = static_cast<float>(hsl & 0xFF) / 100;
  if (s == 0) return Pack(Channel(l), Channel(l), Channel(l));
  const float h = static_cast<float>(hsl >> 16);
  // m2 and m1 are the largest and smallest channel, with the lightness midway between them.
  // Lightness 0.5 at full saturation gives 1 and 0.
  const float m2 = l <= 0.5f ? l * (1 + s) : l + s - l * s, m1 = 2 * l - m2;
  return Pack(Channel(HslChannel(m1, m2, h + 120)), Channel(HslChannel(m1, m2, h)),
              Channel(HslChannel(m1, m2, h - 120)));
}

// Truncation makes round trips inexact: hue 30 becomes 255, 127, 0 and returns as 29.
DWORD CColor::RGBtoHSB(DWORD rgb) {
  const Unit c = UnitsOf(rgb);
  const float max = std::max({c.r, c.g, c.b}), min = std::min({c.r, c.g, c.b});
  // Black leaves before the division by max.
  if (max == 0) return 0;
  const float delta = max - min, s = delta / max;
  const float hue = s == 0 ? 0 : Hue(c, max, delta);
  return HSB(static_cast<int>(hue), static_cast<int>(100 * s), static_cast<int>(100 * max));
}

DWORD CColor::RGBtoHSL(DWORD rgb) {
  const Unit c = UnitsOf(rgb);
  const float max = std::max({c.r, c.g, c.b}), min = std::min({c.r, c.g, c.b});
  const float l = (max + min) / 2;
  // Greys leave before the divisions by the spread, and their lightness is truncated: channel 127
  // gives 49.
  if (max == min) return HSL(0, 0, static_cast<int>(100 * l));
  const float delta = max - min;
  const float s = l <= 0.5f ? delta / (max + min) : delta / (2 - max - min);
  // Rounding can yield hue 360, for instance from 255, 0, 1; HSLtoRGB accepts it.
  return HSL(static_cast<int>(Hue(c, max, delta) + 0.5f), static_cast<int>(100 * s + 0.5f),
             static_cast<int>(100 * l + 0.5f));
}

// Black takes the smallest complement, so at least one of the other inks is 0. 255, 128, 0 gives
// inks 0, 49, 100, 0, packed as 0x00316400 with cyan on top.
DWORD CColor::RGBtoCMYK(DWORD rgb) {
  const int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  const int k = std::min({255 - r, 255 - g, 255 - b});
  const int c = (255 - r - k) * 100 / 255, m = (255 - g - k) * 100 / 255, y = (255 - b - k) * 100 / 255;
  return static_cast<DWORD>(c) << 24 | static_cast<DWORD>(m) << 16 | static_cast<DWORD>(y) << 8 |
         static_cast<DWORD>(k * 100 / 255);
}

// Black is added to each ink and the sum capped at 1, so a channel never goes negative. 0x00316400
// gives green 130, not the 128 it came from.
DWORD CColor::CMYKtoRGB(DWORD cmyk) {
  const float c = static_cast<float>(cmyk >> 24) / 100, m = static_cast<float>((cmyk >> 16) & 0xFF) / 100;
  const float y = static_cast<float>((cmyk >> 8) & 0xFF) / 100, k = static_cast<float>(cmyk & 0xFF) / 100;
  return Pack(Channel(1 - std::min(1.0f, c + k)), Channel(1 - std::min(1.0f, m + k)),
              Channel(1 - std::min(1.0f, y + k)));
}

// An entry colour's RGB comes from its palette; without one it shows black.
DWORD CColor::DisplayOf(BYTE type, DWORD value, DWORD previous) {
  switch (type) {
    case kColorRGB: return value;
    case kColorCMYK:
    case kColorPaper: return CMYKtoRGB(value);
    case kColorHSB: return HSBtoRGB(value);
    case kColorHSL: return HSLtoRGB(value);
    case kColorPalette:
    case kColorNone: return 0;
    // Other types, deleted entries among them, keep the colour shown so far.
    default: return previous;
  }
}

// The value is stored first because the display colour is derived from it. Palette and name are
// left alone, so callers reset those themselves.
void CColor::Set(BYTE type, DWORD value) {
  type_ = type;
  value_ = type == kColorNone ? 0 : value;
  display_ = DisplayOf(type, value_, display_);
}

CColor::CColor() = default;

CColor::CColor(DWORD rgb) : display_(rgb), value_(rgb) {}

CColor::CColor(const CColor& source) = default;

CColor::CColor(const tagCOLORDATA* record, size_t size) {
  // A record too short to reach its name is ignored whole, leaving the default colour.
  if (size < kColorDataNameAt) return;
  palette_ = record->palette;
  Set(static_cast<BYTE>(record->type), record->value);
  const size_t room = size - kColorDataNameAt;
  // The search for the terminator stops at the record's end, so an unterminated name is not read
  // beyond it.
  name_ = CKString(record->name, static_cast<int>(strnlen(record->name, room)));
}

CColor::CColor(const tagCOLORDATALITE* record) { SetCDLite(record); }

CColor::CColor(BYTE type, DWORD value) { Set(type, value); }

CColor::CColor(BYTE type, DWORD value, const CKString& name) : name_(name) { Set(type, value); }

// Numbers as by atoi after the tag's ':', each up to the next ':' (the last up to ','), then
// the name up to the next ','.
CColor::CColor(const CKString& text, BYTE type) {
  type_ = type;
  const std::string copy(text);
  const int count = type == kColorCMYK || type == kColorPaper ? 4 : 3;
  int numbers[4] = {};
  // "R:255,G:128,B:0,Orange" yields 255, 128 and 0, then the comma after the last number leads to
  // the name. When a separator is missing, the remaining numbers stay 0 and no name is taken.
  size_t at = copy.find(':');
  for (int i = 0; i < count && at != std::string::npos; ++i) {
    numbers[i] = std::atoi(copy.c_str() + at + 1);
    at = copy.find(i + 1 < count ? ':' : ',', at + 1);
  }
  if (at != std::string::npos) {
    const size_t end = copy.find(',', at + 1);
    name_ = CKString(copy.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1).c_str());
  }
  DWORD value = 0;
  if (count == 4) {
    value = static_cast<DWORD>(numbers[0] & 0xFF) << 24 | static_cast<DWORD>(numbers[1] & 0xFF) << 16 |
            static_cast<DWORD>(numbers[2] & 0xFF) << 8 | static_cast<DWORD>(numbers[3] & 0xFF);
  } else if (type == kColorHSB || type == kColorHSL) {
    value = HSB(numbers[0], numbers[1], numbers[2]);
  } else {
    value = Pack(numbers[0], numbers[1], numbers[2]);
  }
  Set(type, value);
}

// The fields are listed by hand here and in operator==, so a new field has to be added to both.
CColor& CColor::operator=(const CColor& source) {
  CObjBase::operator=(source);
  type_ = source.type_;
  display_ = source.display_;
  value_ = source.value_;
  palette_ = source.palette_;
  name_ = source.name_;
  return *this;
}

CColor::~CColor() = default;

void CColor::SetRGB(BYTE r, BYTE g, BYTE b) { SetRGB(Pack(r, g, b)); }

void CColor::SetRGB(DWORD rgb) {
  palette_ = 0;
  Set(kColorRGB, rgb);
}

void CColor::SetCMYK(BYTE c, BYTE m, BYTE y, BYTE k) {
  SetCMYK(static_cast<DWORD>(c) << 24 | static_cast<DWORD>(m) << 16 | static_cast<DWORD>(y) << 8 | k);
}

void CColor::SetCMYK(DWORD cmyk) {
  palette_ = 0;
  Set(kColorCMYK, cmyk);
}

void CColor::SetHSB(WORD h, BYTE s, BYTE b) { SetHSB(HSB(h, s, b)); }

void CColor::SetHSB(DWORD hsb) {
  palette_ = 0;
  Set(kColorHSB, hsb);
}

void CColor::SetHSL(WORD h, BYTE s, BYTE l) { SetHSL(HSL(h, s, l)); }

void CColor::SetHSL(DWORD hsl) {
  palette_ = 0;
  Set(kColorHSL, hsl);
}

void CColor::SetPalette(DWORD index) {
  Set(kColorPalette, index);
  palette_ = 0;
}

void CColor::SetPalette(BYTE, long) { SetPalette(value_); }

// The short record carries no name, so the old one is cleared rather than left on a different
// colour.
void CColor::SetCDLite(const tagCOLORDATALITE* record) {
  name_.Empty();
  palette_ = record->palette;
  Set(static_cast<BYTE>(record->type), record->value);
}

// Rewrites the value in the new model without going through Set, so the display colour does not
// drift. 0x0080FF turned to CMYK stores 0x00316400 but still shows green 128, where Set would show
// 130.
void CColor::SetType(BYTE type) {
  if (type == type_ || type == kColorDeleted) return;  // entries are deleted through their palette
  type_ = type;
  switch (type) {
    case kColorCMYK:
    case kColorPaper: value_ = RGBtoCMYK(display_); break;
    case kColorHSB: value_ = RGBtoHSB(display_); break;
    case kColorHSL: value_ = RGBtoHSL(display_); break;
    case kColorPalette: value_ = 0; break;
    default: value_ = display_; break;
  }
}

// The amount is a percentage: channels are scaled towards 0 and, when brightening, lifted by the
// same share. With 50, channel 100 becomes 49 + 127 = 176; with -50 it becomes 49. The clamp
// covers amounts beyond 100 either way, and the result is an RGB colour.
void CColor::AdjustBright(int amount) {
  if (amount == 0) return;
  const float d = static_cast<float>(amount) / 100;
  const int e = static_cast<int>((1 - std::fabs(d)) * 255);
  const int add = d > 0 ? static_cast<int>(d * 255) : 0;
  auto adjust = [&](int channel) { return std::clamp(channel * e / 255 + add, 0, 255); };
  SetRGB(Pack(adjust(GetRed()), adjust(GetGreen()), adjust(GetBlue())));
}

void CColor::Invert() { SetRGB(Pack(255 - GetRed(), 255 - GetGreen(), 255 - GetBlue())); }

// Kind 1 is the display colour. Kinds 2 to 5 show one ink, cyan to black, as a grey that darkens
// with the ink: 49 gives 130, so 0x828282. Other kinds give white.
DWORD CColor::GetRGB(int kind) const {
  if (kind == 1) return display_;
  const DWORD cmyk = GetCMYK();
  const int ink = kind >= 2 && kind <= 5 ? static_cast<int>((cmyk >> (8 * (5 - kind))) & 0xFF) : 0;
  return static_cast<DWORD>((100 - ink) * 255 / 100) * 0x010101u;
}

void CColor::GetCDLite(tagCOLORDATALITE* record) const { *record = {type_, value_, palette_}; }

// The name is shortened to fit and always terminated: four bytes of room take three characters.
// The size test guarantees a byte for the terminator and keeps the subtraction from wrapping.
bool CColor::FillColorData(tagCOLORDATA* record, size_t size) const {
  if (size <= kColorDataNameAt) return false;
  record->type = type_;
  record->value = value_;
  record->palette = palette_;
  const size_t length = std::min(static_cast<size_t>(name_.GetLength()), size - kColorDataNameAt - 1);
  std::memcpy(record->name, static_cast<const char*>(name_), length);
  record->name[length] = '\0';
  return true;
}

// Models with three numbers end the tags with a null and leave the fourth number unset, so readers
// must stop at the null. Types without numbers of their own, such as palette entries, are given as
// red, green and blue.
void CColor::TextNumbers(const char** tags, int* numbers) const {
  DWORD packed = 0;
  if (type_ == kColorCMYK || type_ == kColorPaper) {
    packed = GetCMYK();
    static const char* const kTags[] = {"C:", "M:", "Y:", "K:"};
    for (int i = 0; i < 4; ++i) numbers[i] = static_cast<int>((packed >> (24 - 8 * i)) & 0xFF);
    std::copy(kTags, kTags + 4, tags);
    return;
  }
  if (type_ == kColorHSB || type_ == kColorHSL) {
    packed = type_ == kColorHSB ? GetHSB() : GetHSL();
    numbers[0] = static_cast<int>(packed >> 16);
    numbers[1] = static_cast<int>((packed >> 8) & 0xFF);
    numbers[2] = static_cast<int>(packed & 0xFF);
    tags[0] = "H:";
    tags[1] = "S:";
    tags[2] = type_ == kColorHSB ? "B:" : "L:";
    tags[3] = nullptr;
    return;
  }
  numbers[0] = GetRed();
  numbers[1] = GetGreen();
  numbers[2] = GetBlue();
  tags[0] = "R:";
  tags[1] = "G:";
  tags[2] = "B:";
  tags[3] = nullptr;
}

// The numbers with their tags, each followed by `after` (the long form) or preceded by
// `between` from the second on (the short form).
CKString CColor::NumbersText(const char* after, const char* between) const {
  const char* tags[4];
  int numbers[4];
  TextNumbers(tags, numbers);
  CKString text;
  for (int i = 0; i < 4 && tags[i]; ++i) {
    CKString item;
    item.Format("%s%s%i%s", i ? between : "", tags[i], numbers[i], after);
    text += item;
  }
  return text;
}

// Gives "R:255,G:128,B:0," and then the name, the form the text constructor reads; the short form
// is "R:255 G:128 B:0".
CKString CColor::GetColorString() const { return NumbersText(",", "") + name_; }

CKString CColor::GetColorStringShort() const { return NumbersText("", " "); }

// Colours that look alike but differ in model, palette or name are unequal.
bool CColor::operator==(const CColor& other) const {
  return type_ == other.type_ && display_ == other.display_ && value_ == other.value_ && palette_ == other.palette_ &&
         name_.Compare(other.name_) == 0;
}

const char* CColor::GetTypeString() const { return GetColorTypeString(type_); }

const char* GetColorTypeString(int type) {
  for (const TypeName& entry : kTypeNames) {
    if (entry.type == type) return entry.name;
  }
  return "Undefined type";
}

BYTE GetColorTypeFromString(const CKString& text) {
  for (const TypeName& entry : kTypeNames) {
    if (text.Compare(entry.name) == 0) return entry.type;
  }
  return kColorNone;
}
