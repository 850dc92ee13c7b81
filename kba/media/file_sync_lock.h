// SPDX-License-Identifier: GPL-3.0-or-later
// The in-process file-sync lock: one reader/writer lock for all files of the process that the
// media loader takes for reading around each load and the bitmap core takes around its file
// reads and writes (through the hooks KdaInit gives it). Readers share it; a writer excludes
// every other holder; a thread that holds it for writing, or holds it alone, may take it again
// in either mode. A wait longer than 20 s lets the caller go on as if it held the lock.
#pragma once

#include "kba/file_sync.h"
#include "platform/win/types.h"

// Takes the lock: for reading with `forReading` 1, for writing with 0.
void KdaSyncLockFile(int forReading);
// Releases one hold.
void KdaSyncUnlockFile();
// The hooks of the bitmap core.
void KdaFileSyncReadStart();
void KdaFileSyncWriteStart();
void KdaFileSyncEnd();
