// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/properties/information_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "kba/kim_info.h"
#include "kbadlgs/properties/information_page_list.h"
#include "kbadlgs/res/information_page_ids.h"
#include "platform/ui/list_view.h"
#include "platform/win/clock.h"

namespace {

// Shows one photo's values as grouped rows and holds corrections until they are saved. LoadData
// rebuilds the rows and clears the changed flags; edit results then reach WindowProc, which hands
// them to AcceptText or AcceptDate. These parse the entry, store the value with its flag and put
// the formatted text back into the edit result. IsModified reads the same flags, and SaveData
// writes just the flagged values to the item.
constexpr uint32_t kExposureTime = 16, kFNumber = 17, kFocalLength = 19, kFocalLength35 = 20, kIso = 21;
constexpr uint32_t kTaken = 12, kDigitized = 13;
// Equals the list's name column (180) plus its marker column (16), so the value column takes
// exactly the rest of the client width. Change it together with those two.
constexpr int kValueMargin = 196;

// The camera group's items, before the rest of the photo's values.
constexpr uint32_t kCameraItems[] = {70, 35, 36, 37, 77, 79, 181, 78, 88, 53, 76, 54, 55, 64, 65, 66, 87};

// Items that the catch-all at the end of the camera group leaves out: those of the other groups
// and those that describe the photo rather than the camera or the file.
constexpr uint32_t kNotCaughtItems[] = {
    85,  86,  1,   2,   3,   89,  4,   5,   8,   7,   6,   9,   41,  42,  43,  44,  46,  47,  48,  49,  50,
    51,  40,  87,  105, 107, 12,  13,  14,  83,  82,  84,  15,  16,  17,  18,  19,  20,  81,  21,  22,  23,
    24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  59,  60,  80,  61,  62,  63,  104, 67,  68,  69,
    73,  58,  70,  35,  36,  37,  77,  78,  53,  76,  54,  55,  79,  72,  64,  65,  66,  88,  91,  93,  94,
    99,  100, 101, 95,  97,  106, 98,  173, 96,  103, 102, 174, 175, 176, 177, 178, 179, 180};

// The camera group: its own items, then in ascending order every other item that no group and
// no exclusion claims, custom fields aside.
std::vector<uint32_t> CameraAndFileItems() {
  std::vector<uint32_t> items(std::begin(kCameraItems), std::end(kCameraItems));
  const auto listed = [](const auto& list, uint32_t id) {
    return std::find(std::begin(list), std::end(list), id) != std::end(list);
  };
  for (uint32_t id = kInfoFirstItem; id <= kInfoLastItem; ++id) {
    const bool custom = id >= kInfoFirstCustomField && id <= kInfoLastCustomField;
    // Both lists must be checked: item 181 stands in the camera list but not among the exclusions,
    // and would get a second row if only the exclusions were looked at.
    const bool claimed = listed(kCameraItems, id) || listed(kNotCaughtItems, id);
    if (!custom && !claimed) items.push_back(id);
  }
  return items;
}

// A number the text starts with (as the editors are typed in, "1.5 s" reads as 1.5); nothing
// when it starts with none or the number is not greater than 0.
std::optional<double> PositiveNumber(const wchar_t* text) {
  double number = 0;
  // Text after the number is ignored, but text before it is not: "f/2.8" is refused. The negated
  // comparison also turns away NaN, which a plain "number <= 0" would let through.
  if (std::swscanf(text, L"%lf", &number) != 1 || !(number > 0) || !std::isfinite(number)) return std::nullopt;
  return number;
}

void Show(MetadataEditResult& edit, const wchar_t* format, auto... values) {
  std::swprintf(edit.text, static_cast<size_t>(edit.size), format, values...);
}

}  // namespace

CInformationPP::CInformationPP() : CInformationListPage(IDD_INFORMATION_PAGE, IDC_INFORMATION_LIST, kValueMargin) {}

BOOL CInformationPP::OnInitDialog() {
  CInformationListPage::OnInitDialog();
  // The header belongs to the list control, so the base class has to attach the list before the
  // header window can be fetched.
  list.header.SubclassWindow(list.GetHeaderWindow());
  return TRUE;
}

