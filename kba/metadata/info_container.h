// SPDX-License-Identifier: GPL-3.0-or-later
// The metadata access container of an image: the data sources through which metadata items
// are read, one per record of the image. It refers to the records and never owns them.
#pragma once

class CExifData;
class PhotoInfo;
struct KimXMPData;

struct InfoDataAccessContainer {
  const CExifData* exif = nullptr;
  const PhotoInfo* iptc = nullptr;
  const KimXMPData* xmp = nullptr;
};

// A new container without sources, or null when memory fails.
InfoDataAccessContainer* InfoDataAccessContainerCreate();
// Frees the container with its sources (not the records they read); null is allowed.
void InfoDataAccessContainerFree(InfoDataAccessContainer* container);

void InfoDataAccessContainerAddExif(InfoDataAccessContainer* container, const CExifData* exif);
void InfoDataAccessContainerAddIPTC(InfoDataAccessContainer* container, const PhotoInfo* iptc);
void InfoDataAccessContainerAddXMP(InfoDataAccessContainer* container, const KimXMPData* xmp);
