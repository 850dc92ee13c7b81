// SPDX-License-Identifier: GPL-3.0-or-later
// Platform handles for sRGB and Lab, and a translation split over threads.
#pragma once

#include <vector>

#include "kba/kim_icm.h"

// The platform's standard sRGB file, the colour folder's sRGB file, the built-in sRGB
// profile or one made from the sRGB template: the first that opens. The caller closes it.
HPROFILE KimICMOpenSRGBProfile();
// The Lab identity profile, or null.
HPROFILE KimICMOpenLabProfile();
// The destination of a conversion: the profile when one is given, else sRGB.
HPROFILE KimICMOpenDestination(const BYTE* profile, int size);

struct KimICMSlice {
  DWORD first_row;
  DWORD rows;
};
// How a translation of width x height is split: one slice below 2 processors or 400
// pixels in either direction, else up to 4 slices, the last taking the remaining rows.
std::vector<KimICMSlice> KimICMPlanSlices(DWORD width, DWORD height, int processors);
// TranslateBitmapBits with the rows split as planned for the given processor count; the
// slices run on their own threads (the last on the caller's). Slices get no callback.
BOOL KimICMTranslateBitmapBitsOn(int processors, HTRANSFORM transform, PVOID source, BMFORMAT source_format,
                                 DWORD width, DWORD height, DWORD source_stride, PVOID destination,
                                 BMFORMAT destination_format, DWORD destination_stride, PBMCALLBACKFN callback,
                                 ULONG_PTR data);
// The same with the processors of the process.
BOOL KimICMTranslateBitmapBitsThreaded(HTRANSFORM transform, PVOID source, BMFORMAT source_format, DWORD width,
                                       DWORD height, DWORD source_stride, PVOID destination,
                                       BMFORMAT destination_format, DWORD destination_stride,
                                       PBMCALLBACKFN callback, ULONG_PTR data);
