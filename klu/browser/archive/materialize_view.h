// SPDX-License-Identifier: GPL-3.0-or-later
// Copying the items a browser shows (archived photos of media that are not plain files) into a
// folder on disk chosen by the user, then showing that folder with exactly the new copies
// selected, so that a command which needs real files can go on there.
#pragma once

#include <cstdint>
#include <string>

#include "kba/folder_items.h"

// What materialising asks of the window that shows the items.
class IMaterializeViewHost {
 public:
  virtual tagKdaContext* MediaContext() = 0;
  // The sink that hears the items' requests (an archived medium wanted), handed to the copies.
  virtual uintptr_t NotifySink() = 0;
  // The folder shown; null when none is open.
  virtual IKdaFolder* ShownFolder() = 0;
  virtual bool ShownFolderHasSelection() = 0;
  // The restore folder the user chose; false for any answer but OK.
  virtual bool ChooseRestoreFolder(std::wstring& folder) = 0;
  // The progress window: opened before the copying, told the number of files (done 0) and then
  // each copied file; true from `ShowProgress` when the user cancelled.
  virtual void OpenProgress() = 0;
  virtual bool ShowProgress(uint32_t done, uint32_t total) = 0;
  virtual void CloseProgress() = 0;
  // Shows the folder object bound to the location; takes over the reference on `folder`, closed
  // when refused. FALSE when the browser refuses it.
  virtual BOOL ShowFolder(IKluPath* location, IUnknown* folder) = 0;

 protected:
  ~IMaterializeViewHost() = default;
};

// Copies the shown folder's selected items, or every item without a selection, into the chosen
// folder and shows it. False when no folder is open, the user cancelled the choice, the copy
// failed or the browser refused the folder; what was copied before a cancel stays.
bool MaterializeShownItems(IMaterializeViewHost& host);
