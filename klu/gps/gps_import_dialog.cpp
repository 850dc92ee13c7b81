// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/gps/gps_import_dialog.h"

#include <cmath>

#include "kba/kim_info.h"
#include "kba/kim_loading.h"
#include "kba/registry.h"
#include "klu/gps/globe_import_dialog.h"
#include "klu/gps/map_options_panel.h"
#include "klu/gps/position_clipboard.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/datetime_picker.h"
#include "platform/gdi/draw.h"
#include "platform/win/clock.h"
#include "platform/win/file_ops.h"
#include "platform/win/locale.h"

namespace {

// Gives photos a GPS position that is typed, pasted or matched from a recorded track by time. A
// photo is loaded, its time and stored position are read, and MatchTrack then fills m_position
// from the track or goes back to the photo's own values. LoadSettings changes members only, and
// SettingsShown afterwards carries them to the controls. DoDataExchange links members and
// controls, while UpdateMap works from the members, so the controls have to be read before it.
// With the editor's picture, SetCurrentPhoto does nothing and the dialog keeps its own image.
constexpr wchar_t kDialogKey[] = L"Dialogs\\Filters\\GPS";
constexpr uint32_t kTakenItem = 12, kLongitudeItem = 82, kLatitudeItem = 83, kAltitudeItem = 84;
constexpr UINT kNorthText = 63501, kSouthText = 63502, kEastText = 63503, kWestText = 63504;
constexpr UINT kLastPointText = 63505, kInterpolateText = 63506;
// File times count in steps of 100 nanoseconds, ten million to the second.
constexpr int64_t kSecondTicks = 10'000'000;

// The spin edits in the order of the dialog's members, with their ranges and formats.
struct SpinField {
  int id;
  float minimum, maximum;
  const wchar_t* format;
};
// The row numbers are used elsewhere: DoDataExchange pairs row i with its value i, and OnCommand
// takes 6 for the altitude and 7 for the altitude correction.
constexpr SpinField kSpinFields[8] = {
    {CImportGPSDlg::kLatitudeDegreesId, 0, 90, L"%4.5f\u00B0"},
    {CImportGPSDlg::kLatitudeMinutesId, 0, 59.999f, L"%6.3f'"},
    {CImportGPSDlg::kLatitudeSecondsId, 0, 59.999f, L"%5.3f\""},
    {CImportGPSDlg::kLongitudeDegreesId, 0, 180, L"%4.5f\u00B0"},
    {CImportGPSDlg::kLongitudeMinutesId, 0, 59.999f, L"%6.3f'"},
    {CImportGPSDlg::kLongitudeSecondsId, 0, 59.999f, L"%5.3f\""},
    {CImportGPSDlg::kAltitudeId, -100000, 100000, L"%5.3fm"},
    {CImportGPSDlg::kAltitudeCorrectionId, -999, 999, L"%5.2fm"},
};

// 1 January 2000 at the time of day; the shift is the time of day.
SYSTEMTIME ShiftTime(int hours, int minutes, int seconds) {
  SYSTEMTIME time{};
  time.wYear = 2000;
  time.wMonth = 1;
  time.wDay = 1;
  // 1 January 2000 was a Saturday, day 6. The date is only there to make the time valid for the
  // date and time control; ShiftTicks ignores it.
  time.wDayOfWeek = 6;
  time.wHour = static_cast<WORD>(hours);
  time.wMinute = static_cast<WORD>(minutes);
  time.wSecond = static_cast<WORD>(seconds);
  return time;
}

// A denominator of 0 marks a part that is not there and gives 0. The division is done in double
// and narrowed last: 473769000/10000000 gives 47.3769.
float Part(uint32_t numerator, uint32_t denominator) {
  return denominator == 0 ? 0.0f : static_cast<float>(static_cast<double>(numerator) / denominator);
}

// Looks at the denominators, not the values, so a stored 0/1 on the equator still counts as a
// position.
bool HasPart(const GPSCoordinate& c) {
  return c.degrees_denominator != 0 || c.minutes_denominator != 0 || c.seconds_denominator != 0;
}

// Parts the photo lacks keep the dialog's values.
void TakeCoordinate(const GPSCoordinate& c, float& degrees, float& minutes, float& seconds, int& hemisphere,
                    uint32_t positive) {
  if (!HasPart(c)) return;
  // Once one part exists, all three are replaced. 47/1, 30/1 and 0/0 give 47 degrees, 30 minutes,
  // 0 seconds, even if the dialog showed other seconds before.
  degrees = minutes = seconds = 0;
  if (c.degrees_denominator) degrees = Part(c.degrees_numerator, c.degrees_denominator);
  if (c.minutes_denominator) minutes = Part(c.minutes_numerator, c.minutes_denominator);
  if (c.seconds_denominator) seconds = Part(c.seconds_numerator, c.seconds_denominator);
  // A missing letter counts as north or east; any letter but the positive one means south or west.
  hemisphere = c.reference != 0 && c.reference != positive ? 1 : 0;
}

// A missing item or one of another type gives all zeros, which HasPart reports as no coordinate.
GPSCoordinate ReadCoordinate(HIMAGE image, uint32_t item) {
  GPSCoordinate coordinate{};
  InfoItemDetails details{};
  details.id = item;
  details.size = sizeof coordinate;
  if (!KimInfoGetDataValue(image, &coordinate, &details) || details.type != kInfoTypeGPS) return GPSCoordinate{};
  return coordinate;
}

// The local time of a file time as the user reads it; "-" for none.
std::wstring LocalTimeText(const FILETIME& time) {
  SYSTEMTIME parts{};
  // The times passed in are local already, and FileTimeToSystemTime converts no time zone, so the
  // clock time is shown as it stands.
  if (kp::FileTimeTicks(time) == 0 || !FileTimeToSystemTime(&time, &parts)) return L"-";
  wchar_t date[64] = {}, clock[64] = {};
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &parts, nullptr, date, 64);
  GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &parts, nullptr, clock, 64);
  return std::wstring(date) + L" " + clock;
}

