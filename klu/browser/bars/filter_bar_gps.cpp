// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/bars/filter_bar_gps.h"

#include <string>

#include "kba/catalog.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"
#include "kba/kim_info_support.h"
#include "kba/kim_loading.h"
#include "kbadlgs/open_save_dialogs.h"
#include "klu/browser/bars/filter_bar.h"
#include "klu/browser/browser_frame.h"
#include "klu/gps/gps_from_map_dialog.h"
#include "klu/shell/shell_helpers.h"
#include "platform/com/unknown.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

namespace {

using Gps = CKluBrowserFilterBar_GPS;

constexpr float kMinimumRadiusKm = 0.1f;
constexpr float kMaximumRadiusKm = 1000.0f;
constexpr float kRadiusStepKm = 0.1f;
constexpr wchar_t kRadiusFormat[] = L"%5.1f km";
constexpr double kMetresPerKm = 1000.0;
constexpr wchar_t kOpenDialogKey[] = L"OpenSaveDlgs\\ISIMBrowse";
constexpr int kPathLength = 260;
// The letters are short words of the language module; the formatted position stays short.
constexpr int kLetterLength = 16;
constexpr int kPositionLength = 256;
// The item object of a folder item, as the browser's commands ask for it.
constexpr uint32_t kItemObjectFlags = 5;

// Every control of the panel, enabled and disabled together.
constexpr int kControls[] = {Gps::kCaptionId,      Gps::kPositionId,  Gps::kRadiusCaptionId, Gps::kRadiusId,
                             Gps::kFocusedPhotoId, Gps::kImageFileId, Gps::kMapId,           Gps::kClearId};
// Stay at the right edge; the caption alone keeps to the left.
constexpr int kRightAnchored[] = {Gps::kPositionId,  Gps::kRadiusCaptionId, Gps::kRadiusId, Gps::kFocusedPhotoId,
                                  Gps::kImageFileId, Gps::kMapId,           Gps::kClearId};

// A rational part in single precision; 0 for a zero denominator.
double RationalPart(uint32_t numerator, uint32_t denominator) {
  // Going through float limits the result to about seven significant digits: 4530/100 gives
  // 45.299999 and not 45.3. The denominator is tested first, so an unset 0/0 part counts as 0.
  return denominator == 0 ? 0.0 : static_cast<double>(static_cast<float>(numerator) / static_cast<float>(denominator));
}

Gps::Angle AngleOf(const GPSCoordinate& coordinate) {
  return {RationalPart(coordinate.degrees_numerator, coordinate.degrees_denominator),
          RationalPart(coordinate.minutes_numerator, coordinate.minutes_denominator),
          RationalPart(coordinate.seconds_numerator, coordinate.seconds_denominator)};
}

// Whether a hemisphere letter or reference lies on the negative side: anything but 0 and the
// positive letter.
int Negative(uint32_t letter, char positive) {
  // For the latitude, with 'N' as the positive letter, 'S' gives 1, while 'N' and a missing
  // reference give 0.
  return letter != 0 && letter != static_cast<uint32_t>(positive) ? 1 : 0;
}

// Both coordinates through one reader of a metadata item into a 28-byte record.
template <typename Read>
bool ReadBoth(Read read, GPSCoordinate* latitude, GPSCoordinate* longitude) {
  // Stops at the first value that cannot be read. The latitude may be filled in although the
  // result is false, so callers use the records only on true.
  return read(Gps::kLatitudeItem, latitude) && read(Gps::kLongitudeItem, longitude);
}

// Describes one coordinate to the metadata readers: which item is wanted and how many bytes the
// receiving record holds.
InfoItemDetails CoordinateDetails(uint32_t item) {
  InfoItemDetails details{};
  details.id = item;
  details.size = sizeof(GPSCoordinate);
  return details;
}

// Axis 0 is a latitude and axis 1 a longitude. The parts carry no sign; the side comes back in the
// letter, which the caller turns into south_ or west_ through Negative.
Gps::Angle SplitDegrees(double value, int axis, char* letter) {
  Gps::Angle angle;
  DegreeToGPSCoordinate(value, axis, &angle.degrees, &angle.minutes, &angle.seconds, letter);
  return angle;
}

std::wstring Letter(UINT text) { return LoadText(text).substr(0, kLetterLength); }

}  // namespace

BOOL CKluBrowserFilterBar_GPS::CreatePanel(CWnd* parent) { return Create(kTemplate, parent); }

