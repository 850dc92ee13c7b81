// SPDX-License-Identifier: GPL-3.0-or-later
// The DICOM reader (format id 240, .dcm): the first image of a file, native, run-length,
// baseline JPEG or JPEG 2000 coded. Grey images of 16 bits are stretched to their full range
// and, without KIMLOAD_16BIT, reduced to 8 bits.
#pragma once

#include "kba/formats/codec_contract.h"

int32_t KimLoadDICOMFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                               void* user);
WORD KimGetInfoDICOM(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