void FillCombo(HWND dialog, int id, std::initializer_list<UINT> texts) {
  const HWND combo = ::GetDlgItem(dialog, id);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const UINT text : texts) {
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(text).c_str()));
  }
}

}  // namespace

CImportGPSDlg::CImportGPSDlg(CWnd* parent) : CImportGPSDlgBase(kTemplate, parent) {
  strRegistryKey = kDialogKey;
  // The control needs a valid date from the first exchange on, so the shift is a real date at
  // 0:00:00, not an empty structure.
  m_timeShift = ShiftTime(0, 0, 0);
}

CImportGPSDlg::~CImportGPSDlg() {
  FreeCurrentImage();
  // Still set only when nobody has called TakeResultImage since the result was made.
  if (m_resultImage) KIMDeleteImage(m_resultImage);
  if (m_faceBrush) ::DeleteObject(m_faceBrush);
}

void CImportGPSDlg::OpenOnImage(tagKdaContext* context, const std::wstring& path, HIMAGE image) {
  FreeCurrentImage();
  // The dialog deletes m_currentImage itself, so it works on an image made from the caller's, not
  // on the caller's handle.
  m_currentImage = image ? KimCreateImageFrom(image) : 0;
  m_strCurrentPath = path;
  // Set before SetItems: from here on SetCurrentPhoto returns at once and cannot replace the
  // editor's picture with the file at its path.
  m_bWorkingOnImage = TRUE;
  const wchar_t* paths[] = {path.c_str()};
  SetItems(context, paths, 1);
}

// Hands the image over to the caller, who must delete it. A second call returns 0 until there is a
// new result.
HIMAGE CImportGPSDlg::TakeResultImage() {
  const HIMAGE result = m_resultImage;
  m_resultImage = 0;
  return result;
}

void CImportGPSDlg::FreeCurrentImage() {
  if (m_currentImage) KIMDeleteImage(m_currentImage);
  m_currentImage = 0;
}