BOOL CKluBrowserFilterBar_GPS::OnInitDialog() {
  CKluBrowserFilterBar_PanelBase::OnInitDialog();
  for (const int id : {kClearId, kFocusedPhotoId, kImageFileId, kMapId}) AddTextToolTip(id);
  radiusSpin_.CreateFromPlaceholder(this, kRadiusId, kMinimumRadiusKm, kMaximumRadiusKm, kRadiusStepKm, kRadiusFormat,
                                    colourScheme);
  const struct {
    int id;
    int icon;
    CThemeToolBarButton& button;
  } buttons[] = {{kFocusedPhotoId, 242, focusedPhoto_},
                 {kImageFileId, 243, imageFile_},
                 {kMapId, 244, map_},
                 {kClearId, 238, clear_}};
  for (const auto& entry : buttons) {
    entry.button.useScheme = colourScheme;
    entry.button.SubclassDlgItem(entry.id, this);
    entry.button.SetIcon(entry.icon, TRUE);
  }
  // The members may already hold a position, since LoadFromQuery and Reset also work without a
  // window and skip only the display. The text and the radius are therefore shown from the members
  // here.
  ShowPosition();
  UpdateState();
  // Writes radius_ into the spin control, which has to exist by now.
  UpdateData(FALSE);
  resizeStack.AddDlgItem(m_hWnd, kCaptionId, RS_LEFT, RS_TOP, RS_LEFT, RS_BOTTOM);
  for (const int id : kRightAnchored) resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  return TRUE;
}

void CKluBrowserFilterBar_GPS::DoDataExchange(CDataExchange* pDX) {
  CKluBrowserFilterBar_PanelBase::DoDataExchange(pDX);
  DDX_ThemeSpin(pDX, radiusSpin_, radius_);
}

// ---- The position ----

CString CKluBrowserFilterBar_GPS::PositionText() const {
  CString text = LoadText(kPositionText).c_str();
  if (!positionSet_) return text + L" \u2014";
  CString position;
  // Rounds to whole seconds for display only: 48 degrees, 8 minutes and 13.6 seconds reads 48° 08'
  // 14". The query gets the unrounded parts. The strings made by Letter live until the Format call
  // has returned, so their c_str pointers stay valid for it.
  position.Format(L" %.0f\u00b0 %02.0f' %02.0f\" %s, %.0f\u00b0 %02.0f' %02.0f\" %s", latitude_.degrees,
                  latitude_.minutes, latitude_.seconds, Letter(south_ ? kSouthText : kNorthText).c_str(),
                  longitude_.degrees, longitude_.minutes, longitude_.seconds,
                  Letter(west_ ? kWestText : kEastText).c_str());
  return text + position.Left(kPositionLength);
}

void CKluBrowserFilterBar_GPS::ShowPosition() {
  if (GetSafeHwnd() != nullptr) ::SetDlgItemTextW(m_hWnd, kPositionId, PositionText().GetString());
}

// The members and positionSet_ are complete before the refilter starts, because that leads to
// ApplyToQuery, which reads them. The radius stays as the user set it.
void CKluBrowserFilterBar_GPS::TakePosition(const GPSCoordinate& latitude, const GPSCoordinate& longitude) {
  latitude_ = AngleOf(latitude);
  longitude_ = AngleOf(longitude);
  south_ = Negative(latitude.reference, 'N');
  west_ = Negative(longitude.reference, 'E');
  positionSet_ = 1;
  ShowPosition();
  RefilterNow();
}

bool CKluBrowserFilterBar_GPS::ReadFocusedPosition(GPSCoordinate* latitude, GPSCoordinate* longitude) const {
  CKluBrowserFilterBar* bar = CKluBrowserFilterBar::FromPanel(this);
  // The panel sits in the bar and the bar in the browser. FromHandlePermanent finds only windows
  // that have a lasting C++ object, and the cast gives null when the bar's parent is of another
  // class.
  auto* browser =
      bar != nullptr ? dynamic_cast<CKluBrowser*>(CWnd::FromHandlePermanent(::GetParent(bar->GetSafeHwnd()))) : nullptr;
  if (browser == nullptr) return false;
  const CBrowserFolder& folder = browser->Folder();
  kp::ComPtr<IKdaItem> item;
  // The order matters: the folder and the focused item are tested before GetItem uses them, and
  // the item pointer is tested even after a successful call.
  if (folder.GetFolder() == nullptr || folder.GetFocusItem() == nullptr ||
      FAILED(folder.GetFolder()->GetItem(folder.GetFocusItem(), item.Put(), kItemObjectFlags)) || !item) {
    return false;
  }
  return ReadBoth(
      [&](uint32_t id, GPSCoordinate* coordinate) {
        InfoItemDetails details = CoordinateDetails(id);
        // Only S_OK counts. Another success code such as S_FALSE is taken as no value, which a
        // SUCCEEDED test would let through.
        return item->GetDetailValue(coordinate, &details) == S_OK;
      },
      latitude, longitude);
}

