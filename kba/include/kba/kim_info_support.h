// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers around the metadata items: GPS coordinates between their rational and decimal
// forms, and the side files (XMP side-car, voice note) whose state an image's metadata
// depends on.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_info.h"
#include "platform/win/types.h"

// Signed decimal degrees of degrees, minutes and seconds: negative when `hemisphere` is 'S'
// or 'W' (either case) or the southern-or-western flag 1; 'N', 'E', 0 and other values keep
// the value positive.
KBA_API double GPSCoordinateToDegree(double degrees, double minutes, double seconds, int hemisphere);
// The same for a coordinate record; a part with denominator 0 counts as 0, a null record as 0.
KBA_API double GPSCoordinateToDegree(const GPSCoordinate* coordinate);
// Splits signed decimal degrees into whole degrees, whole minutes and seconds (rounded to the
// microsecond, so that 59.9999... seconds carry into the next minute) and the hemisphere
// letter: 'N' or 'S' on axis 0 (latitude), 'E' or 'W' on axis 1 (longitude). Null outputs are
// skipped; a value that is not finite counts as 0.
extern "C" KBA_API void DegreeToGPSCoordinate(double value, int axis, double* degrees, double* minutes, double* seconds,
                                              char* hemisphere);
// Rewrites a coordinate in place from its decimal value: whole degrees (denominator 1) and,
// with form 0, whole minutes (denominator 1) and seconds in thousandths (denominator 1000);
// with form 1 minutes in hundred-thousandths (denominator 100000) and seconds 0. Rounding
// carries into minutes and degrees; the reference letter stays. 1 on success; 0 for a null
// record or another form (the record unchanged).
extern "C" KBA_API int KimNormalizeGPSCoordinate(GPSCoordinate* coordinate, int form);

// Nonzero when the side files of the image file at `path` changed since the image's metadata
// was read: a side file the image read has another size or last-write time now, or is gone;
// or an XMP side-car appeared where the image read none though its format can have one. The
// last argument is reserved (callers pass 0). 0 for a null path or an invalid image.
extern "C" KBA_API int KimInfoCheckExternalDataFilesChanged(const wchar_t* path, HIMAGE image, int reserved);
// Writes the image's XMP packet to the XMP side-car of `path` (the path with its extension
// replaced by ".xmp"), through a temporary file renamed over the old one, and reports the
// change to the folder journal; the image's side-file record then describes the new file.
// Nonzero on success; 0 for null arguments, an invalid image, an image without XMP data or a
// failed write (an earlier side-car is then left as it was).
extern "C" KBA_API int KimWriteXMPDataFile(HIMAGE image, const wchar_t* path);
