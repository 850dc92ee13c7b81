// SPDX-License-Identifier: GPL-3.0-or-later
// The MDM reader (format id 140, .mdm): a container whose fields and embedded JPEG image pass
// through a fixed byte substitution; the JPEG image goes to the JPEG reader.
#pragma once

#include <array>
#include <cstdint>

#include "kba/formats/codec_contract.h"

int32_t KimLoadMDMFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user);
WORD KimGetInfoMDM(tagKimFileRecord* record, const wchar_t* path, DWORD offset);

// The substitution from file bytes to real bytes: both halves of a byte through one
// permutation of 0 to 15.
std::array<uint8_t, 256> MdmSubstitution();