void CInformationPP::AddGroup(IKdaItem* item, UINT headingId, int editKind, std::initializer_list<uint32_t> editable,
                              const std::vector<uint32_t>& fixed) {
  // The heading goes in first because rows are appended at the end; it is taken out again when no
  // row followed it.
  const int heading = AddInformationHeading(list, headingId);
  bool added = false;
  // The |= evaluates its right side each time. A short-circuiting || would stop adding rows after
  // the first one that succeeded.
  for (const uint32_t id : editable) added |= AddInformationValueRow(list, item, id, editKind, bReadOnly) >= 0;
  for (const uint32_t id : fixed) added |= AddInformationValueRow(list, item, id, MLE_NONE, bReadOnly) >= 0;
  if (!added) list.DeleteRow(heading);
}

void CInformationPP::LoadData(IKdaItem* item) {
  // Before the list is set up this returns without touching the flags either; afterwards each
  // load, even with a null item, drops the corrections not yet saved.
  if (!listReady) return;
  list.DeleteAllRows();
  iso.changed = fNumber.changed = focalLength35.changed = focalLength.changed = false;
  exposureTime.changed = taken.changed = digitized.changed = false;
  if (!item) return;
  // Holds a reference of its own while the rows are read, released after the last group.
  item->AddRef();
  AddGroup(item, IDS_INFO_GROUP_DATES, MLE_DATE, {kTaken, kDigitized}, {14});
  AddGroup(item, IDS_INFO_GROUP_MEDIUM, MLE_NONE, {}, {85, 86});
  AddGroup(item, IDS_INFO_GROUP_EXPOSURE, MLE_TEXT, {kIso, kExposureTime, kFNumber, kFocalLength, kFocalLength35},
           {81, 18, 22, 23, 24, 25, 27, 26, 34, 28, 29, 30, 31, 32, 33, 59, 60, 80, 61, 63, 104, 68, 69, 73, 58, 72});
  AddGroup(item, IDS_INFO_GROUP_POSITION, MLE_NONE, {}, {83, 82, 84});
  AddGroup(item, IDS_INFO_GROUP_CAMERA_FILE, MLE_NONE, {}, CameraAndFileItems());
  item->Release();
}