BOOL CImportGPSDlg::OnInitDialog() {
  CImportGPSDlgBase::OnInitDialog();
  // Goes before SetupMap, whose UpdateData(FALSE) writes to the spin edits and combo boxes
  // prepared here.
  SetupControls();
  SetupMap();
  m_nextViewer = ::SetClipboardViewer(m_hWnd);
  ::EnableWindow(::GetDlgItem(m_hWnd, kPasteId), ::IsClipboardFormatAvailable(CF_TEXT));
  if (m_bWorkingOnImage) {
    ShowPreviewImage(m_currentImage);
    SetTitleFile(m_strCurrentPath);
    // Must run before settings are loaded: LoadSettings starts from the photo's stored position
    // and passes the photo's time to the track reader.
    ReadPhotoData(m_currentImage);
  } else if (PhotoCount() > 0) {
    SelectPhoto(0);
  }
  // The dialog always opens with the defaults; the last used settings are one choice away.
  SelectDefault();
  return TRUE;
}

// The map beside the position: the chosen kind, its options panel, the map settings.
void CImportGPSDlg::SetupMap() {
  // A template without the map control leaves the browser window uncreated, and UpdateMap then
  // does nothing.
  if (!::GetDlgItem(m_hWnd, kMapId)) return;
  FillMapKinds(kMapKindId);
  m_browser.CreateInPlaceOf(this, kMapId);
  LoadMapSettings(kDialogKey, L"0.05");
  // Saved under the same key in WindowProc when the window is destroyed.
  m_bGEarth = KbaLoadRegIntW(kDialogKey, L"GEarth", 0, 0, 1, 0);
  ShowOptionsPanel();
  UpdateData(FALSE);
  UpdateMapWindows();
}

// Unlike a handler, this does not read the controls: m_position and m_bGEarth must be up to date
// before the call. The globe viewer is moved in addition to the web map, not instead of it.
void CImportGPSDlg::UpdateMap() {
  if (!m_browser.m_hWnd) return;
  const TrackPosition& p = m_position;
  if (m_bGEarth) {
    // The parts are magnitudes, so the sign is applied to the finished sum. 47 degrees 22' 36" is
    // 47 + 0.366667 + 0.01 = 47.376667, and -47.376667 in the south.
    const double latitude = p.latitude_degrees + p.latitude_minutes / 60.0 + p.latitude_seconds / 3600.0;
    const double longitude = p.longitude_degrees + p.longitude_minutes / 60.0 + p.longitude_seconds / 3600.0;
    FlyGoogleEarthTo(p.latitude_hemisphere ? -latitude : latitude, p.longitude_hemisphere ? -longitude : longitude);
  }
  ShowPositionOnMap(true, !IsPositionEmpty(), L"&IDE=2");
}

void CImportGPSDlg::OnGooglePageReady() { WebShowTrack(&m_track); }

void CImportGPSDlg::SetupControls() {
  for (int i = 0; i < 8; ++i) {
    const SpinField& field = kSpinFields[i];
    // From here the spin edit has a window handle, which DoDataExchange and OnCommand test before
    // they use it.
    m_spins[i].SubclassDlgItem(field.id, this);
    m_spins[i].Setup(field.minimum, field.maximum, 1, 0, FALSE, FALSE, FALSE);
    m_spins[i].SetFormat(field.format);
  }
  FillCombo(m_hWnd, kLatitudeHemisphereId, {kNorthText, kSouthText});
  FillCombo(m_hWnd, kLongitudeHemisphereId, {kEastText, kWestText});
  // The index chosen is m_nInterpolate: 0 takes the last point, 1 interpolates.
  FillCombo(m_hWnd, kInterpolateId, {kLastPointText, kInterpolateText});
  ::SendDlgItemMessageW(m_hWnd, kTimeShiftId, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(L"HH':'mm':'ss"));
}

