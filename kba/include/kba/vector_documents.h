// SPDX-License-Identifier: GPL-3.0-or-later
// Fast readers of the page engine's vector documents, stored as a bare packet stream or as a
// zip package holding the stream ("content.kvd") and a preview bitmap ("preview.bmp"): the
// package's preview, the stream header with its entries, and the walk over the packets.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

// A packet in the vector pack's run-time form (the pack owns its layout).
struct tagORVTRANSPORTHEADER_RT;

// Filter of the walk: (caller's pointer, packet type, the packet's word at offset 8, continue,
// want); both flags start at 0.
using KvdPacketFilter = void (*)(void* user, uint32_t type, uint32_t word, int& proceed, int& want);
// Receiver of a wanted packet; the record is freed when it returns.
using KvdPacketReceiver = void (*)(void* user, tagORVTRANSPORTHEADER_RT* record, int& proceed);

// The package's preview bitmap without its file header (information header, palette, pixels)
// in a movable global block for the caller to free, or null.
extern "C" KBA_API HGLOBAL Kvd4xLoadCompressedPreviewData(const char* path);
// The stream header (92 bytes) and its entries (12 bytes each) in a movable global block for
// the caller to free, or null.
extern "C" KBA_API HGLOBAL Kvd4xLoadHeader(const wchar_t* path);
// Walks the packets, handing the wanted ones to the receiver in the vector pack's run-time
// form, through the vector pack beside the program (libvexport.so). E_UNEXPECTED while the
// pack is not there, E_INVALIDARG for a missing path or callback, E_FAIL for a stream that is
// not one or is cut short, E_OUTOFMEMORY.
extern "C" KBA_API HRESULT Kvd4xFastEnumPacket(const wchar_t* path, KvdPacketFilter filter, KvdPacketReceiver receive,
                                               void* user);
