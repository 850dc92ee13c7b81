// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/publish_document.h"

const wchar_t* CPublishDocument::GetPreset(const PublishPresetList* list, int n, PublishCalendarSettings* settings) {
  if (!list || n < 0 || static_cast<size_t>(n) >= list->presets.size()) {
    if (settings) *settings = PublishCalendarSettings{};
    return nullptr;
  }
  if (settings) *settings = list->presets[n].second;
  return list->presets[n].first.c_str();
}
