// SPDX-License-Identifier: GPL-3.0-or-later
// The small objects whose lives bracket the engine's start and a thread's attachment, made by
// class identifier through the support library's table of built-in classes (no reference).
#pragma once

#include "platform/com/guid.h"
#include "platform/com/unknown.h"

#include "kba/orv_global.h"
DEFINE_GUID(CLSID_CKvdThreadInit, 0xDC4F7910, 0xCBE6, 0x4296, 0x95, 0x2B, 0xAA, 0x52, 0x4C, 0x3A, 0x30, 0x4D);
DEFINE_GUID(CLSID_CKvdImpersonateInit, 0xD40372B0, 0x8E1A, 0x4C3E, 0x92, 0xD1, 0x21, 0xC8, 0x08, 0x04, 0xA7, 0xBB);

// Starts the engine (KvdInit, thread flag kKvdThreadScreenDC); its final Release stops it
// (KvdDone, flushing the clipboard) when the start succeeded.
IUnknown* KvdConstructModuleInit(int unit_kind);
// Attaches the calling thread with a screen device context; its final Release detaches it.
// A thread whose device context cannot be had stays unattached.
IUnknown* KvdConstructThreadInit(int unit_kind);
// Lets the calling thread act for the main thread (KvdImpersonateMainThread); its final Release
// reverts that when it succeeded.
IUnknown* KvdConstructImpersonateInit(int unit_kind);
// Makes the three classes, and the unit and UI managers', known to the component engine (or withdraws
// them), so that creating them by class identifier reaches these objects.
void KvdRegisterModuleClasses(bool registered);
