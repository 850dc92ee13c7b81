// SPDX-License-Identifier: GPL-3.0-or-later
// The browser module window as the shell needs it until the browser is built: it records the
// locations it is sent to.
#pragma once

#include "klu/utils/recording_window.h"

class CKluBrowser : public CRecordingWindow {
 public:
  CKluBrowser();

  // Goes to the folder given as a path text.
  void BrowseToPath(const wchar_t* path) { Record(path); }
  // Starts the RAW converter on the selection; FALSE while nothing is selected.
  BOOL StartRawConverter() { return FALSE; }
};
