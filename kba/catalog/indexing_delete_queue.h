// SPDX-License-Identifier: GPL-3.0-or-later
// The deferred deletions of the catalogue's indexing thread. A file that could not be deleted
// when it was asked to go (still open somewhere) is queued here; the indexing thread retries
// the queued files while it runs and deletes those still queued when it stops. Each removal is
// reported to the change journal. A file that is not there yet is looked for about once a
// second for a minute, since its writer may still move it into place. The queue takes paths
// only while the thread runs.
#pragma once

#include "platform/com/hresult.h"

// Queues a file for deletion: S_OK; E_INVALIDARG for a null or empty path or one of 260
// characters or more; E_UNEXPECTED when the indexing thread is not running; E_OUTOFMEMORY.
HRESULT KluQueueFileDeletion(const wchar_t* path);

// Run by the indexing thread: when it starts (the queue takes paths from then on), on its
// rounds (queued files that can now be deleted are), and when it stops (every queued file is
// deleted as far as it can be, and the queue refuses paths again).
void KluIndexingDeleteQueueStart();
void KluIndexingDeleteQueuedFiles();
void KluIndexingDeleteQueueStop();