void CKluBrowserFilterBar_GPS::TakeFocusedPhoto() {
  GPSCoordinate latitude{}, longitude{};
  // A photo without a full position changes nothing and starts no refilter.
  if (ReadFocusedPosition(&latitude, &longitude)) TakePosition(latitude, longitude);
}

BOOL CKluBrowserFilterBar_GPS::TakePositionFromFile(const wchar_t* path) {
  const HIMAGE image = KimLoadImageFromFileW(path, 0, 0, KIMLOAD_METADATA, m_hWnd, nullptr, nullptr);
  if (image == 0) return FALSE;
  GPSCoordinate latitude{}, longitude{};
  const bool found = ReadBoth(
      [&](uint32_t id, GPSCoordinate* coordinate) {
        InfoItemDetails details = CoordinateDetails(id);
        return KimInfoGetDataValue(image, coordinate, &details) != 0;
      },
      &latitude, &longitude);
  // The coordinates are in local records by now, so the image can go before they are used. It is
  // released here whether or not a position was found.
  KIMDeleteImage(image);
  if (found) TakePosition(latitude, longitude);
  return found ? TRUE : FALSE;
}

void CKluBrowserFilterBar_GPS::TakeImageFile() {
  wchar_t path[kPathLength] = {};
  // Cancelling the dialog leaves the panel as it was, and so does a file that has no position.
  if (OsdDoOpenDialogW(OSD_RASTER_FORMATS, kOpenDialogKey, m_hWnd, nullptr, path, kPathLength) == IDOK) {
    TakePositionFromFile(path);
  }
}

void CKluBrowserFilterBar_GPS::TakeFromMap() {
  CGPSGetFromMapDlg dialog(this);
  // The dialog opens at the panel's position when there is one. The hemisphere flags travel beside
  // the unsigned parts in both directions.
  if (positionSet_) {
    dialog.SetLongitude(longitude_.degrees, longitude_.minutes, longitude_.seconds, west_);
    dialog.SetLatitude(latitude_.degrees, latitude_.minutes, latitude_.seconds, south_);
  }
  // The members are overwritten only after OK, so a cancelled dialog keeps the old position and
  // starts no refilter.
  if (dialog.DoModal() != IDOK) return;
  dialog.GetLongitude(&longitude_.degrees, &longitude_.minutes, &longitude_.seconds, &west_);
  dialog.GetLatitude(&latitude_.degrees, &latitude_.minutes, &latitude_.seconds, &south_);
  positionSet_ = 1;
  ShowPosition();
  RefilterNow();
}

// ---- The query ----

BOOL CKluBrowserFilterBar_GPS::LoadFromQuery(IKluIndexQuery* query, BOOL reset) {
  if (query == nullptr) return FALSE;
  int32_t areas = 0;
  const bool counted = SUCCEEDED(query->GetGpsPositionCount(&areas));
  // A failed count is treated as no area, whatever the call left in the variable.
  if (!counted) areas = 0;
  // A position from an earlier query is not this query's: kept, the next refilter would write
  // it over the conditions the panel cannot show.
  if (query->HasNoGps() == S_OK || query->HasAnyGps() == S_OK || areas >= 2) {
    positionSet_ = 0;
    ShowPosition();
    // Besides disabling the controls, this sets editable_ to false, which tells ApplyToQuery to
    // leave the query's GPS conditions alone. The TRUE that follows still gets the panel shown.
    EnableControls(false);
    return TRUE;
  }
  double latitude = 0, longitude = 0, metres = 0;
  if (areas == 1 && SUCCEEDED(query->GetGpsPosition(0, &latitude, &longitude, &metres))) {
    char latitudeLetter = 0, longitudeLetter = 0;
    latitude_ = SplitDegrees(latitude, 0, &latitudeLetter);
    longitude_ = SplitDegrees(longitude, 1, &longitudeLetter);
    // The cast to unsigned char keeps a letter above 127 from being sign-extended when it widens
    // to 32 bits.
    south_ = Negative(static_cast<unsigned char>(latitudeLetter), 'N');
    west_ = Negative(static_cast<unsigned char>(longitudeLetter), 'E');
    // The query keeps metres and the panel kilometres: 2500 becomes 2.5, and ApplyToQuery
    // multiplies it back.
    radius_ = metres / kMetresPerKm;
    positionSet_ = 1;
    ShowPosition();
    if (GetSafeHwnd() != nullptr) UpdateData(FALSE);
    EnableControls(true);
    return TRUE;
  }
  if (reset) {
    Reset();
  } else {
    // Without reset the panel keeps its position and radius, but becomes editable again in case an
    // earlier query had disabled it.
    EnableControls(true);
  }
  return FALSE;
}

