// SPDX-License-Identifier: GPL-3.0-or-later
// The editor and vector editor module windows as the shell needs them until the editors are
// built: each records the paths it is asked to load.
#pragma once

#include "klu/utils/recording_window.h"

class CKluEditor : public CRecordingWindow {
 public:
  CKluEditor();

  // Loads the path; nonzero on success.
  BOOL LoadPath(const wchar_t* path) {
    Record(path);
    return TRUE;
  }
};

class CKluVectorEditor : public CRecordingWindow {
 public:
  CKluVectorEditor();

  BOOL LoadPath(const wchar_t* path) {
    Record(path);
    return TRUE;
  }
};
