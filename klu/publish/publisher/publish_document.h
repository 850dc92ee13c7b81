// SPDX-License-Identifier: GPL-3.0-or-later
// The publication model of the print publisher.
#pragma once

#include "klu/publish/publisher/template_descriptor.h"

class CPublishDocument {
 public:
  // Preset n's settings and its name; null and zeroed settings for n outside the list.
  static const wchar_t* GetPreset(const PublishPresetList* list, int n, PublishCalendarSettings* settings);
};