void CImportGPSDlg::DoDataExchange(CDataExchange* pDX) {
  CImportGPSDlgBase::DoDataExchange(pDX);
  TrackPosition& p = m_position;
  // Same order as kSpinFields; a change in one needs the same change in the other.
  float* values[8] = {&p.latitude_degrees,  &p.latitude_minutes,  &p.latitude_seconds, &p.longitude_degrees,
                      &p.longitude_minutes, &p.longitude_seconds, &p.altitude,         &m_fAltitudeCorrection};
  for (int i = 0; i < 8; ++i) {
    if (m_spins[i].m_hWnd) DDX_SpinEdit(pDX, m_spins[i], *values[i]);
  }
  DDX_CBIndex(pDX, kLatitudeHemisphereId, p.latitude_hemisphere);
  DDX_CBIndex(pDX, kLongitudeHemisphereId, p.longitude_hemisphere);
  DDX_CBIndex(pDX, kInterpolateId, m_nInterpolate);
  DDX_Check(pDX, kAltitudeKnownId, m_bAltitudeKnown);
  DDX_Check(pDX, kSubtractShiftId, m_bSubtractShift);
  // The map controls are optional, so their values are exchanged only when the map list exists.
  if (::GetDlgItem(m_hWnd, kMapKindId)) {
    DWORD_PTR kind = static_cast<DWORD_PTR>(m_nMapKind);
    DDX_ComboItemData(pDX, kMapKindId, kind);
    m_nMapKind = static_cast<int>(kind);
    DDX_Check(pDX, kGlobeId, m_bGEarth);
    ExchangePanel(pDX);
  }
  const HWND shift = ::GetDlgItem(m_hWnd, kTimeShiftId);
  // The date and time control is read and written by message here, in the same two directions as
  // the fields above.
  if (pDX->m_bSaveAndValidate) {
    ::SendMessageW(shift, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&m_timeShift));
  } else {
    ::SendMessageW(shift, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&m_timeShift));
  }
}

// The shift is the control's time of day; taken from the photo time instead of added when asked.
int64_t CImportGPSDlg::ShiftTicks() const {
  // 1:30:00 is 5400 seconds or 54,000,000,000 ticks, too many for 32 bits, hence the 64-bit
  // arithmetic. With the subtract box checked the result is negative.
  const int64_t seconds = m_timeShift.wHour * 3600 + m_timeShift.wMinute * 60 + m_timeShift.wSecond;
  return (m_bSubtractShift ? -seconds : seconds) * kSecondTicks;
}

