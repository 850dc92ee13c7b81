// SPDX-License-Identifier: GPL-3.0-or-later
// The image steps of batch conversion that the filter engine calls: resizing by a rule, a new
// canvas with the picture placed by an anchor, a picture composited over another, the new
// file name from a rename template, and the removal of EXIF and special data.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"

// Rules of KimConvertResize: 0 and above 11 keep the size; 1 fit inside; 2 width; 3 height;
// 4 exact; 5 refused; 6 pixel count; 7 per cents; 8 shorter side, cropped; 9 width, height
// cropped; 10 height, width cropped; 11 cover, cropped.
//
// `width` and `height` go in as the request and come back as the output (the crop's size for
// the cropping rules). Without a destination only the size is computed; with one the source
// is resized into it (the destination of the source's depth for alpha; else 24 or 48 bits)
// with the interpolation code of IPLResize and the crop aligned by `alignment` (bits 0-1: 1
// top, 2 bottom, else centred; bits 2-3: 1 left, 2 right, else centred). `alpha` resizes
// pictures of 16 bits or 8 bits and less as one channel. 1 done, 0 failed.
KBA_API int KimConvertResize(HIMAGE source, HIMAGE destination, uint32_t& width, uint32_t& height, uint32_t mode,
                             uint32_t interpolation, uint32_t alignment, int alpha);
// The same, the source's transparency resized alongside and attached to the destination.
KBA_API int KimConvertResizeTransparent(HIMAGE source, HIMAGE destination, uint32_t& width, uint32_t& height,
                                        uint32_t mode, uint32_t interpolation, uint32_t alignment, int alpha);

// A new picture of width x height of the image's depth (and palette) filled with the colour,
// the image placed by the anchor (0 centre, 1 top left, 2 top centre, 3 top right, 4 bottom
// left, 5 bottom centre, 6 bottom right, 7 middle left, 8 middle right, others top left) and
// cut where it does not fit; 0 on failure.
KBA_API HIMAGE KimConvertResizeCanvas(HIMAGE image, int width, int height, uint32_t colour, uint32_t anchor);

// Composites the overlay over the picture (and its alpha, when given) in place, placed by an
// anchor (1 top left, 2 and 9 top centre, 3 top right, 4 bottom left, 5 and 10 bottom centre,
// 6 bottom right, 7 and 11 middle left, 8 and 12 middle right, any other the centre) and the
// offsets, turned by quarter turns, fitted, embossed and blended by a mode. 1 when the
// composite succeeded, else 0.
KBA_API int KimConvertAddOverlayImage(HIMAGE base, HIMAGE base_alpha, HIMAGE overlay, int use_transparency,
                                      HIMAGE overlay_alpha, int x, int y, uint32_t anchor, uint32_t rotation, int fit,
                                      int emboss, uint32_t direction, uint32_t blend_mode);

// The name for `path` (only its file name counts): name template and extension template
// expanded, joined by a dot (just the name for an empty extension), each cut at 255
// characters; allocated with new[], freed by the caller with delete[]. `source` names the file
// whose metadata and date are used (null: the path); `use_file_time` takes the date from its
// last write, else from the picture's date taken (or the file's creation). The counter is
// padded to `counter_width` digits (held to 1..10). Null for a null argument, an empty name,
// or a name that could leave the folder: made only of dots and blanks, or holding a slash
// or a control character.
KBA_API wchar_t* KimConvertRenameW(const wchar_t* path, const wchar_t* name_template,
                                   const wchar_t* extension_template, int counter, int counter_width,
                                   int use_file_time, const wchar_t* source);
// Removes the image's special-data section and, unless `keep` is set, its EXIF block (and the
// metadata source that read from it).
KBA_API void KimDropExifAndSpecialData(HIMAGE image, int keep);

// True for an 8-bit image whose 256 colour-table entries are (i, i, i) for i = 0 to 255.
KBA_API bool KimIsGrey8(HIMAGE image);
