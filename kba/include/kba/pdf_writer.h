// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF writer for the programs: a document of pages, each filled with images, optionally a
// slide show whose pages carry a display time and a transition and whose sound plays from the
// first page. The writer is opaque; every call answers its export code (0 for success) and lets
// no exception out.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// How the writer compresses what it writes, and how far it reduces images.
struct CompressionTypes {
  int32_t content = 0;        // page content streams: 0 none, 1 Flate
  int32_t true_colour = 2;    // 24-bit images: 0 none, 1 Flate, 2 DCT
  int32_t other_images = 1;   // every other image: 0 none, 1 Flate (DCT is taken as Flate for palettes)
  int32_t fonts = 0;          // font streams: 0 none, 1 Flate
  int32_t level = 9;          // zlib level of streams that start with raw data
  int32_t jpeg_quality = 85;  // quality of DCT images
  int32_t resampling = 3;     // KIMNewSizeImageEx mode for reduced images of more than 8 bits
  int32_t resolution_limit = 96;  // pixels per inch of the page; 0 never reduces
};
static_assert(sizeof(CompressionTypes) == 32);

class CExportPDF;

// A new writer for the file (null without memory). With `slide_show` set, every page's
// transition lasts `transition_duration` seconds and `sound_file` (or none) plays from the
// first page. The texts are the document information; `producer` may be null.
KBA_API CExportPDF* CExportPDFExporter(const wchar_t* file_name, int slide_show, unsigned transition_duration,
                                       const wchar_t* sound_file, int default_interpolation,
                                       const CompressionTypes* types, const wchar_t* title, const wchar_t* subject,
                                       const wchar_t* keywords, const wchar_t* author, const wchar_t* producer);
// Finishes the file and frees the writer; a writer marked as cancelled leaves no file (null is
// ignored).
KBA_API void CExportPDFDeleter(CExportPDF* writer);

// A page of the media box `media` in points, whose drawing coordinates span `drawing`.
KBA_API int CExportPDFBeginPage(CExportPDF* writer, const RECT& media, const RECT& drawing);
// The image drawn into the rectangle in drawing coordinates (interpolation -1: the writer's).
KBA_API int CExportPDFPlaceImage(CExportPDF* writer, HIMAGE image, const RECT& rect, int interpolate);
// The current page's display time in seconds and its transition in the writer's codes.
KBA_API int CExportPDFSetPageSlideshowParams(CExportPDF* writer, unsigned duration, int effect);
KBA_API int CExportPDFEndPage(CExportPDF* writer);
// Marks the writer as cancelled: its deleter throws the unfinished file away.
KBA_API void CExportPDFCancel(CExportPDF* writer);
