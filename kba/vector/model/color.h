// SPDX-License-Identifier: GPL-3.0-or-later
// `CColor`, the page engine's colour: kept in the model the user chose (RGB, CMYK, HSB, HSL, a
// palette entry, paper or none) with the RGB value shown for it and an optional name; the
// conversions between the models, the colour's text forms and its 12-byte record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/color_data.h"
#include "kba/kstring.h"
#include "kba/node_server.h"
#include "platform/win/types.h"

constexpr BYTE kColorRGB = 0;
constexpr BYTE kColorCMYK = 1;
constexpr BYTE kColorHSB = 2;
constexpr BYTE kColorHSL = 3;
constexpr BYTE kColorPalette = 9;
constexpr BYTE kColorDeleted = 97;
constexpr BYTE kColorPaper = 98;
constexpr BYTE kColorNone = 99;


// The record with the name behind it, NUL-terminated, in as many bytes as the record's holder
// gives it.
struct tagCOLORDATA {
  uint32_t type;
  uint32_t value;
  uint32_t palette;
  char name[1];
};
constexpr size_t kColorDataNameAt = offsetof(tagCOLORDATA, name);

class CColor : public CObjBase {
 public:
  CColor();
  explicit CColor(DWORD rgb);
  CColor(const CColor& source);
  // From a record of `size` bytes: the name is read no further than the record's end.
  CColor(const tagCOLORDATA* record, size_t size);
  explicit CColor(const tagCOLORDATALITE* record);
  CColor(BYTE type, DWORD value);
  CColor(BYTE type, DWORD value, const CKString& name);
  // Parses the long text form in the given type.
  CColor(const CKString& text, BYTE type);
  CColor& operator=(const CColor& source);
  ~CColor() override;

  void SetRGB(BYTE r, BYTE g, BYTE b);
  void SetRGB(DWORD rgb);
  void SetCMYK(BYTE c, BYTE m, BYTE y, BYTE k);
  void SetCMYK(DWORD cmyk);
  void SetHSB(WORD h, BYTE s, BYTE b);
  void SetHSB(DWORD hsb);
  void SetHSL(WORD h, BYTE s, BYTE l);
  void SetHSL(DWORD hsl);
  // An entry of the palette the colour refers to at the call; the reference is then dropped.
  void SetPalette(DWORD index);
  // The entry of the current value, through the current reference, which is then dropped; the
  // two arguments select nothing.
  void SetPalette(BYTE number, long index);
  void SetCDLite(const tagCOLORDATALITE* record);
  // Converts the value into another model; the display RGB stays.
  void SetType(BYTE type);
  void ConvertToRGB() { SetType(kColorRGB); }
  void ConvertToCMYK() { SetType(kColorCMYK); }
  void ConvertToHSB() { SetType(kColorHSB); }
  void ConvertToHSL() { SetType(kColorHSL); }
  void ConvertToPalette() { SetType(kColorPalette); }
  void SetName(const CKString& name) { name_ = name; }
  // Lightens (positive per cent) or darkens; the colour becomes RGB.
  void AdjustBright(int amount);
  // Its negative, as an RGB colour.
  void Invert();

