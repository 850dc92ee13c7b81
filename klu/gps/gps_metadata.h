// SPDX-License-Identifier: GPL-3.0-or-later
// The GPS position of a photo's metadata: written from a dialog's position and removed from a
// file, which is then rewritten in its own format (metadata only where the format allows it).
#pragma once

#include "kba/kim.h"
#include "klu/gps/gps_track_match.h"
#include "platform/win/types.h"

// Writes the position into the image's GPS items: longitude and latitude with their reference
// letters (degrees to five decimals, minutes and seconds to three) and, when `altitude_known`,
// the altitude to three decimals. An unknown altitude removes the altitude item, so no older
// altitude stays with the new position. Nothing for a null image. Nonzero when every item was
// written.
int WritePositionToImage(HIMAGE image, const TrackPosition& position, bool altitude_known);

// Longitude and latitude only, at the same precision: the form that map links are built from.
int WriteCoordinatesToImage(HIMAGE image, const TrackPosition& position);

// Removes latitude, longitude and altitude from the photo at `path` and saves it back in its
// own format: JPEG files have their metadata rewritten, camera RAW and DNG their XMP side file,
// TIFF, HD Photo and JPEG XR files are saved whole. A photo without any of the three is left
// untouched. FALSE for a null path, another format, a file that does not load and a failed
// save; the read-only question is the caller's.
BOOL RemoveGpsFromFile(const wchar_t* path);
// Whether the format of the path's extension is one RemoveGpsFromFile handles.
bool CanRemoveGpsFromFile(const wchar_t* path);
