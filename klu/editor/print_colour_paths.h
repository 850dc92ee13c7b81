// SPDX-License-Identifier: GPL-3.0-or-later
// How the editor prepares a photo's colours for the printer: which conversion the print mode
// of the colour-management settings, colour management itself, the image's depth and its
// colour space call for, and the colour handling the printer DC is then given.
#pragma once

#include "kba/kim.h"
#include "platform/win/types.h"

// The default print mode of the colour-management settings.
constexpr int kPrintModeStandard = 0;
// The print mode of the colour-management settings that hands the job to the application's
// own print routine.
constexpr int kPrintModeShellRoutine = 5;
// The mode that leaves colour handling to the printer without converting for it.
constexpr int kPrintModePrinterOnly = 4;
// The colour-space code of an image with an embedded profile.
constexpr DWORD kColourSpaceEmbedded = 2;

enum class PrintColourPath {
  kShellRoutine,      // the application's print routine prints the composite itself
  kOutsideDC,         // converted for the printer's profile here (16-bit grey first to 8 bits)
  kForPrint,          // a copy in the printing space, which the device converts
  kToSpace,           // a copy converted to sRGB, kept at its depth
  kToSpaceTrueColour, // a copy converted to sRGB, then made 24-bit
  kAskDepth,          // the depth cannot be converted: the user is asked to print without
  kPlain,             // no conversion: made true colour when deeper than 24 bits or 16-bit
};

struct PrintColourPlan {
  PrintColourPath path = PrintColourPath::kPlain;
  bool printerColour = false;  // the printer DC gets colour handling (not ICM_OFF)
  int icmMode = 0;             // ICM_OFF, ICM_ON or ICM_DONE_OUTSIDEDC
};

PrintColourPlan PlanPrintColours(int printMode, bool useIcm, int bitsPerPixel, DWORD colourSpace);

// The conversions that may fail, each answering the result the printing command acts on.
enum class PrintImageResult {
  kReady,         // `out` holds the image to print
  kNoMemory,      // message 30443
  kPrinterFailed, // message 30757
  kAskSpace,      // message 30753: print without the conversion?
  kAskDepth,      // message 30752: print without colour management?
};

// Makes the image to print from the composite along the plan (a new image in *out, the
// caller's to delete). kAskSpace and kAskDepth leave *out empty: after Yes the caller asks
// again with `plainAfterYes`.
PrintImageResult PreparePrintImage(HIMAGE composite, const PrintColourPlan& plan, HDC printer, bool plainAfterYes,
                                   HIMAGE* out);
