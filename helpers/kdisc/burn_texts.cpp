// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/kdisc/burn_texts.h"

const char* BurnText(int id) {
  switch (id) {
    case kTextDiscBurn: return "Burning the disc";
    case kTextNameChanged: return "%s name \"%s\" was changed to \"%s\"";
    case kTextOperationFailed: return "The operation failed:";
    case kTextBurnFailed: return "The burn failed.";
    case kTextImageFile: return "Image file: %s";
    case kTextMakingVolume: return "Making the volume";
    case kTextImageBurn: return "Writing the image file";
    case kTextBurnDone: return "The burn is complete.";
    case kTextWriting: return "Writing";
    default: return "";
  }
}
