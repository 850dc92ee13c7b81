// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG XR writer: the shared container writer with alpha images coded beside the colours.
#include "kba/formats/jxr_codec.h"
#include "kba/formats/jxr_container_writer.h"

int32_t KimSaveJXRToStream(tagSTREAMCB* stream, HIMAGE image, int quality, bool grey_allowed, bool frequency_order,
                           int subsampling, KimProgressCallback progress, void* user) {
  return JxrSaveContainer(stream, image, quality, grey_allowed, frequency_order, subsampling, progress, user,
                          JxrFlavour::kJpegXr);
}

int32_t KimSaveHDPToStream(tagSTREAMCB* stream, HIMAGE image, int quality, bool grey_allowed, bool frequency_order,
                           int subsampling, KimProgressCallback progress, void* user) {
  return JxrSaveContainer(stream, image, quality, grey_allowed, frequency_order, subsampling, progress, user,
                          JxrFlavour::kHdPhoto);
}
