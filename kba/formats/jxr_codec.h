// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points of the JPEG XR codec (format id 290: .jxr) and the HD Photo codec (format
// id 210: .hdp, .wdp), which share one container and jxrlib's coding of the image data.
#pragma once

#include "kba/formats/codec_contract.h"

// JPEG XR stream reader: every pixel format with a macroblock converter; alpha channels are
// attached (with KIMLOAD_KEEP_ALPHA) or composed onto white, CMYK becomes RGB, 16-bit results
// stay only with KIMLOAD_16BIT. A preview request takes the container's preview image.
int32_t KimLoadJXRFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user);
// JPEG XR information reader: size and depth from the container.
WORD KimGetJXRInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset);

// HD Photo stream reader: rows converted whole; alpha channels are dropped; a preview request
// may decode at a quarter of the size.
int32_t KimLoadHDPFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user);
WORD KimGetHDPInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset);

// Writers: 8-bit grey (with grey allowed), 16-bit grey, 24- and 48-bit colour; the JPEG XR
// writer also codes an 8- or 16-bit alpha image. Quality 1 to 100 (100 lossless), else the
// default JPEG quality; the subsampling code is the JPEG writer's (0 4:2:0, 1 4:2:2, 3 4:4:4).
int32_t KimSaveJXRToStream(tagSTREAMCB* stream, HIMAGE image, int quality, bool grey_allowed, bool frequency_order,
                           int subsampling, KimProgressCallback progress, void* user);
int32_t KimSaveHDPToStream(tagSTREAMCB* stream, HIMAGE image, int quality, bool grey_allowed, bool frequency_order,
                           int subsampling, KimProgressCallback progress, void* user);