// Resets everything first, so nothing from an earlier track or setting remains when the defaults
// are used. The order is defaults, then the photo's position, then the stored values.
void CImportGPSDlg::LoadSettings(CString key, BOOL useDefaults, BOOL /*isLastUsed*/) {
  m_track.RemoveAll();
  m_bSubtractShift = FALSE;
  m_timeShift = ShiftTime(0, 0, 0);
  m_strTrackFile.clear();
  m_nInterpolate = 0;
  m_bAltitudeKnown = FALSE;
  m_fAltitudeCorrection = 0;
  RestorePhotoPosition();
  if (!useDefaults) {
    const wchar_t* k = key.GetString();
    TrackPosition& p = m_position;
    // The photo's value is passed along as the default for a setting that is not stored. The
    // limits repeat those of the spin edits.
    p.altitude = KbaLoadRegFloatW(k, L"Alt", p.altitude, -100000, 100000, 0);
    p.latitude_degrees = KbaLoadRegFloatW(k, L"LatDeg", p.latitude_degrees, 0, 90, 0);
    p.latitude_minutes = KbaLoadRegFloatW(k, L"LatMin", p.latitude_minutes, 0, 59.999f, 0);
    p.latitude_seconds = KbaLoadRegFloatW(k, L"LatSec", p.latitude_seconds, 0, 59.999f, 0);
    p.longitude_degrees = KbaLoadRegFloatW(k, L"LonDeg", p.longitude_degrees, 0, 180, 0);
    p.longitude_minutes = KbaLoadRegFloatW(k, L"LonMin", p.longitude_minutes, 0, 59.999f, 0);
    p.longitude_seconds = KbaLoadRegFloatW(k, L"LonSec", p.longitude_seconds, 0, 59.999f, 0);
    p.latitude_hemisphere = KbaLoadRegIntW(k, L"LatRef", p.latitude_hemisphere, 0, 1, 0);
    p.longitude_hemisphere = KbaLoadRegIntW(k, L"LonRef", p.longitude_hemisphere, 0, 1, 0);
    m_bSubtractShift = KbaLoadRegBOOLW(k, L"TSB", 0, 0);
    const int shift = KbaLoadRegIntW(k, L"Shift", 0, 0, 2147483647, 0);
    // Hours, minutes and seconds are packed into one number as SaveSettings writes them: 1:30:05
    // is 65536 + 7680 + 5 = 73221. The remainder keeps the hour within 0 to 23.
    m_timeShift = ShiftTime((shift >> 16) % 24, (shift >> 8) & 0xFF, shift & 0xFF);
    wchar_t* track = KbaLoadRegStringW(k, L"GPSLog", L"", 0);
    // Copied before the loaded string is freed on the next line; a null result becomes an empty
    // path.
    m_strTrackFile = track ? track : L"";
    KbaFreeLoadedStringW(track);
    m_bAltitudeKnown = KbaLoadRegBOOLW(k, L"AltB", 0, 0);
    m_nInterpolate = KbaLoadRegIntW(k, L"Interpolate", 0, 0, 1, 0);
    m_fAltitudeCorrection = KbaLoadRegFloatW(k, L"AltCorr", 0, -999, 999, 0);
  }
  // Settings keep the path of the track, not its points, so the file is read anew. With the
  // defaults the path is empty and the track stays empty.
  if (!m_strTrackFile.empty()) ReadGPSTrackFile(m_strTrackFile.c_str(), &m_track, 1, &m_photoTime);
}

void CImportGPSDlg::SaveSettings(CString key, BOOL /*isLastUsed*/) {
  // Fetches the fields first, so what is stored is what the user sees.
  UpdateData(TRUE);
  const wchar_t* k = key.GetString();
  const TrackPosition& p = m_position;
  KbaSaveRegFloatW(k, L"Alt", p.altitude, 0);
  KbaSaveRegFloatW(k, L"LatDeg", p.latitude_degrees, 0);
  KbaSaveRegFloatW(k, L"LatMin", p.latitude_minutes, 0);
  KbaSaveRegFloatW(k, L"LatSec", p.latitude_seconds, 0);
  KbaSaveRegFloatW(k, L"LonDeg", p.longitude_degrees, 0);
  KbaSaveRegFloatW(k, L"LonMin", p.longitude_minutes, 0);
  KbaSaveRegFloatW(k, L"LonSec", p.longitude_seconds, 0);
  KbaSaveRegIntW(k, L"LatRef", p.latitude_hemisphere, 0);
  KbaSaveRegIntW(k, L"LonRef", p.longitude_hemisphere, 0);
  KbaSaveRegBOOLW(k, L"TSB", m_bSubtractShift, 0);
  KbaSaveRegIntW(k, L"Shift", m_timeShift.wHour * 65536 + m_timeShift.wMinute * 256 + m_timeShift.wSecond, 0);
  KbaSaveRegStringW(k, L"GPSLog", m_strTrackFile.c_str(), 0);
  KbaSaveRegBOOLW(k, L"AltB", m_bAltitudeKnown, 0);
  KbaSaveRegIntW(k, L"Interpolate", m_nInterpolate, 0);
  KbaSaveRegFloatW(k, L"AltCorr", m_fAltitudeCorrection, 0);
}

void CImportGPSDlg::SettingsShown() {
  // Must come first: MatchTrack begins by reading the controls and would overwrite the members
  // just loaded with the old contents.
  UpdateData(FALSE);
  EnableTrackControls();
  if (m_track.GetCount() > 0) {
    MatchTrack(true);
  } else {
    // Without a track, the colour that an earlier match may have left is taken back.
    m_photoTimeColour = ::GetSysColor(COLOR_WINDOWTEXT);
    ShowPhotoTime();
  }
  ShowTrackSummary();
}

