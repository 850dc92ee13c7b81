// SPDX-License-Identifier: GPL-3.0-or-later
// The descriptor of a publish template: an XML text kept as a text object inside the template's
// page-engine document that names the template's kind (general layout, month or week calendar)
// and carries named calendar presets: its writer and its reader.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "klu/publish/publisher/calendar_records.h"
#include "platform/com/hresult.h"

class CEDOMW;

// Named presets in document order.
struct PublishPresetList {
  std::vector<std::pair<std::wstring, PublishCalendarSettings>> presets;
};

enum PublishTemplateKind { kTemplateKindUnsettled = 0, kTemplateGeneral = 1, kTemplateMonthCalendar = 2,
                           kTemplateWeekCalendar = 3 };

// What the reader fills in: the kind reached, whether a descriptor was seen, the presets.
struct TemplateInspection {
  int kind = kTemplateKindUnsettled;
  int seen = 0;
  PublishPresetList presets;
};

// The descriptor of one preset; 0, E_INVALIDARG for a calendar kind other than 1 to 4,
// E_UNEXPECTED for a field whose bits hold no listed value, E_OUTOFMEMORY. The text is empty on
// failure.
HRESULT WriteCalendarDescriptor(const wchar_t* presetName, const PublishCalendarSettings& settings,
                                std::wstring& text);
// Answers whether a descriptor was seen; stops at the first failed check.
int ReadTemplateDescriptor(const std::wstring& text, TemplateInspection& target);
// Reads the preset element at the document's main position.
void ReadCalendarPreset(CEDOMW& dom, TemplateInspection& target);
// Reads the style attributes of the document's current child element.
void ReadTextStyle(CEDOMW& dom, CalendarTextStyle& style);