BOOL CInformationPP::AcceptText(MetadataEditResult& edit) {
  if (!edit.text || !edit.record || edit.size <= 0) return FALSE;
  // The entry and the text to show share one buffer. Each case must finish parsing before Show
  // overwrites it, and a refused entry leaves both the buffer and the stored value as they were.
  const wchar_t* text = edit.text;
  switch (edit.record->fieldId) {
    case kExposureTime: {
      if (!std::wcschr(text, L'/')) {
        const std::optional<double> seconds = PositiveNumber(text);
        if (!seconds) return FALSE;
        // The cap keeps the conversion within 32 bits, since casting a larger double is undefined.
        // An entry of "1.5" gives 150, stored as 150/100 and shown as "1.50 s"; "0.004" gives 0
        // here and takes the branch below, where it becomes 1/250.
        const auto hundredths = static_cast<uint32_t>(std::min(*seconds * 100, 4294967295.0));
        if (hundredths > 0) {
          exposureTime.value = {hundredths, 100};
          Show(edit, L"%.02f s", *seconds);
        } else {
          // Shorter than a hundredth of a second: kept as the fraction of a second it is.
          const auto fraction = static_cast<uint32_t>(std::lround(std::min(1 / *seconds, 4294967295.0)));
          exposureTime.value = {1, fraction};
          Show(edit, L"%d/%d s", 1, static_cast<int>(fraction));
        }
      } else {
        int numerator = 0, denominator = 0;
        // Both parts must be above 0, so "1/0" and "-1/60" are refused and the casts to unsigned
        // below cannot wrap. The fraction is kept as typed, not reduced: 2/60 stays 2/60.
        if (std::swscanf(text, L"%d/%d", &numerator, &denominator) != 2 || numerator <= 0 || denominator <= 0) {
          return FALSE;
        }
        exposureTime.value = {static_cast<uint32_t>(numerator), static_cast<uint32_t>(denominator)};
        Show(edit, L"%d/%d s", numerator, denominator);
      }
      exposureTime.changed = true;
      return TRUE;
    }
    case kFNumber:
    case kFocalLength:
    case kFocalLength35: {
      const std::optional<double> number = PositiveNumber(text);
      if (!number) return FALSE;
      // The stored value keeps the typed precision within a float, while the shown text may be
      // rounded: a focal length of 50.4 is stored as 50.4 and shown as "50 mm".
      const auto value = static_cast<float>(*number);
      if (edit.record->fieldId == kFNumber) {
        fNumber = {true, value};
        Show(edit, L"%.02f", *number);
      } else if (edit.record->fieldId == kFocalLength) {
        focalLength = {true, value};
        Show(edit, L"%d mm", static_cast<int>(std::lround(*number)));
      } else {
        focalLength35 = {true, value};
        Show(edit, L"%.0f mm", *number);
      }
      return TRUE;
    }
    case kIso: {
      int speed = 0;
      if (std::swscanf(text, L"%d", &speed) != 1 || speed <= 0) return FALSE;
      iso = {true, speed};
      Show(edit, L"%d", speed);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

BOOL CInformationPP::AcceptDate(MetadataEditResult& edit) {
  if (!edit.text || !edit.record || edit.size <= 0) return FALSE;
  // Picks the correction that the row's item stands for; a row of another item leaves this null
  // and is refused below.
  Edited<FILETIME>* date = edit.record->fieldId == static_cast<int32_t>(kTaken)       ? &taken
                           : edit.record->fieldId == static_cast<int32_t>(kDigitized) ? &digitized
                                                                                     : nullptr;
  FILETIME time{};
  // The conversion fails for a date that does not exist, such as 30 February, and the earlier
  // value then stays. It applies no time zone shift.
  if (!date || !SystemTimeToFileTime(&edit.time, &time)) return FALSE;
  *date = {true, time};
  // Uses the same formatter as the loaded rows, so a corrected date looks like one read from the
  // photo.
  const std::wstring shown = InformationDateText(static_cast<uint32_t>(edit.record->fieldId), time);
  std::swprintf(edit.text, static_cast<size_t>(edit.size), L"%ls", shown.c_str());
  return TRUE;
}

int CInformationPP::IsModified() {
  // The flags record that an entry was accepted, not that it differs: typing the old value again
  // counts as a change.
  return iso.changed || fNumber.changed || focalLength35.changed || focalLength.changed || exposureTime.changed ||
         taken.changed || digitized.changed;
}

int CInformationPP::SaveData(IKdaItem* item) {
  if (!item) return 1;
  item->AddRef();
  // Writes one value. The type and the union member that fill sets must agree; the value travels
  // inside the details, so the separate buffer argument is null. The changed flags stay set after
  // saving, and the next LoadData clears them.
  const auto write = [item](uint32_t id, uint8_t type, auto fill) {
    InfoItemDetails details{};
    details.id = id;
    details.type = type;
    fill(details);
    item->SetDetailValue(nullptr, &details);
  };
  if (iso.changed) write(kIso, kInfoTypeInteger, [&](InfoItemDetails& d) { d.value.integer = iso.value; });
  if (fNumber.changed) write(kFNumber, kInfoTypeFloat, [&](InfoItemDetails& d) { d.value.real = fNumber.value; });
  if (focalLength.changed) {
    write(kFocalLength, kInfoTypeFloat, [&](InfoItemDetails& d) { d.value.real = focalLength.value; });
  }
  if (focalLength35.changed) {
    write(kFocalLength35, kInfoTypeFloat, [&](InfoItemDetails& d) { d.value.real = focalLength35.value; });
  }
  if (exposureTime.changed) {
    write(kExposureTime, kInfoTypeRational, [&](InfoItemDetails& d) {
      d.value.rational.numerator = exposureTime.value.numerator;
      d.value.rational.denominator = exposureTime.value.denominator;
    });
  }
  if (taken.changed) write(kTaken, kInfoTypeFileTime, [&](InfoItemDetails& d) { d.value.time = taken.value; });
  if (digitized.changed) {
    write(kDigitized, kInfoTypeFileTime, [&](InfoItemDetails& d) { d.value.time = digitized.value; });
  }
  item->Release();
  return 1;
}

LRESULT CInformationPP::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The result tells the sender whether the entry was accepted. A message without an edit result
  // goes on to the base class.
  if (message == WM_METADATA_SETTEXT && lParam) return AcceptText(*reinterpret_cast<MetadataEditResult*>(lParam));
  if (message == WM_METADATA_SETDATE && lParam) return AcceptDate(*reinterpret_cast<MetadataEditResult*>(lParam));
  return CInformationListPage::WindowProc(message, wParam, lParam);
}