void CImportGPSDlg::SetCurrentPhoto(const std::wstring& path) {
  // The editor's picture is the only photo and stays the one worked on.
  if (m_bWorkingOnImage) return;
  // Set before ReadPhotoData, which uses this path to find the file's creation time.
  m_strCurrentPath = path;
  FreeCurrentImage();
  if (!path.empty()) m_currentImage = KdaLoadImageW(path.c_str(), m_hWnd, 0, 0, 0, nullptr, nullptr);
  ShowPreviewImage(m_currentImage);
  SetTitleFile(path);
  ReadPhotoData(m_currentImage);
  MatchTrack(true);
  EnableTrackControls();
}

// Gives a zero time when the file cannot be queried, which the caller takes as a sign to try the
// next source.
FILETIME LocalCreationTime(const std::wstring& path) {
  FILETIME local{};
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) FileTimeToLocalFileTime(&data.ftCreationTime, &local);
  return local;
}

void CImportGPSDlg::ReadPhotoData(HIMAGE image) {
  // Cleared first, so a photo without data does not inherit the values of the one before.
  m_photoTime = FILETIME{};
  m_photoLatitude = m_photoLongitude = GPSCoordinate{};
  m_photoAltitude = 0;
  if (image) {
    InfoItemDetails taken{};
    taken.id = kTakenItem;
    // The camera's clock is local time already, as the track's times are.
    if (KimInfoGetDataValue(image, nullptr, &taken) && taken.type == kInfoTypeFileTime) m_photoTime = taken.value.time;
    m_photoLatitude = ReadCoordinate(image, kLatitudeItem);
    m_photoLongitude = ReadCoordinate(image, kLongitudeItem);
    InfoItemDetails altitude{};
    altitude.id = kAltitudeItem;
    if (KimInfoGetDataValue(image, nullptr, &altitude) && altitude.value.rational.denominator != 0) {
      // Both halves are read as signed numbers, so an altitude below sea level keeps its sign:
      // 4294967196/1 is -100 metres.
      m_photoAltitude = static_cast<float>(static_cast<double>(static_cast<int32_t>(altitude.value.rational.numerator)) /
                                           static_cast<int32_t>(altitude.value.rational.denominator));
    }
  }
  // The time comes from the first source that has one: the time taken, the file's creation time,
  // then the present time. All are local, to be comparable with the track.
  if (kp::FileTimeTicks(m_photoTime) == 0 && !m_strCurrentPath.empty()) m_photoTime = LocalCreationTime(m_strCurrentPath);
  if (kp::FileTimeTicks(m_photoTime) == 0) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    FileTimeToLocalFileTime(&now, &m_photoTime);
  }
  ShowPhotoTime();
}

void CImportGPSDlg::RestorePhotoPosition() {
  TrackPosition& p = m_position;
  TakeCoordinate(m_photoLatitude, p.latitude_degrees, p.latitude_minutes, p.latitude_seconds, p.latitude_hemisphere,
                 'N');
  TakeCoordinate(m_photoLongitude, p.longitude_degrees, p.longitude_minutes, p.longitude_seconds,
                 p.longitude_hemisphere, 'E');
  // An altitude of 0 is taken over only along with a coordinate. Without one it means that nothing
  // is stored, and the dialog's altitude stays.
  if (HasPart(m_photoLatitude) || HasPart(m_photoLongitude) || m_photoAltitude != 0) p.altitude = m_photoAltitude;
}

