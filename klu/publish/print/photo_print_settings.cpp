// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/print/photo_print_settings.h"

#include <cwchar>

#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"
#include "platform/win/mul_div.h"

namespace {

// These names tie stored values to fields for both loading and saving. Changing one makes values
// saved under the former name unreachable, and the field then loads its default.
constexpr wchar_t kPrintToFile[] = L"PrintToFile";
constexpr wchar_t kCopies[] = L"nCopies";
constexpr wchar_t kSizeType[] = L"sizeType";
constexpr wchar_t kFitType[] = L"fitType";
constexpr wchar_t kImageWidth[] = L"imageWidth";
constexpr wchar_t kImageHeight[] = L"imageHeight";
constexpr wchar_t kPosType[] = L"posType";
constexpr wchar_t kPosAlign[] = L"posAlign";
constexpr wchar_t kImageLeft[] = L"imageLeft";
constexpr wchar_t kImageTop[] = L"imageTop";
constexpr wchar_t kUnits[] = L"units";
constexpr wchar_t kAutoRotate[] = L"AutoRotate";
constexpr wchar_t kCaption[] = L"caption";
constexpr wchar_t kCaptionPos[] = L"captionPos";
constexpr wchar_t kCaptionAlign[] = L"captionAlign";
constexpr wchar_t kCaptionTemplate[] = L"wcsCaption";
constexpr wchar_t kCaptionFont[] = L"captionFont";

// The dialog font of the application at 14 points for the screen.
LOGFONTW DefaultCaptionFont() {
  // Zeroed first, so that if neither font can be read the result is still a defined record with
  // only its height set.
  LOGFONTW font{};
  HGDIOBJ dialogFont = theThemeManager.GetDialogFont();
  if (!dialogFont) dialogFont = GetStockObject(DEFAULT_GUI_FONT);
  if (dialogFont) GetObjectW(dialogFont, sizeof(font), &font);
  // A negative height asks for the character height without the internal leading. At 96 dpi, 14
  // points become 14 x 96 / 72, rounded to 19, so the field holds -19.
  font.lfHeight = -MulDiv(14, ScreenDpiY(), 72);
  return font;
}

int LoadInt(const wchar_t* key, const wchar_t* name, int current) {
  return KbaLoadRegIntW(key, name, current, 0, 0, 0);
}

}  // namespace

int ScreenDpiY() {
  // A null window gives the DC of the whole screen, which must be released again. Both a failed DC
  // and a zero answer lead to the fallback of 96.
  const HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// Every value other than 1 counts as millimetres, so a stray stored number still gives a usable
// factor.
int PhotoPrintUnitFactor(int units) { return units == 1 ? 25400 : 1000; }

int PhotoPrintLengthFromUnit(double value, int units) {
  // The added half also catches products that floating point leaves just under a whole number, so
  // 101.6 millimetres come back as 101600 and not 101599.
  return static_cast<int>(value * PhotoPrintUnitFactor(units) + 0.5);
}

void ResetPhotoPrintSettings(PhotoPrintSettings& settings) {
  settings = PhotoPrintSettings{};
  // The font depends on the running system, so it cannot be a member initialiser like the other
  // defaults. Assigning a fresh record above has cleared it.
  settings.captionFont = DefaultCaptionFont();
}

void LoadPhotoPrintSettings(const wchar_t* key, bool defaultsOnly, PhotoPrintSettings& settings) {
  // Must come before the reads, because each one passes the field's current value as its fallback;
  // without the reset, values from an earlier use of the record would survive.
  ResetPhotoPrintSettings(settings);
  if (defaultsOnly) return;
  settings.printToFile = KbaLoadRegBOOLW(key, kPrintToFile, settings.printToFile, 0);
  settings.sizeType = LoadInt(key, kSizeType, settings.sizeType);
  settings.fitType = LoadInt(key, kFitType, settings.fitType);
  settings.imageWidth = LoadInt(key, kImageWidth, settings.imageWidth);
  settings.imageHeight = LoadInt(key, kImageHeight, settings.imageHeight);
  settings.posType = LoadInt(key, kPosType, settings.posType);
  settings.posAlign = LoadInt(key, kPosAlign, settings.posAlign);
  settings.imageLeft = LoadInt(key, kImageLeft, settings.imageLeft);
  settings.imageTop = LoadInt(key, kImageTop, settings.imageTop);
  settings.units = LoadInt(key, kUnits, settings.units);
  settings.autoRotate = KbaLoadRegBOOLW(key, kAutoRotate, settings.autoRotate, 0);
  settings.caption = KbaLoadRegBOOLW(key, kCaption, settings.caption, 0);
  settings.captionPos = LoadInt(key, kCaptionPos, settings.captionPos);
  settings.captionAlign = LoadInt(key, kCaptionAlign, settings.captionAlign);
  wchar_t* text = KbaLoadRegStringW(key, kCaptionTemplate, settings.captionTemplate.c_str(), 0);
  // The text is copied into the record before the loaded buffer is freed. A null result keeps the
  // default template.
  if (text) settings.captionTemplate = text;
  KbaFreeLoadedStringW(text);
  KbaLoadRegFontW(key, kCaptionFont, &settings.captionFont);
}

// Each value goes out under the same name and with the same kind of call that
// LoadPhotoPrintSettings uses, so a new field needs a matching line in both. Failures are not
// reported to the caller.
void SavePhotoPrintSettings(const wchar_t* key, const PhotoPrintSettings& settings) {
  KbaSaveRegBOOLW(key, kPrintToFile, settings.printToFile, 0);
  KbaSaveRegIntW(key, kCopies, settings.copies, 0);
  KbaSaveRegIntW(key, kSizeType, settings.sizeType, 0);
  KbaSaveRegIntW(key, kFitType, settings.fitType, 0);
  KbaSaveRegIntW(key, kImageWidth, settings.imageWidth, 0);
  KbaSaveRegIntW(key, kImageHeight, settings.imageHeight, 0);
  KbaSaveRegIntW(key, kPosType, settings.posType, 0);
  KbaSaveRegIntW(key, kPosAlign, settings.posAlign, 0);
  KbaSaveRegIntW(key, kImageLeft, settings.imageLeft, 0);
  KbaSaveRegIntW(key, kImageTop, settings.imageTop, 0);
  KbaSaveRegIntW(key, kUnits, settings.units, 0);
  KbaSaveRegBOOLW(key, kAutoRotate, settings.autoRotate, 0);
  KbaSaveRegBOOLW(key, kCaption, settings.caption, 0);
  KbaSaveRegIntW(key, kCaptionPos, settings.captionPos, 0);
  KbaSaveRegIntW(key, kCaptionAlign, settings.captionAlign, 0);
  KbaSaveRegStringW(key, kCaptionTemplate, settings.captionTemplate.c_str(), 0);
  KbaSaveRegFontW(key, kCaptionFont, &settings.captionFont);
}

int PhotoPrintHeightForWidth(int printedWidth, int width, int height) {
  if (width <= 0) return 0;
  // Widening the first factor makes the whole product 64-bit: 152400 x 20000 is already beyond an
  // int. For a 3000 x 2000 photo printed 101600 wide the height is 67733.
  return static_cast<int>(static_cast<int64_t>(printedWidth) * height / width);
}
