// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/print_colour_paths.h"

#include "kba/image_scaling.h"
#include "kba/kim_depth.h"
#include "kba/kim_icm.h"
#include "platform/gdi/dc.h"

namespace {

// Chooses how a photo's colours are converted for printing and carries the choice out.
// PlanPrintColours turns the settings and the image's depth and colour space into a path and a
// mode for the printer DC; PreparePrintImage follows that path to a new image or to a result that
// tells the caller what to ask or report. The composite itself is not deleted here.
bool IsTrueColourDepth(int bitsPerPixel) { return bitsPerPixel == 24 || bitsPerPixel == 48; }

PrintColourPath ConvertedPath(int printMode, bool useIcm, int bitsPerPixel, DWORD colourSpace) {
  const bool printerColour = useIcm && printMode != kPrintModePrinterOnly;
  // Tested first, so with colour management on, mode 0 takes this path whatever the image's depth
  // and colour space.
  if (printerColour && printMode == 0) return PrintColourPath::kOutsideDC;
  if (colourSpace != kColourSpaceEmbedded || !useIcm) return PrintColourPath::kPlain;
  if (!IsTrueColourDepth(bitsPerPixel)) return PrintColourPath::kAskDepth;
  // Colour management is on at this point, so this is the printer-only mode.
  if (!printerColour) return PrintColourPath::kToSpaceTrueColour;
  return printMode == 1 || printMode == 3 ? PrintColourPath::kForPrint : PrintColourPath::kToSpace;
}

// Images of more than 24 bits, and 16-bit grey, are made true colour; others are copied.
HIMAGE PlainCopy(HIMAGE image) {
  const int depth = KIMbpp(image);
  // A 32-bit or 48-bit image is made true colour, as is 16-bit grey; 8-bit and 24-bit images keep
  // their depth.
  return depth > 24 || depth == 16 ? KimMakeTrueColor(image, -1) : KimCreateImageFrom(image);
}

// The composite in sRGB, or kAskSpace when it cannot be converted.
PrintImageResult CopyToSpace(HIMAGE composite, bool trueColour, HIMAGE* out) {
  // The conversion works in place, so it is given a copy and the composite keeps its colours for a
  // later plain attempt.
  HIMAGE copy = KimCreateImageFromEx(composite, 0);
  if (!copy) return PrintImageResult::kNoMemory;
  if (!KimICMConvertImageToSpace(copy, KIM_ICM_TARGET_SRGB)) {
    KIMDeleteImage(copy);
    return PrintImageResult::kAskSpace;
  }
  if (trueColour && KIMbpp(copy) == 48) {
    const HIMAGE reduced = KimMakeTrueColor(copy, -1);
    KIMDeleteImage(copy);
    if (!reduced) return PrintImageResult::kNoMemory;
    copy = reduced;
  }
  *out = copy;
  return PrintImageResult::kReady;
}

PrintImageResult ForPrinterOutsideDC(HIMAGE composite, HDC printer, HIMAGE* out) {
  HIMAGE source = composite;
  if (KIMbpp(composite) == 16) {
    source = KIMCreateImage(KIMWidth(composite), KIMHeight(composite), 8);
    if (!source) return PrintImageResult::kNoMemory;
    if (!KimConvertColors(composite, source, 0, 35, 0, nullptr, nullptr, 0)) {
      KIMDeleteImage(source);
      return PrintImageResult::kNoMemory;
    }
  }
  int failed = 0;
  *out = KimICMGetImageForPrintOutsideDC(source, printer, failed);
  // Only the temporary 8-bit image is deleted; otherwise the source is the caller's composite.
  if (source != composite) KIMDeleteImage(source);
  if (*out) return PrintImageResult::kReady;
  // The flag set by the conversion separates a printer failure from an image that could not be
  // made.
  return failed ? PrintImageResult::kPrinterFailed : PrintImageResult::kNoMemory;
}

}  // namespace

PrintColourPlan PlanPrintColours(int printMode, bool useIcm, int bitsPerPixel, DWORD colourSpace) {
  PrintColourPlan plan;
  if (printMode == kPrintModeShellRoutine) {
    plan.path = PrintColourPath::kShellRoutine;
    return plan;
  }
  plan.printerColour = useIcm && printMode != kPrintModePrinterOnly;
  plan.path = ConvertedPath(printMode, useIcm, bitsPerPixel, colourSpace);
  // With colour management on, mode 0 gives ICM_DONE_OUTSIDEDC, mode 1 gives ICM_ON and mode 4
  // gives ICM_OFF.
  plan.icmMode = !plan.printerColour ? ICM_OFF : printMode == 0 ? ICM_DONE_OUTSIDEDC : ICM_ON;
  return plan;
}

PrintImageResult PreparePrintImage(HIMAGE composite, const PrintColourPlan& plan, HDC printer, bool plainAfterYes,
                                   HIMAGE* out) {
  *out = 0;
  // After the user's Yes the plan's path is ignored and the composite is copied without colour
  // conversion; the plan itself, with its DC mode, stays unchanged.
  if (!plainAfterYes) {
    switch (plan.path) {
      case PrintColourPath::kOutsideDC:
        return ForPrinterOutsideDC(composite, printer, out);
      case PrintColourPath::kForPrint:
        *out = KimICMGetImageForPrint(composite);
        // No image here leads to the question about printing without the conversion, not to a
        // memory error.
        return *out ? PrintImageResult::kReady : PrintImageResult::kAskSpace;
      case PrintColourPath::kToSpace:
      case PrintColourPath::kToSpaceTrueColour:
        return CopyToSpace(composite, plan.path == PrintColourPath::kToSpaceTrueColour, out);
      case PrintColourPath::kAskDepth:
        return PrintImageResult::kAskDepth;
      case PrintColourPath::kShellRoutine:
      case PrintColourPath::kPlain:
        break;
    }
  }
  *out = PlainCopy(composite);
  return *out ? PrintImageResult::kReady : PrintImageResult::kNoMemory;
}