void CImportGPSDlg::MatchTrack(bool restore) {
  // Fetches the shift, the matching choices and the altitude correction that the match below
  // depends on.
  if (m_hWnd) UpdateData(TRUE);
  // A negative shift wraps when it is converted to unsigned, and the sum still comes out right: a
  // photo of 14:00 with 1:00 subtracted looks for 13:00.
  const uint64_t target = kp::FileTimeTicks(m_photoTime) + ShiftTicks();
  TrackMatch match{};
  if (!MatchTrackPosition(m_track, target, m_nInterpolate > 0, m_fAltitudeCorrection, match)) {
    // Without a match, the photo's own position comes back if asked for; otherwise the current
    // values stay.
    if (restore) RestorePhotoPosition();
    m_photoTimeColour = ::GetSysColor(COLOR_WINDOWTEXT);
  } else {
    m_position = match.position;
    // A match marked as outside is still used, but the photo time is shown in another colour.
    m_photoTimeColour = match.outside ? kOutsideColour : ::GetSysColor(COLOR_WINDOWTEXT);
  }
  if (!m_hWnd) return;
  ::InvalidateRect(::GetDlgItem(m_hWnd, kPhotoTimeId), nullptr, TRUE);
  // Puts the new position into the fields before the map follows; the next read of the controls
  // would otherwise bring the old one back.
  UpdateData(FALSE);
  UpdateMap();
}

void CImportGPSDlg::ShowPhotoTime() {
  if (m_hWnd) ::SetDlgItemTextW(m_hWnd, kPhotoTimeId, LocalTimeText(m_photoTime).c_str());
}

// The first and last times come from the two ends of the list, so they rely on the points standing
// in order of time. An empty track shows "-".
void CImportGPSDlg::ShowTrackSummary() {
  const std::vector<GPSTrackPoint>& points = m_track.Points();
  const std::wstring count = points.empty() ? L"-" : std::to_wstring(points.size());
  ::SetDlgItemTextW(m_hWnd, kPointCountId, count.c_str());
  ::SetDlgItemTextW(m_hWnd, kFirstPointId, points.empty() ? L"-" : LocalTimeText(points.front().time).c_str());
  ::SetDlgItemTextW(m_hWnd, kLastPointId, points.empty() ? L"-" : LocalTimeText(points.back().time).c_str());
}

// The shift and the matching choices mean something only with a track; the altitude only
// while it is known.
void CImportGPSDlg::EnableTrackControls() {
  const BOOL track = m_track.GetCount() > 0;
  for (const int id : {kTimeShiftId, kSubtractShiftId, kAltitudeCorrectionId, kInterpolateId}) {
    ::EnableWindow(::GetDlgItem(m_hWnd, id), track);
  }
  ::EnableWindow(::GetDlgItem(m_hWnd, kAltitudeId), m_bAltitudeKnown);
}

void CImportGPSDlg::NormalisePosition() {
  UpdateData(TRUE);
  TrackPosition& p = m_position;
  // At the pole and at the 180th meridian nothing can be added to the degrees: 90 degrees 30'
  // becomes 90 degrees 0' 0".
  if (p.latitude_degrees >= 90) p.latitude_minutes = p.latitude_seconds = 0;
  if (p.longitude_degrees >= 180) p.longitude_minutes = p.longitude_seconds = 0;
  // This sets the texts of the spin edits again; the SPIN_NONE test in OnCommand keeps those
  // changes from calling this method once more.
  UpdateData(FALSE);
  EnableTrackControls();
  UpdateMap();
}

