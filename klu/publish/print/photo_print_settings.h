// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of printing one photo: its printed size, its place on the sheet, the paper turn
// and the caption. Lengths are micrometres on the physical sheet (25400 to the inch). The
// record is stored value by value below a settings key (a preset's key or the last used one).
#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi/font.h"
#include "platform/win/types.h"

enum PrintSizeType : int { kPrintSizeFit = 0, kPrintSizeActual = 1, kPrintSizeCustom = 2 };
enum PrintFitType : int { kPrintFitInside = 0, kPrintFitFill = 1 };
enum PrintPosType : int { kPrintPosAligned = 0, kPrintPosExplicit = 1 };

struct PhotoPrintSettings {
  BOOL printToFile = FALSE;
  int copies = 1;
  int sizeType = kPrintSizeFit;  // PrintSizeType
  int fitType = kPrintFitInside;  // PrintFitType
  int imageWidth = 101600;
  int imageHeight = 152400;
  int posType = kPrintPosAligned;  // PrintPosType
  int posAlign = 4;  // 0..8: top left, top centre, ... bottom right
  int imageLeft = 0;
  int imageTop = 0;
  int units = 0;  // 0 millimetres, 1 inches
  BOOL autoRotate = TRUE;
  BOOL caption = FALSE;
  std::wstring captionTemplate = L"{NAME#S:\".\"}{EXT}";
  std::wstring captionText;  // the template expanded for the photo; never stored
  LOGFONTW captionFont{};
  int captionPos = 1;    // 0 above the image, 1 below
  int captionAlign = 1;  // 0 left, 1 centre, 2 right
};

// The longest caption text an expansion gives.
constexpr size_t kPhotoCaptionMaxLength = 4096;

// The screen's vertical resolution in dots per inch (96 without a screen), which caption font
// heights are given in.
int ScreenDpiY();

// Micrometres per display unit: 1000 for millimetres, 25400 for inches.
int PhotoPrintUnitFactor(int units);
// A length shown in the unit, back in micrometres: value x factor + 0.5, truncated toward zero.
int PhotoPrintLengthFromUnit(double value, int units);

// Every field at its default; the caption font is the dialog font at 14 points for the
// screen's vertical resolution.
void ResetPhotoPrintSettings(PhotoPrintSettings& settings);
// Resets the record, then (unless only defaults are asked for) reads every stored value but the
// copies from the key, each with the current value as its default.
void LoadPhotoPrintSettings(const wchar_t* key, bool defaultsOnly, PhotoPrintSettings& settings);
// Writes every value, the copies among them, under the key.
void SavePhotoPrintSettings(const wchar_t* key, const PhotoPrintSettings& settings);

// The printed height that keeps a photo of width x height pixels in proportion at the printed
// width, in 64-bit arithmetic and truncated; 0 for a photo without width.
int PhotoPrintHeightForWidth(int printedWidth, int width, int height);
