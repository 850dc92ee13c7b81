// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/search/search_gps_page.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "kba/kim.h"
#include "kba/kim_info.h"
#include "kba/kim_loading.h"
#include "kba/registry.h"
#include "kbadlgs/open_save_dialogs.h"
#include "klu/gps/gps_from_map_dialog.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"

namespace {

// Edits a position as degrees, minutes and seconds per axis plus a distance, and passes it to the
// filter as signed decimal degrees. The members and the controls are two copies of the same
// values: Show writes members to controls, Read does the reverse. SetChecked calls Read, so code
// that changes members has to call Show before it, or the change is lost. A photo or the map
// dialog can supply the position, and both paths read the controls first. The field table, the
// spin edits and Values share one index.
constexpr wchar_t kPageValue[] = L"PageGPS";
// The load flags of a photo whose position is taken.
constexpr UINT kPositionLoadFlags = 1048979;
constexpr uint32_t kLongitudeItem = 82;
constexpr uint32_t kLatitudeItem = 83;

// The spin edits in table order: latitude degrees, minutes, seconds, longitude degrees, minutes,
// seconds, distance.
struct Field {
  int id;
  const wchar_t* value;
  // The range and step of the spin edit; except for the distance, the range also bounds the value
  // loaded from the registry.
  float minimum, maximum, step;
  const wchar_t* format;
  // Chooses the integer form of the spin edit, used here for the degrees.
  bool whole;
};
// The order must match Values(), because loops pair entry i with spin edit i and value i. A
// swapped row would save and show one value under another's name. The minutes and seconds end at
// 59.999 so that they stay below a full unit.
constexpr Field kFields[] = {
    {CSearchGPSPage::kLatDegId, L"GPS_LatDeg", 0, 90, 1, L"%4.5f\u00b0", true},
    {CSearchGPSPage::kLatMinId, L"GPS_LatMin", 0, 59.999f, 1, L"%6.3f'", false},
    {CSearchGPSPage::kLatSecId, L"GPS_LatSec", 0, 59.999f, 1, L"%5.3f\"", false},
    {CSearchGPSPage::kLonDegId, L"GPS_LonDeg", 0, 180, 1, L"%4.5f\u00b0", true},
    {CSearchGPSPage::kLonMinId, L"GPS_LonMin", 0, 59.999f, 1, L"%6.3f'", false},
    {CSearchGPSPage::kLonSecId, L"GPS_LonSec", 0, 59.999f, 1, L"%5.3f\"", false},
    {CSearchGPSPage::kDistanceId, L"GPS_Distance", 0.1f, 1000, 0.1f, L"%6.1f km", false},
};

// A fraction such as 3030/100 gives 30.3; a zero denominator gives 0 instead of a division by
// zero.
float Part(uint32_t numerator, uint32_t denominator) {
  return denominator == 0 ? 0.0f : static_cast<float>(numerator) / static_cast<float>(denominator);
}

// Reads one axis of the image's position; false when it has none.
bool ReadAxis(HIMAGE image, uint32_t item, char positive, CSearchGPSPage::Axis& axis) {
  GPSCoordinate coordinate{};
  InfoItemDetails details{};
  details.id = item;
  details.size = sizeof(coordinate);
  // Fails before the axis is touched, so the caller's values survive.
  if (!KimInfoGetDataValue(image, &coordinate, &details)) return false;
  axis.degrees = Part(coordinate.degrees_numerator, coordinate.degrees_denominator);
  axis.minutes = Part(coordinate.minutes_numerator, coordinate.minutes_denominator);
  axis.seconds = Part(coordinate.seconds_numerator, coordinate.seconds_denominator);
  const char letter = static_cast<char>(coordinate.reference & 0xFF);
  // The reference letter sits in the low byte. For latitude, where 'N' is positive, 'S' gives 1; a
  // missing letter counts as the positive side.
  axis.hemisphere = letter != 0 && letter != positive ? 1 : 0;
  return true;
}

}  // namespace

double CSearchGPSPage::Axis::Decimal() const {
  // 52 degrees, 30 minutes, 36 seconds: 36 / 60 = 0.6, 30.6 / 60 = 0.51, so 52.51, or -52.51 on
  // the southern or western side.
  const double value = degrees + (minutes + seconds / 60.0) / 60.0;
  return hemisphere ? -value : value;
}

CSearchGPSPage::CSearchGPSPage() : CCheckPropertyPage(kTemplate) {}