BOOL CImportGPSDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // Known ids end here whatever their code, so the base class sees only the others.
  switch (id) {
    case kLoadTrackId:
      if (code == BN_CLICKED) OnLoadTrack();
      return TRUE;
    case kDownloadTrackId:
      if (code == BN_CLICKED) OnDownloadTrack();
      return TRUE;
    case kMapKindId:
      if (code == CBN_SELCHANGE) OnMapKindChosen();
      return TRUE;
    case kGlobeId:
    case CGPSSubDlg::kScaleId:
    case CGPSSubDlg::kMapTypeId:
    case CGPSSubDlg::kLinkId:
      // The check box reports a click and the lists a new selection; text typed as a link does not
      // update the map.
      if (code == BN_CLICKED || code == CBN_SELCHANGE) {
        UpdateData(TRUE);
        UpdateMap();
      }
      return TRUE;
    case kApplyId:
      if (code == BN_CLICKED) ApplyToCurrent();
      return TRUE;
    case kApplyToAllId:
      if (code == BN_CLICKED) ApplyToAll();
      return TRUE;
    case kCopyId:
      if (code == BN_CLICKED) {
        UpdateData(TRUE);
        CopyPositionToClipboard(m_hWnd, m_position);
      }
      return TRUE;
    case kPasteId:
      if (code == BN_CLICKED) {
        // A successful paste writes all fields back, so they are read first; otherwise, a shift or
        // correction not yet fetched would be lost.
        UpdateData(TRUE);
        if (PastePositionFromClipboard(m_hWnd, m_position)) {
          UpdateData(FALSE);
          UpdateDeleteButton();
          UpdateMap();
        }
      }
      return TRUE;
    case kSubtractShiftId:
      if (code == BN_CLICKED) {
        MatchTrack(true);
        UpdateDeleteButton();
      }
      return TRUE;
    case kInterpolateId:
      if (code == CBN_SELCHANGE) {
        MatchTrack(true);
        UpdateDeleteButton();
      }
      return TRUE;
    case kAltitudeCorrectionId:
      // MatchTrack writes this field back at its end. Without the test for SPIN_NONE, that change
      // could start the match again.
      if (code == EN_CHANGE && m_spins[7].GetChangeReason() != SPIN_NONE) {
        MatchTrack(true);
        UpdateDeleteButton();
      }
      return TRUE;
    case kAltitudeKnownId:
      if (code == BN_CLICKED) {
        NormalisePosition();
        UpdateDeleteButton();
      }
      return TRUE;
    case kLatitudeHemisphereId:
    case kLongitudeHemisphereId:
      if (code == CBN_SELCHANGE) UpdateDeleteButton();
      return TRUE;
    default:
      break;
  }
  // The six coordinate ids must follow each other in the order of kSpinFields, as the distance
  // from the first one is the index into m_spins.
  if ((id >= kLatitudeDegreesId && id <= kLongitudeSecondsId) || id == kAltitudeId) {
    // Changes reported before SetupControls has attached the spin edits are ignored.
    if (code == EN_CHANGE && m_spins[0].m_hWnd) {
      const int index = id == kAltitudeId ? 6 : id - kLatitudeDegreesId;
      if (m_spins[index].GetChangeReason() != SPIN_NONE) {
        NormalisePosition();
        UpdateDeleteButton();
      }
    }
    return TRUE;
  }
  return CImportGPSDlgBase::OnCommand(wParam, lParam);
}

BOOL CImportGPSDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == static_cast<UINT_PTR>(kTimeShiftId) && header->code == DTN_DATETIMECHANGE) {
    MatchTrack(true);
    UpdateDeleteButton();
    *pResult = 0;
    return TRUE;
  }
  return CImportGPSDlgBase::OnNotify(wParam, lParam, pResult);
}

LRESULT CImportGPSDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (HandleClipboardChain(m_hWnd, kPasteId, m_nextViewer, message, wParam, lParam)) return 0;
  // The map settings are saved only if the map was created, since otherwise they were never loaded
  // and would overwrite the stored ones.
  if (message == WM_DESTROY && m_browser.m_hWnd) {
    SaveMapSettings(kDialogKey);
    KbaSaveRegIntW(kDialogKey, L"GEarth", m_bGEarth, 0);
  }
  switch (message) {
    case WM_CTLCOLORSTATIC:
      // The message comes for the dialog's static controls in general; only the photo time gets
      // its own colour.
      if (reinterpret_cast<HWND>(lParam) == ::GetDlgItem(m_hWnd, kPhotoTimeId)) {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, m_photoTimeColour);
        ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
        // Made once and kept until the destructor: Windows paints with the returned brush after
        // this call and does not delete it.
        if (!m_faceBrush) m_faceBrush = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(m_faceBrush);
      }
      break;
    default:
      break;
  }
  return CImportGPSDlgBase::WindowProc(message, wParam, lParam);
}
