// SPDX-License-Identifier: GPL-3.0-or-later
// The navigator window of the Manager as the shell needs it until the navigator trees are built:
// the one window that the Manager tab's navigator panel shows, made when the Manager tab opens
// and known to the options record while it lives.
#pragma once

#include "klu/utils/recording_window.h"

class CKluNavigator : public CRecordingWindow {
 public:
  CKluNavigator();
};
