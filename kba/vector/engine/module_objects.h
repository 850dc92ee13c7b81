// SPDX-License-Identifier: GPL-3.0-or-later
// The small objects whose lives bracket the engine's start and a thread's attachment, made by
// class identifier through the support library's table of built-in classes (no reference).
#pragma once

#include "platform/com/unknown.h"

// Starts the engine (KvdInit, thread flag kKvdThreadScreenDC); its final Release stops it
// (KvdDone, flushing the clipboard) when the start succeeded.
IUnknown* KvdConstructModuleInit(int unit_kind);
// Attaches the calling thread with a screen device context; its final Release detaches it.
// A thread whose device context cannot be had stays unattached.
IUnknown* KvdConstructThreadInit(int unit_kind);