void CKluBrowserFilterBar_GPS::Reset() {
  radius_ = kInitialRadiusKm;
  positionSet_ = 0;
  latitude_ = longitude_ = Angle{};
  south_ = west_ = 0;
  if (GetSafeHwnd() != nullptr) UpdateData(FALSE);
  // Makes the panel editable again, which the next ApplyToQuery relies on: without a position it
  // removes the GPS conditions only when editable_ is true. Clearing thus takes the old area out
  // of the query.
  EnableControls(true);
  ShowPosition();
}

// Without a position, conditions the panel could not show stay as they are. Conditions it could
// show were its own, so a cleared panel removes them: the browser opens the location the panel
// wrote before, which still holds the cleared area.
void CKluBrowserFilterBar_GPS::ApplyToQuery(IKluIndexQuery* query) {
  if (!positionSet_) {
    // After a query for any GPS position, editable_ is false and the condition stays. After the
    // clear button, editable_ is true and the area is removed.
    if (editable_) RemoveFromQuery(query);
    return;
  }
  // A position wins over editable_, so one picked by the user is written in either state. The
  // flags south_ and west_ give the unsigned parts their side again.
  query->SetGpsPosition(TRUE, GPSCoordinateToDegree(latitude_.degrees, latitude_.minutes, latitude_.seconds, south_),
                        GPSCoordinateToDegree(longitude_.degrees, longitude_.minutes, longitude_.seconds, west_),
                        radius_ * kMetresPerKm);
}

// An area of all zeros serves as the removal. The panel's own position and radius are not touched.
void CKluBrowserFilterBar_GPS::RemoveFromQuery(IKluIndexQuery* query) { query->SetGpsPosition(TRUE, 0, 0, 0); }

// ---- Controls ----

void CKluBrowserFilterBar_GPS::UpdateState() {
  if (GetSafeHwnd() == nullptr) return;
  // The two records are only scratch space; what counts is whether both values could be read from
  // the focused item.
  GPSCoordinate latitude{}, longitude{};
  ::EnableWindow(::GetDlgItem(m_hWnd, kFocusedPhotoId), ReadFocusedPosition(&latitude, &longitude) ? TRUE : FALSE);
}

void CKluBrowserFilterBar_GPS::EnableControls(bool enable) {
  // Set before the window test, because ApplyToQuery depends on it even when the panel has no
  // window.
  editable_ = enable;
  if (GetSafeHwnd() == nullptr) return;
  for (const int id : kControls) {
    if (const HWND item = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(item, enable ? TRUE : FALSE);
  }
}

void CKluBrowserFilterBar_GPS::RefilterNow() {
  if (CKluBrowserFilterBar* bar = CKluBrowserFilterBar::FromPanel(this)) bar->RefilterNow();
}

BOOL CKluBrowserFilterBar_GPS::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kRadiusId && code == EN_CHANGE) {
    UpdateData(TRUE);
    // The radius is read at once but the refilter waits, and each further change starts the wait
    // again. Typing 2 and then 5 after 200 ms gives a single refilter, 700 ms after the first key,
    // with a radius of 25. A refilter started by something else meanwhile already uses the new
    // radius.
    CKluBrowserFilterBar::ScheduleRefilter(this, kRadiusDelayMs);
    return TRUE;
  }
  // From here on only button clicks matter; other notifications go to the base class.
  if (code != BN_CLICKED) return CKluBrowserFilterBar_PanelBase::OnCommand(wParam, lParam);
  switch (id) {
    case kFocusedPhotoId: TakeFocusedPhoto(); return TRUE;
    case kImageFileId: TakeImageFile(); return TRUE;
    case kMapId: TakeFromMap(); return TRUE;
    case kClearId:
      Reset();
      // Runs after the members are cleared and also drops a delayed request that a radius change
      // may have left pending, so the browser is not asked twice.
      RefilterNow();
      return TRUE;
    default: return CKluBrowserFilterBar_PanelBase::OnCommand(wParam, lParam);
  }
}
