// SPDX-License-Identifier: GPL-3.0-or-later
// The document model's colour: a value kept in the model it was given in (RGB, CMYK, HSB, HSL,
// a palette entry, or a special kind) beside the RGB colour it is drawn with, an optional
// palette reference and a name; the conversions between the models, and the exchange record
// that carries a colour across the style faces.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/kstring.h"
#include "platform/win/types.h"
#include "vexport/model/obj_base.h"

namespace vexport {

class CKWPalette;

constexpr uint32_t kTypeColor = 10;

// Colour kinds.
constexpr BYTE kColorRgb = 0;
constexpr BYTE kColorCmyk = 1;
constexpr BYTE kColorHsb = 2;
constexpr BYTE kColorHsl = 3;
constexpr BYTE kColorPalette = 9;
constexpr BYTE kColorDeleted = 97;
constexpr BYTE kColorPaper = 98;
constexpr BYTE kColorNone = 99;

// The exchange record: the name follows NUL-terminated in as many bytes as the holder gives.
struct tagCOLORDATA {
  uint32_t kind;
  uint32_t value;
  uint32_t palette;
  char name[1];
};
constexpr size_t kColorDataNameAt = offsetof(tagCOLORDATA, name);

// Packed CMYK: cyan in bits 24-31, magenta 16-23, yellow 8-15, black 0-7 (per cent each).
// Packed HSB and HSL: hue (degrees) from bit 16, saturation in bits 8-15, brightness or
// lightness in bits 0-7 (per cent).
constexpr DWORD PackCmyk(DWORD c, DWORD m, DWORD y, DWORD k) { return c << 24 | m << 16 | y << 8 | k; }
constexpr DWORD PackHsx(DWORD hue, DWORD saturation, DWORD third) {
  return hue << 16 | (saturation & 0xFF) << 8 | (third & 0xFF);
}

DWORD RGBtoCMYK(COLORREF rgb);
COLORREF CMYKtoRGB(DWORD cmyk);
DWORD RGBtoHSB(COLORREF rgb);
COLORREF HSBtoRGB(DWORD hsb);
DWORD RGBtoHSL(COLORREF rgb);
COLORREF HSLtoRGB(DWORD hsl);

class CColor : public CObjBase {
 public:
  CColor() = default;
  explicit CColor(COLORREF rgb);
  CColor(const CColor& source);
  // From a record of `size` bytes: the name is read no further than the record's end.
  CColor(const tagCOLORDATA* record, size_t size);
  CColor& operator=(const CColor& source);

  uint32_t GetType() override { return kTypeColor; }
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;

  void SetRGB(BYTE red, BYTE green, BYTE blue);
  void SetRGB(COLORREF rgb);
  void SetCMYK(BYTE cyan, BYTE magenta, BYTE yellow, BYTE black);
  // Entry `index` of `palette`, which must outlive the colour (it is not counted).
  void SetPaletteEntry(CKWPalette* palette, DWORD index);
  // Converts to another kind (see the conversion rules in color.cpp).
  void SetType(BYTE kind);
  // A palette colour's entry takes the name as well.
  void SetName(const CKString& name);

  // Selector 1 the RGB colour; 2 to 5 the cyan, magenta, yellow or black amount as a grey;
  // any other selector white.
  COLORREF GetRGB(int selector) const;
  BYTE GetRed() const { return GetRValue(GetRGB(1)); }
  BYTE GetGreen() const { return GetGValue(GetRGB(1)); }
  BYTE GetBlue() const { return GetBValue(GetRGB(1)); }
  BYTE GetCyan() const { return CmykAmount(24); }
  BYTE GetMagenta() const { return CmykAmount(16); }
  BYTE GetYellow() const { return CmykAmount(8); }
  BYTE GetBlack() const { return CmykAmount(0); }
  // Lightens (positive) or darkens (negative) by that share of the room left, in per cent.
  void AdjustBright(int32_t amount);
  // Kind, value, palette field and name; false (nothing written) when the name does not fit.
  bool FillColorData(tagCOLORDATA* record, size_t size) const;
  // The drawn colour of entry `index` of the colour's palette, palette entries followed.
  COLORREF PalettetoRGB(DWORD index) const;

  BYTE Kind() const { return kind_; }
  DWORD Value() const { return value_; }
  COLORREF Display() const { return display_; }
  DWORD PaletteField() const { return palette_field_; }
  CKWPalette* Palette() const { return palette_; }
  const CKString& Name() const { return name_; }

 private:
  BYTE CmykAmount(int shift) const;
  // The value of `kind` for the drawn colour; `kept` for a kind without a model of its own.
  DWORD ValueFromDisplay(BYTE kind, DWORD kept) const;
  // The palette's entry the colour stands for, or null.
  CColor* Entry() const;
  void BecomePlain(BYTE kind, DWORD value, COLORREF display);

  BYTE kind_ = kColorRgb;
  COLORREF display_ = 0;
  DWORD value_ = 0;
  DWORD palette_field_ = 0;
  CKWPalette* palette_ = nullptr;
  CKString name_;
};

// A colour as an uncompressed object block, and read back from one into `color` (unchanged,
// with an error, when the block holds no colour).
int32_t SaveColorBlock(CStream* stream, CColor& color, uint32_t context);
int32_t LoadColorBlock(CStream* stream, CColor& color, CObjBase* parent);

}  // namespace vexport