// Pointers to the members themselves, so writing through them changes the page's values. The
// hemispheres are integers held in combos and are handled separately wherever this list is used.
std::array<float*, CSearchGPSPage::kFieldCount> CSearchGPSPage::Values() {
  return {&m_lat.degrees, &m_lat.minutes, &m_lat.seconds, &m_lon.degrees, &m_lon.minutes, &m_lon.seconds, &m_fDistance};
}

BOOL CSearchGPSPage::OnInitDialog() {
  CCheckPropertyPage::OnInitDialog();
  const wchar_t* key = m_strRegistryKey.c_str();
  // The spin edits are created before any value is loaded, as Show needs them all.
  for (size_t i = 0; i < std::size(kFields); ++i) {
    const Field& f = kFields[i];
    if (f.whole) {
      m_spin[i].CreateFromPlaceholderInt(f.id, this, static_cast<int>(f.minimum), static_cast<int>(f.maximum),
                                         static_cast<int>(f.step), f.format, 0, FALSE);
    } else {
      m_spin[i].CreateFromPlaceholder(f.id, this, f.minimum, f.maximum, f.step, f.format, 0, FALSE);
    }
  }
  const std::array<float*, kFieldCount> values = Values();
  for (size_t i = 0; i < std::size(kFields); ++i) {
    const Field& f = kFields[i];
    // The distance is not clamped as it is read back.
    const bool distance = f.id == kDistanceId;
    *values[i] = KbaLoadRegFloatW(key, f.value, 0.0f, distance ? 0.0f : f.minimum, distance ? 1e9f : f.maximum, 0);
  }
  // 0 is the positive hemisphere and 1 the negative one; the same number is the combo's index, so
  // the reference texts must be added in that order.
  m_lat.hemisphere = KbaLoadRegIntW(key, L"GPS_LatRef", 0, 0, 1, 0);
  m_lon.hemisphere = KbaLoadRegIntW(key, L"GPS_LonRef", 0, 0, 1, 0);
  for (const UINT text : kLatRefTexts) {
    ::SendDlgItemMessageW(m_hWnd, kLatRefId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(text).c_str()));
  }
  for (const UINT text : kLonRefTexts) {
    ::SendDlgItemMessageW(m_hWnd, kLonRefId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(text).c_str()));
  }
  // Must come before SetChecked, whose Read would otherwise replace the loaded values with the
  // controls' initial ones.
  Show();
  SetChecked(KbaLoadRegBOOLW(key, kPageValue, FALSE, 0), 1);
  return TRUE;
}

void CSearchGPSPage::Show() {
  const std::array<float*, kFieldCount> values = Values();
  for (size_t i = 0; i < values.size(); ++i) m_spin[i].SetValue(*values[i]);
  ::SendDlgItemMessageW(m_hWnd, kLatRefId, CB_SETCURSEL, m_lat.hemisphere, 0);
  ::SendDlgItemMessageW(m_hWnd, kLonRefId, CB_SETCURSEL, m_lon.hemisphere, 0);
}

void CSearchGPSPage::Read() {
  const std::array<float*, kFieldCount> values = Values();
  for (size_t i = 0; i < std::size(kFields); ++i) {
    // A spin edit that has no window leaves its member unchanged.
    if (m_spin[i].m_hWnd != nullptr) *values[i] = m_spin[i].GetValue();
  }
  // A combo without a selection answers -1, which becomes 0, the positive hemisphere.
  m_lat.hemisphere = std::max(0, static_cast<int>(::SendDlgItemMessageW(m_hWnd, kLatRefId, CB_GETCURSEL, 0, 0)));
  m_lon.hemisphere = std::max(0, static_cast<int>(::SendDlgItemMessageW(m_hWnd, kLonRefId, CB_GETCURSEL, 0, 0)));
}

// Writes the members, so Read has to come first. The values are kept for an unchecked page as
// well.
void CSearchGPSPage::Store() {
  const wchar_t* key = m_strRegistryKey.c_str();
  const std::array<float*, kFieldCount> values = Values();
  for (size_t i = 0; i < std::size(kFields); ++i) KbaSaveRegFloatW(key, kFields[i].value, *values[i], 0);
  KbaSaveRegIntW(key, L"GPS_LatRef", m_lat.hemisphere, 0);
  KbaSaveRegIntW(key, L"GPS_LonRef", m_lon.hemisphere, 0);
  KbaSaveRegBOOLW(key, kPageValue, m_nChecked, 0);
}

