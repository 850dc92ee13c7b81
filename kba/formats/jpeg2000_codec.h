// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points of the JPEG 2000 reader (format id 170: .jp2, .jpc, .j2k, .j2c): JP2 files
// and bare code streams, decoded by OpenJPEG through the stream's own callbacks, so a stream
// without a name, a memory stream or a file at an offset decodes alike (the DICOM reader hands
// its fragments over as a memory stream).
#pragma once

#include "kba/formats/codec_contract.h"

// Stream reader: grey images of 8 bits (16 with KIMLOAD_16BIT above 8-bit samples), colour
// images of 24 bits (48 with KIMLOAD_16BIT above 8-bit samples); YCbCr files are turned into
// RGB. A preview request decodes fewer resolution levels and quality layers of large files.
int32_t KimLoadJPEG2000FromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                                  void* user);
// Information reader: size and depth from the headers.
WORD KimGetJPEG2000FileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
