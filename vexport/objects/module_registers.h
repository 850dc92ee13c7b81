// SPDX-License-Identifier: GPL-3.0-or-later
// Module-wide services the document, storage, table and view code share: the table of the
// document model's clipboard formats, the draw quality of new views, the list of live
// documents and the chain of document notifications, the compaction of a compound file and the making of a temporary working file.
#pragma once

#include <cstdint>

#include "platform/win/types.h"
#include "vexport/model/notify.h"
#include "vexport/model/server.h"

namespace vexport {

// The thirteen clipboard format numbers of the document model, registered at load.
const UINT* GetClipboardFormatTable();
// The anti-aliased quality a new view gives its device.
int32_t GetDefaultQuality();

// The list of live document objects, one node per document that does not own it, newest
// first. It exists from the pack's load to its unload.
CStdServer* DocList();
// Makes the list when there is none.
void DocListCreate();
// Releases the list (the documents stay) and forgets it.
void DocListFree();
// Each does nothing without a list or a document.
void DocListAdd(void* document);
void DocListRemove(void* document);

// The module-wide chain of notifications about documents (newest first, each with a reference
// of the chain), empty at load and released at unload.
CNotify* DocumentNotifications();
void AddDocumentNotification(CNotify* notify);
// Releases the chain's reference; nothing when the notification is not in the chain.
void RemoveDocumentNotification(CNotify* notify);

// Rewrites the compound file without its unused space: its whole content is copied into a
// temporary storage and from there into a new file that then takes the file's place, so a
// failing copy leaves the file as it was. E_INVALIDARG for a null name, else the error of
// the step that failed.
HRESULT CompactStorageFile(const char* name);
// Creates a new uniquely named file "~KO..." in the temporary folder and writes its name into
// `name` (room for MAX_PATH bytes): empty without a source, else a writable copy of the
// source. 1 on success; 0 with `name` empty and no file left behind on failure.
int MakeTempFileCopy(const char* source, char* name);

}  // namespace vexport