void CSearchGPSPage::SetChecked(int state, int updateTab) {
  CCheckPropertyPage::SetChecked(state, updateTab);
  // Without a window there are no controls to read, and the members stay as they are.
  if (m_hWnd == nullptr) return;
  Read();
  // At a pole or the date line the minutes and seconds have no room.
  bool changed = false;
  // The pairs hold pointers, so the correction reaches m_lat and m_lon. A latitude of 90 degrees,
  // 12 minutes, 5 seconds becomes 90, 0, 0, while 89 degrees, 59 minutes stays.
  for (auto [axis, limit] : {std::pair{&m_lat, 90.0f}, std::pair{&m_lon, 180.0f}}) {
    if (axis->degrees >= limit && (axis->minutes != 0 || axis->seconds != 0)) {
      axis->minutes = axis->seconds = 0;
      changed = true;
    }
  }
  // The controls are rewritten only when a value was corrected.
  if (changed) Show();
  Enable();
}

void CSearchGPSPage::Enable() {
  for (CExtSpinEdit& spin : m_spin) {
    if (spin.m_hWnd != nullptr) spin.EnableWindow(m_nChecked);
  }
  for (const int id : {kLatRefId, kLonRefId, kFromPhotoId, kFromMapId}) ::EnableWindow(::GetDlgItem(m_hWnd, id), m_nChecked);
}

void CSearchGPSPage::OnOK() {
  Read();
  if (m_pFilter != nullptr) {
    if (m_nChecked) {
      // The filter takes one signed number per axis, which is where the hemisphere turns into a
      // sign.
      m_pFilter->SetGpsArea(m_lat.Decimal(), m_lon.Decimal(), m_fDistance);
    } else {
      m_pFilter->SetGpsArea(0, 0, 0);
    }
  }
  // Runs with or without a filter, so the values are remembered either way.
  Store();
}

void CSearchGPSPage::Reset() {
  m_lat = Axis{};
  m_lon = Axis{};
  m_fDistance = 0;
  // Show has to run before SetChecked, which reads the controls and would bring the old position
  // back into the members.
  if (m_hWnd != nullptr) Show();
  SetChecked(0, 1);
}

void CSearchGPSPage::TakePositionFrom(const wchar_t* path) {
  const HIMAGE image = KimLoadImageFromFileW(path, 0, 0, kPositionLoadFlags, m_hWnd, nullptr, nullptr);
  // An image that can't be loaded leaves the position as it was.
  if (image == 0) return;
  // Fetches what was typed, so an axis the photo lacks, and the distance, are still right when
  // Show rewrites the controls. Each axis is taken by itself: a photo with only a latitude leaves
  // the longitude alone.
  Read();
  ReadAxis(image, kLongitudeItem, 'E', m_lon);
  ReadAxis(image, kLatitudeItem, 'N', m_lat);
  KIMDeleteImage(image);
  Show();
}

void CSearchGPSPage::TakePositionFromMap() {
  // Lets the map dialog start from the position now in the controls, typed changes included.
  Read();
  CGPSGetFromMapDlg dialog(this);
  dialog.SetLatitude(m_lat.degrees, m_lat.minutes, m_lat.seconds, m_lat.hemisphere);
  dialog.SetLongitude(m_lon.degrees, m_lon.minutes, m_lon.seconds, m_lon.hemisphere);
  // Cancelling leaves both the members and the controls unchanged.
  if (dialog.DoModal() != IDOK) return;
  // Pairs each axis with the dialog's getter for it, so one loop body serves both. The getters
  // fill doubles, which are narrowed to the members' floats, but write the hemisphere directly.
  for (auto [axis, take] : {std::pair{&m_lat, &CGPSGetFromMapDlg::GetLatitude},
                            std::pair{&m_lon, &CGPSGetFromMapDlg::GetLongitude}}) {
    double degrees = 0, minutes = 0, seconds = 0;
    (dialog.*take)(&degrees, &minutes, &seconds, &axis->hemisphere);
    axis->degrees = static_cast<float>(degrees);
    axis->minutes = static_cast<float>(minutes);
    axis->seconds = static_cast<float>(seconds);
  }
  Show();
}

// Clicks on the two position buttons are finished here and don't reach the base class; everything
// else does.
BOOL CSearchGPSPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kFromMapId && HIWORD(wParam) == BN_CLICKED) {
    TakePositionFromMap();
    return TRUE;
  }
  if (LOWORD(wParam) == kFromPhotoId && HIWORD(wParam) == BN_CLICKED) {
    wchar_t path[260] = {};
    // The buffer length passed matches the array. Only a confirmed choice is loaded, so cancelling
    // keeps the position.
    if (OsdDoOpenDialogW(8, L"OpenSaveDlgs\\ISIMBrowse", m_hWnd, nullptr, path, 260) == IDOK) TakePositionFrom(path);
    return TRUE;
  }
  return CCheckPropertyPage::OnCommand(wParam, lParam);
}
