// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer module window as the shell needs it until the viewer is built: it records the
// paths it is started on.
#pragma once

#include "klu/utils/recording_window.h"

class CKluViewer : public CRecordingWindow {
 public:
  CKluViewer();

  // Starts on the path; nonzero on success.
  BOOL StartOnPath(const wchar_t* path, BOOL /*reuse*/) {
    Record(path);
    return TRUE;
  }
};