  BYTE GetType() const { return type_; }
  const char* GetTypeString() const;
  operator DWORD() const { return display_; }
  DWORD GetValue() const { return value_; }
  BYTE GetRed() const { return display_ & 0xFF; }
  BYTE GetGreen() const { return (display_ >> 8) & 0xFF; }
  BYTE GetBlue() const { return (display_ >> 16) & 0xFF; }
  DWORD GetCMYK() const { return IsCMYKType() ? value_ : RGBtoCMYK(display_); }
  DWORD GetHSB() const { return type_ == kColorHSB ? value_ : RGBtoHSB(display_); }
  DWORD GetHSL() const { return type_ == kColorHSL ? value_ : RGBtoHSL(display_); }
  // The fields of the colour in the other models, each as its packed getter gives it.
  BYTE GetCyan() const { return GetCyan(GetCMYK()); }
  BYTE GetMagenta() const { return GetMagenta(GetCMYK()); }
  BYTE GetYellow() const { return GetYellow(GetCMYK()); }
  BYTE GetBlack() const { return GetBlack(GetCMYK()); }
  WORD GetHue() const { return GetHue(GetHSB()); }
  BYTE GetSaturation() const { return GetSaturation(GetHSB()); }
  BYTE GetBrightness() const { return GetBrightness(GetHSB()); }
  WORD GetHSLHue() const { return GetHSLHue(GetHSL()); }
  BYTE GetHSLSaturation() const { return GetHSLSaturation(GetHSL()); }
  BYTE GetHSLLumidity() const { return GetHSLLumidity(GetHSL()); }
  // The entry index of a palette colour, else 0 (two names of one operation).
  long GetPaletteIndex() const { return type_ == kColorPalette ? static_cast<long>(static_cast<int32_t>(value_)) : 0; }
  long GetPalette() const { return GetPaletteIndex(); }
  int GetPaletteNumber() const { return 0; }
  // Kind 1: the display RGB; 2 to 5: one ink (cyan, magenta, yellow, black) as a grey; else white.
  DWORD GetRGB(int kind) const;
  const CKString& GetName() const { return name_; }
  void GetCDLite(tagCOLORDATALITE* record) const;
  // Fills a record of `size` bytes: the name is cut to fit, always terminated; false when the
  // record has no room for its fields and a terminator.
  bool FillColorData(tagCOLORDATA* record, size_t size) const;
  CKString GetColorString() const;
  CKString GetColorStringShort() const;
  bool operator==(const CColor& other) const;
  bool operator!=(const CColor& other) const { return !(*this == other); }

  static DWORD HSBtoRGB(DWORD hsb);
  static DWORD HSLtoRGB(DWORD hsl);
  static DWORD RGBtoHSB(DWORD rgb);
  static DWORD RGBtoHSL(DWORD rgb);
  static DWORD RGBtoCMYK(DWORD rgb);
  static DWORD CMYKtoRGB(DWORD cmyk);
  static DWORD RGBtoPalette(DWORD) { return 0; }
  // h·65536 + s·256 + the brightness or lightness (two names of one operation).
  static DWORD HSB(int h, int s, int b);
  static DWORD HSL(int h, int s, int l) { return HSB(h, s, l); }

 private:
  bool IsCMYKType() const { return type_ == kColorCMYK; }
  // The fields of packed values; each line's names are one extraction.
  static BYTE GetCyan(DWORD v) { return static_cast<BYTE>(v >> 24); }
  static BYTE GetMagenta(DWORD v) { return static_cast<BYTE>((v >> 16) & 0xFF); }
  static BYTE GetYellow(DWORD v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
  static BYTE GetSaturation(DWORD v) { return GetYellow(v); }
  static BYTE GetHSLSaturation(DWORD v) { return GetYellow(v); }
  static BYTE GetBlack(DWORD v) { return static_cast<BYTE>(v & 0xFF); }
  static BYTE GetBrightness(DWORD v) { return GetBlack(v); }
  static BYTE GetHSLLumidity(DWORD v) { return GetBlack(v); }
  static WORD GetHue(DWORD v) { return static_cast<WORD>(v >> 16); }
  static WORD GetHSLHue(DWORD v) { return GetHue(v); }
  void Set(BYTE type, DWORD value);
  static DWORD DisplayOf(BYTE type, DWORD value, DWORD previous);
  // The four numbers of the text forms, in this colour's model.
  void TextNumbers(const char** tags, int* numbers) const;
  CKString NumbersText(const char* after, const char* between) const;

  BYTE type_ = kColorRGB;
  DWORD display_ = 0;
  DWORD value_ = 0;
  DWORD palette_ = 0;  // the palette an entry colour refers to
  CKString name_;
};

const char* GetColorTypeString(int type);
// The code of a type's text name (exact case); 99 for any other text.
BYTE GetColorTypeFromString(const CKString& text);
