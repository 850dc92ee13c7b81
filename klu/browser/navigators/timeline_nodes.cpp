// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/navigators/timeline_nodes.h"

#include <cwchar>

#include "klu/shell/shell_helpers.h"
#include "platform/win/locale.h"

namespace {

// Builds the two strings a timeline node needs: the index query that finds its photos and the
// label that shows its name and count. Both functions branch on the node type and keep no state
// between calls. The period is read only for the dated types; the all and no-date nodes use a
// fixed query and a loaded text. Span and year labels are complete in one step, while the other
// types first get a name that a shared last step joins with the count.
constexpr UINT kAllPhotosText = 30164;
constexpr UINT kNoDateText = 30165;
constexpr size_t kMaxLabel = 260;

std::wstring DateText(const SYSTEMTIME& date, DWORD flags, const wchar_t* format) {
  wchar_t text[kMaxLabel] = {};
  // On failure the name is empty, and a label built from it shows only the count.
  if (GetDateFormatW(LOCALE_USER_DEFAULT, flags, &date, format, text, static_cast<int>(kMaxLabel)) == 0) return {};
  return text;
}

}  // namespace

std::wstring TimelineQueryText(TimelineNodeType type, const TimelinePeriod& period) {
  if (type == TimelineNodeType::kAll) return L"index://*";
  if (type == TimelineNodeType::kNoDate) return L"index://ct: notime";
  wchar_t text[96];
  std::swprintf(text, 96, L"index://ct: %i-%i-%i %i-%i-%i", period.from.wYear, period.from.wMonth, period.from.wDay,
                period.to.wYear, period.to.wMonth, period.to.wDay);
  return text;
}

std::wstring TimelineLabel(TimelineNodeType type, const TimelinePeriod& period, int count) {
  std::wstring name;
  wchar_t text[kMaxLabel];
  switch (type) {
    case TimelineNodeType::kAll: name = LoadText(kAllPhotosText); break;
    case TimelineNodeType::kNoDate: name = LoadText(kNoDateText); break;
    case TimelineNodeType::kSpan:
      std::swprintf(text, kMaxLabel, L"%i\u2014%i (%i)", period.from.wYear, period.to.wYear, count);
      return text;
    case TimelineNodeType::kYear: std::swprintf(text, kMaxLabel, L"%i (%i)", period.from.wYear, count); return text;
    case TimelineNodeType::kMonth: name = DateText(period.from, 0, L"MMMM"); break;
    // GetDateFormatW takes either a flag for a standard format or a format string, so the format
    // is null here and the flags are 0 for the month.
    case TimelineNodeType::kDay: name = DateText(period.from, DATE_SHORTDATE, nullptr); break;
  }
  std::swprintf(text, kMaxLabel, L"%ls (%i)", name.c_str(), count);
  return text;
}
