// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/info_container.h"

#include <new>

// The container is handed out as a plain pointer that its owner frees with
// InfoDataAccessContainerFree.
InfoDataAccessContainer* InfoDataAccessContainerCreate() { return new (std::nothrow) InfoDataAccessContainer; }

void InfoDataAccessContainerFree(InfoDataAccessContainer* container) { delete container; }

void InfoDataAccessContainerAddExif(InfoDataAccessContainer* container, const CExifData* exif) {
  if (container) container->exif = exif;
}

void InfoDataAccessContainerAddIPTC(InfoDataAccessContainer* container, const PhotoInfo* iptc) {
  if (container) container->iptc = iptc;
}

void InfoDataAccessContainerAddXMP(InfoDataAccessContainer* container, const KimXMPData* xmp) {
  if (container) container->xmp = xmp;
}
