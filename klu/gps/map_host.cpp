// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/gps/map_host.h"

#include <strings.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <cwctype>

#include "kba/registry.h"
#include "klu/gps/gps_metadata.h"
#include "klu/gps/map_options_panel.h"
#include "klu/gps/map_pages.h"
#include "klu/gps/position_clipboard.h"
#include "klu/gps/position_text.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/web_page.h"
#include "platform/win/text.h"

namespace {

constexpr wchar_t kGeneralKey[] = L"Preferences\\General";
constexpr wchar_t kDefaultMapyUrl[] = L"https://mapy.cz/";
constexpr wchar_t kDefaultMapService[] = L"https://maps.example.org";
constexpr wchar_t kMapyEngine[] = L"mapa.mapEngine";
// The page-side name of the second web map's mark object.
constexpr wchar_t kMarkObject[] = L"window.kluMark";
// PositionLink cuts the template to this length before the position is filled in, so the finished
// address can be longer.
constexpr size_t kLinkTemplateCapacity = 511;
constexpr UINT kServerKindText = 30667, kGoogleKindText = 30669, kLinkKindText = 30670, kMapyKindText = 30660;
constexpr UINT kLinkPanel = 3177, kServerPanel = 3179, kMapyPanel = 3185, kSmartMapsPanel = 3187;

// Without a format, to_chars writes the shortest text that reads back as the same double, with "."
// whatever the locale: 50.5 gives "50.5". The text can therefore stand unquoted as a script
// argument, and 64 characters are ample for it.
std::wstring Number(double value) {
  char out[64];
  const auto written = std::to_chars(out, out + sizeof out, value);
  return kp::Utf8ToWide(std::string(out, written.ptr));
}

// An integer answer of the page; none for anything else.
bool IntegerAnswer(const kp::ui::ScriptAnswer& answer, long long& value) {
  if (!answer) return false;
  const std::string text = kp::WideToUtf8(*answer);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "12" passes, while "12.5", "null" and a quoted "12" fail.
  // "12.5" still leaves 12 in `value`, so a caller must look at the result before using it.
  return error == std::errc() && end == text.data() + text.size();
}

bool NumberAnswer(const kp::ui::ScriptAnswer& answer, double& value) {
  if (!answer) return false;
  const std::string text = kp::WideToUtf8(*answer);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also accepts "inf" and "nan", which the last test turns away.
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// The parts are added up as positive numbers and the sign is set last, so 50, 30, 0 with
// `negative` set gives -50.5. Adding minutes to degrees already negative would give -49.5.
double SignedDegrees(float degrees, float minutes, float seconds, int negative) {
  const double value = degrees + minutes / 60.0 + seconds / 3600.0;
  return negative ? -value : value;
}

// The sign is not handed back: the caller sets the hemisphere from the value itself, as
// TakeMapPosition does. The seconds arrive as thousandths, hence the division by 1000.
void SplitDegrees(double value, float& degrees, float& minutes, float& seconds) {
  const GPSCoordinate parts = DegreesToTrackCoordinate(value);
  degrees = static_cast<float>(parts.degrees_numerator);
  minutes = static_cast<float>(parts.minutes_numerator);
  seconds = static_cast<float>(parts.seconds_numerator / 1000.0);
}

// The text after `key` up to the next "&".
std::wstring QueryText(const std::wstring& link, const wchar_t* key) {
  // `key` includes its "=" and its first occurrence counts. From "?lat=50.1&lon=14.4", "lat="
  // gives "50.1" and "lon=" gives "14.4": with no "&" behind it the count is huge and substr stops
  // at the end. A missing key gives an empty text, which the callers take as no position.
  const size_t at = link.find(key);
  if (at == std::wstring::npos) return {};
  const size_t start = at + std::wcslen(key);
  return link.substr(start, link.find(L'&', start) - start);
}

// The number of the text with three decimals (0 for no number).
std::wstring FixedThree(const CString& number) {
  // Reading and writing both use "." whatever the locale: "0.05" becomes "0.050". Reading stops at
  // the first character that does not fit, so "0,05" becomes "0.000".
  const std::string text = kp::WideToUtf8(number.GetString());
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  char out[64];
  const auto written = std::to_chars(out, out + sizeof out, value, std::chars_format::fixed, 3);
  return kp::Utf8ToWide(std::string(out, written.ptr));
}

}  // namespace

std::wstring GetMapyUrl() { return LoadRegString(kGeneralKey, L"MapyCZURL", kDefaultMapyUrl); }

std::wstring GetWebMapServiceAddress() { return LoadRegString(kGeneralKey, L"WebMapService", kDefaultMapService); }

CGPSExtDialog::CGPSExtDialog(UINT templateId, CWnd* parent) : CExtDialog(templateId, parent) {}

CGPSExtDialog::~CGPSExtDialog() {
  // The dialog owns the panel. It may exist without a window, when ShowPanel found no placeholder,
  // so the handle is tested before the window is destroyed.
  if (m_pOptionsPanel && m_pOptionsPanel->m_hWnd) m_pOptionsPanel->DestroyWindow();
  delete m_pOptionsPanel;
}

BOOL CGPSExtDialog::OnInitDialog() {
  CExtDialog::OnInitDialog();
  // The caption is kept before any file name is added to it; SetTitleFile builds each new caption
  // from this copy.
  GetWindowText(m_strWindowTitle);
  m_strMapServer = NormaliseMapServerAddress(LoadRegString(kGeneralKey, L"MisysLink", L""));
  // FillMapKinds and LoadMapSettings both go by this flag, so they must run after this method.
  // Otherwise the map server is missing from the list and a saved choice of it turns into the web
  // map.
  m_bMapServerSet = m_strMapServer.empty() ? FALSE : TRUE;
  return TRUE;
}

void CGPSExtDialog::SetPositionFromMap(double /*latitude*/, double /*longitude*/) {}

void CGPSExtDialog::FillMapKinds(int comboId) {
  const HWND combo = ::GetDlgItem(m_hWnd, comboId);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  // The order here is the order of adding, not of the kind values. The kind must be read back from
  // the item data, not worked out from the list index.
  std::vector<std::pair<UINT, int>> kinds{{kGoogleKindText, kGoogleMap}, {kLinkKindText, kMapLink},
                                          {kMapyKindText, kMapyMap}};
  if (m_bMapServerSet) kinds.emplace_back(kServerKindText, kMapServer);
  for (const auto& [text, kind] : kinds) {
    // A sorted combo box may put the text anywhere, so the item data goes to the index that the
    // insertion returned.
    const LRESULT index = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(text).c_str()));
    ::SendMessageW(combo, CB_SETITEMDATA, index, kind);
  }
}

void CGPSExtDialog::ShowOptionsPanel() {
  // The suite's page has no branch of its own: it shares the last panel with the map server.
  ShowPanel(m_nMapKind == kMapyMap         ? kMapyPanel
            : m_nMapKind == kMapLink       ? kLinkPanel
            : m_nMapKind >= kFirstSmartMap ? kSmartMapsPanel
                                           : kServerPanel,
            kOptionsPlaceId);
}

void CGPSExtDialog::OnMapKindChosen() {
  // The controls are read first, because ShowOptionsPanel picks the template by m_nMapKind. They
  // are written back before UpdateMapWindows, which reads them once more.
  UpdateData(TRUE);
  ShowOptionsPanel();
  UpdateData(FALSE);
  UpdateMapWindows();
  UpdateMap();
}

void CGPSExtDialog::ShowPanel(UINT templateId, int placeId) {
  if (!m_pOptionsPanel) m_pOptionsPanel = new CGPSSubDlg(this);
  RECT place{};
  const HWND placeholder = ::GetDlgItem(m_hWnd, placeId);
  if (!placeholder) return;
  ::GetWindowRect(placeholder, &place);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
  // Comparing the handle before and after Show tells whether a new window was made. The same panel
  // shown again keeps its handle and is not added to the resize stack a second time.
  const HWND before = m_pOptionsPanel->m_hWnd;
  // A panel made anew starts from the dialog's values, its link history from the dialog's link.
  if (!before || m_pOptionsPanel->TemplateId() != templateId) {
    // These go into the panel's members before Show, so that the new window finds them there. A
    // panel that stays keeps what the user has entered.
    m_pOptionsPanel->m_strLinkTemplate = m_strLinkTemplate;
    m_pOptionsPanel->m_strMapScale = m_strMapScale;
    m_pOptionsPanel->m_nMapType = m_nMapType;
  }
  m_pOptionsPanel->Show(templateId, this, place);
  if (m_pOptionsPanel->m_hWnd && m_pOptionsPanel->m_hWnd != before) {
    resizeStack.RemoveDeadWindows();
    resizeStack.AddWindow(m_pOptionsPanel, RS_LEFT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  }
}

void CGPSExtDialog::UpdateMapWindows() {
  UpdateData(TRUE);
  bool changed = false;
  // 90° 30' 10" becomes 90° 0' 0". The degrees stay as entered; the same goes for 180 degrees of
  // longitude below.
  if (m_position.latitude_degrees >= 90 && (m_position.latitude_minutes != 0 || m_position.latitude_seconds != 0)) {
    m_position.latitude_minutes = m_position.latitude_seconds = 0;
    changed = true;
  }
  if (m_position.longitude_degrees >= 180 &&
      (m_position.longitude_minutes != 0 || m_position.longitude_seconds != 0)) {
    m_position.longitude_minutes = m_position.longitude_seconds = 0;
    changed = true;
  }
  if (changed) UpdateData(FALSE);
  if (m_browser.m_hWnd) m_browser.ShowWindow(SW_SHOW);
}

void CGPSExtDialog::SetTitleFile(const std::wstring& path) {
  if (path.empty()) {
    SetWindowText(m_strWindowTitle);
    return;
  }
  // "/photos/trip/a.jpg" is shown as "a.jpg" unless `ShowFullPath` is set. Only "/" counts as a
  // separator.
  std::wstring shown = path;
  if (!KbaLoadRegBOOLW(L"Preferences\\Filter", L"ShowFullPath", 0, 0)) {
    const size_t slash = shown.find_last_of(L'/');
    if (slash != std::wstring::npos) shown.erase(0, slash + 1);
  }
  SetWindowText(CString((std::wstring(m_strWindowTitle.GetString()) + L" - " + shown).c_str()));
}

void CGPSExtDialog::WriteHtmlBody(SimpleBrowser& browser, UINT textId) {
  // The text is put in as it stands, so markup in the language module's text works as markup.
  const std::wstring page =
      L"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head><body>" +
      LoadText(textId) + L"</body></html>";
  browser.WriteHtml(page.c_str());
}

BOOL CGPSExtDialog::IsPositionEmpty() const {
  // The hemisphere flags and the altitude do not count, so 0° 0' 0" is empty in either hemisphere.
  // The small limit lets rounding remains pass as zero.
  const TrackPosition& p = m_position;
  for (const float value : {p.latitude_degrees, p.latitude_minutes, p.latitude_seconds, p.longitude_degrees,
                            p.longitude_minutes, p.longitude_seconds}) {
    if (value >= 0.000001f) return FALSE;
  }
  return TRUE;
}

void CGPSExtDialog::ParsePositionText(const char* text) {
  ::ParsePositionText(text, m_position);
  // The controls must take the new position before UpdateMap runs. A map refresh that goes through
  // UpdateMapWindows reads the controls and would bring the old position back.
  UpdateData(FALSE);
  UpdateMap();
}

int CGPSExtDialog::WritePositionToImage(HIMAGE image) const {
  return ::WritePositionToImage(image, m_position, m_bAltitudeKnown != FALSE);
}

// ---- The suite's page ----

void CGPSExtDialog::WebPlaceMarker() {
  const TrackPosition& p = m_position;
  const double latitude = SignedDegrees(p.latitude_degrees, p.latitude_minutes, p.latitude_seconds,
                                        p.latitude_hemisphere);
  const double longitude = SignedDegrees(p.longitude_degrees, p.longitude_minutes, p.longitude_seconds,
                                         p.longitude_hemisphere);
  // A zero with the south or west flag set becomes -0.0, which also equals 0, so the flags do not
  // keep a marker alive.
  if (latitude == 0 && longitude == 0) {
    m_browser.CallScript(nullptr, L"deleteOverlays", {});
  } else {
    m_browser.CallScript(nullptr, L"replaceMarkers", {Number(latitude), Number(longitude)});
  }
}

void CGPSExtDialog::WebSetZoom(int level) {
  // 0 is the value when no zoom has been stored; the page then keeps its own.
  if (level > 0) m_browser.CallScript(nullptr, L"setMapZoom", {std::to_wstring(level)});
}

void CGPSExtDialog::WebReadZoom(bool leaving) {
  // Without the suite's page there is nobody to ask, and the last known zoom stays. It also stays
  // when the page gives no whole number.
  if (!m_bGooglePageLoaded) return;
  long long zoom = 0;
  if (IntegerAnswer(m_browser.CallScript(nullptr, L"getMapZoom", {}), zoom)) m_nGoogleScale = static_cast<int>(zoom);
  // Cleared only after the zoom was read. From here on ShowGooglePage writes the page anew instead
  // of just moving the marker.
  if (leaving) m_bGooglePageLoaded = FALSE;
}

void CGPSExtDialog::WebShowTrack(const CGPSTrackList* track) {
  if (m_nMapKind != kGoogleMap) return;
  // The old track goes first in every case, so a null `track` just clears the map. The new points
  // are handed over one by one and appear with the closing showTrack call, which an empty track
  // does not get.
  m_browser.CallScript(nullptr, L"deleteTrack", {});
  if (!track) return;
  const auto points = TrackPointsToDraw(*track);
  for (const auto& [latitude, longitude] : points) {
    m_browser.CallScript(nullptr, L"addTrackPoint", {Number(latitude), Number(longitude)});
  }
  if (!points.empty()) m_browser.CallScript(nullptr, L"showTrack", {});
}

void CGPSExtDialog::ShowGooglePage(bool interactive) {
  // The flag alone is not enough, as the browser may have moved on to another page since; the
  // title shows what is there now. When the page is still up only its marker moves, and
  // `interactive` has no effect.
  if (m_bGooglePageLoaded && m_browser.GetLocationName().find(kMapPageTitle) != std::wstring::npos) {
    WebPlaceMarker();
    return;
  }
  const MapPageSettings settings = ReadMapPageSettings();
  const std::wstring page = BuildMapPage(settings, interactive);
  kp::ui::WebPage* const document = m_browser.GetDocument();
  if (!MapPageLoadsLibrary(settings) || !document) {
    m_browser.WriteHtml(page.c_str());
  } else {
    // The page runs the service's script, so it stands at the service's address as a remote
    // page: it reaches none of the suite's content.
    document->LoadHtml(kp::WideToUtf8(page), settings.script_address + L"/");
  }
  // No marker is placed here, because the page's script is not ready yet. OnMapTimer does it once
  // the page reports `initialized`.
  m_bPageWritten = TRUE;
  m_bGooglePageLoaded = TRUE;
}

// ---- The second web map ----

void CGPSExtDialog::MapyConnect(int commandId, int code) {
  if (m_bCallbackInstalled) return;
  // The bridge goes only to the second web map's own pages.
  const std::wstring mapy = GetMapyUrl();
  if (!SameOrigin(m_browser.GetLocationURL(), mapy)) return;
  if (!m_browser.ExposeHostObject(m_hWnd, mapy.c_str())) return;
  m_bCallbackInstalled = TRUE;
  m_browser.CallScript(L"mapa.controls.gpsControl", L"addCallback", {L"window", L"\"KLUTest\"", L"\"start\""});
  // The mark stays in the page under the name in kMarkObject, and the later addMark, moveMark and
  // removeMark calls pass that name. Only true or false comes back, and m_bMapyMark keeps it as
  // the sign that the page can be used.
  const auto made = m_browser.CallScript(
      nullptr, L"eval",
      {kp::ui::JsonString(std::wstring(L"(function(){var m=mapa.mapEngine.makeMark('base','base');"
                                       L"if(!m||typeof m!=='object')return false;") +
                          kMarkObject + L"=m;return true})()")});
  m_bMapyMark = ScriptIsTrue(made) ? TRUE : FALSE;
  // The command is posted, not sent, so it runs after this call has returned. By then the mark
  // exists and the position can be shown on it.
  if (code == 0 || code == 768) ::PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(commandId, code), 0);
}

bool CGPSExtDialog::MapyWgsToPP(const std::wstring& latitude, const std::wstring& longitude, long long& x,
                                long long& y) {
  // Both results are 0 on every failure, and MapyShowMark takes 0 as no place.
  x = y = 0;
  if (latitude.empty() || longitude.empty()) return false;
  const auto answer =
      m_browser.CallScript(kMapyEngine, L"wgsToPP", {kp::ui::JsonString(latitude), kp::ui::JsonString(longitude)});
  if (!answer) return false;
  const auto xText = kp::ui::JsonMemberText(*answer, L"x"), yText = kp::ui::JsonMemberText(*answer, L"y");
  long long xValue = 0, yValue = 0;
  // Both members must be there and be whole numbers before either result is set, so a caller never
  // gets a new x with a missing y.
  if (!xText || !yText || !IntegerAnswer(*xText, xValue) || !IntegerAnswer(*yText, yValue)) return false;
  x = xValue;
  y = yValue;
  return true;
}

void CGPSExtDialog::MapyReadZoom() {
  // The mark stands for a connected page; without it the last known zoom is kept.
  if (!m_bMapyMark) return;
  long long zoom = 0;
  if (IntegerAnswer(m_browser.CallScript(kMapyEngine, L"zoomGet", {}), zoom)) m_nMapyCZScale = static_cast<int>(zoom);
}

void CGPSExtDialog::MapyRemoveMark() {
  // The zoom has to be read first: MapyReadZoom does nothing once m_bMapyMark is cleared below.
  // For a page that was not connected the whole method only resets the flags.
  MapyReadZoom();
  if (m_bMarkPlaced) m_browser.CallScript(kMapyEngine, L"removeMark", {kMarkObject});
  m_bMapyMark = FALSE;
  m_bMarkPlaced = FALSE;
}

void CGPSExtDialog::MapyShowMark(long long x, long long y) {
  if (x == 0 || y == 0 || !m_bMapyMark) return;
  std::vector<std::wstring> place{std::to_wstring(x), std::to_wstring(y)};
  // The stored zoom goes along only when the mark is first placed. With a stored 13 the first call
  // passes x, y and 13, the next just x and y, so a zoom the user has set since then stays.
  if (!m_bMarkPlaced && m_nMapyCZScale != 0) place.push_back(std::to_wstring(m_nMapyCZScale));
  m_browser.CallScript(kMapyEngine, L"setMapPosition", place);
  // A mark must be added once before it can be moved; m_bMarkPlaced records which of the two is
  // due.
  m_browser.CallScript(kMapyEngine, m_bMarkPlaced ? L"moveMark" : L"addMark",
                       {std::to_wstring(x), std::to_wstring(y), kMarkObject});
  m_bMarkPlaced = TRUE;
}

// ---- The map server ----

bool CGPSExtDialog::ServerShowPoint(const std::wstring& latitude, const std::wstring& longitude) {
  double scaleValue = 0;
  // The map's present scale is asked first and passed back with the point below. A fraction is cut
  // off, and without a usable number 0 is passed.
  const int scale = NumberAnswer(m_browser.CallScript(L"top.App", L"GetScale", {L"0"}), scaleValue)
                        ? static_cast<int>(scaleValue)
                        : 0;
  const auto answer = m_browser.CallScript(
      L"top.App", L"SetPntColorEx",
      {kp::ui::JsonString(latitude + L"|" + longitude), L"false", L"true", L"false", L"0", L"\"red\"", L"0", L"1",
       std::to_wstring(scale), L"0", L"0", L"\"\"", L"\"\"", L"0"});
  // No answer and the answer "null" both mean that the page did not take the call.
  return answer && *answer != L"null";
}

// ---- Settings ----

void CGPSExtDialog::LoadMapSettings(const wchar_t* key, const wchar_t* defaultScale) {
  m_nMapKind = KbaLoadRegIntW(key, L"MapIndex", kFirstSmartMap, INT32_MIN, INT32_MAX, 0);
  m_nMapType = KbaLoadRegIntW(key, L"MapType", 0, 0, 2, 0);
  m_strMapScale = LoadRegString(key, L"MapScale", defaultScale).c_str();
  m_nCustomScale = KbaLoadRegIntW(key, L"CustomScale", 2, INT32_MIN, INT32_MAX, 0);
  m_nMapyCZScale = KbaLoadRegIntW(key, L"MapyCZScale", 0, INT32_MIN, INT32_MAX, 0);
  m_nGoogleScale = KbaLoadRegIntW(key, L"GoogleScale", 0, INT32_MIN, INT32_MAX, 0);
  m_strLinkTemplate = LoadRegString(kGeneralKey, L"GPSLink", CGPSSubDlg::DefaultLink()).c_str();
  // SaveMapSettings compares against this copy to see whether the link was changed.
  m_strLinkAtOpening = m_strLinkTemplate;
  if (m_nMapKind == 0) m_nMapKind = kFirstSmartMap;
  // This catches the default for a missing `MapIndex`, a stored 0 (raised to this value just
  // above) and the kinds from kFirstSmartMap up. The language "CZ" leads to the second web map,
  // any other to the suite's page; an unreadable language counts as "US".
  if (m_nMapKind >= kFirstSmartMap) {
    char language[16] = {};
    if (GetLanguageFromRegistry(language, sizeof language) <= 0) std::strcpy(language, "US");
    m_nMapKind = strcasecmp(language, "CZ") == 0 ? kMapyMap : kGoogleMap;
  }
  if (m_nMapKind == kMapServer && !m_bMapServerSet) m_nMapKind = kGoogleMap;
  // Any other stored number ends here as well: 4, for instance, becomes the suite's page.
  if (m_nMapKind != kMapLink && m_nMapKind != kMapyMap && m_nMapKind != kMapServer) m_nMapKind = kGoogleMap;
}

void CGPSExtDialog::ExchangePanel(CDataExchange* pDX) {
  // Without a panel window the dialog's own values stay as they are, so nothing is lost by saving
  // before a panel was shown.
  if (!m_pOptionsPanel || !m_pOptionsPanel->m_hWnd) return;
  CGPSSubDlg& panel = *m_pOptionsPanel;
  if (pDX->m_bSaveAndValidate) {
    // The order differs by direction. When reading, the panel's controls must reach its members
    // before these are copied; when writing, the members are set before the panel shows them.
    panel.UpdateData(TRUE);
    m_strLinkTemplate = panel.m_strLinkTemplate;
    m_strMapScale = panel.m_strMapScale;
    m_nMapType = panel.m_nMapType;
  } else {
    panel.m_strLinkTemplate = m_strLinkTemplate;
    panel.m_strMapScale = m_strMapScale;
    panel.m_nMapType = m_nMapType;
    panel.UpdateData(FALSE);
  }
}

void CGPSExtDialog::SaveMapSettings(const wchar_t* key) {
  UpdateData(TRUE);
  // The zooms live in the pages, so they are fetched before being stored. Each call keeps the
  // known value when its page is not up, so storing both is right for every kind.
  MapyReadZoom();
  WebReadZoom();
  if (!kp::EqualsNoCase(m_strLinkTemplate.GetString(), m_strLinkAtOpening.GetString())) {
    KbaSaveRegStringW(kGeneralKey, L"GPSLink", m_strLinkTemplate, 0);
    // The next save then compares with what is now stored.
    m_strLinkAtOpening = m_strLinkTemplate;
  }
  KbaSaveRegIntW(key, L"MapIndex", m_nMapKind, 0);
  KbaSaveRegIntW(key, L"MapType", m_nMapType, 0);
  KbaSaveRegStringW(key, L"MapScale", m_strMapScale, 0);
  KbaSaveRegIntW(key, L"CustomScale", m_nCustomScale, 0);
  KbaSaveRegIntW(key, L"MapyCZScale", m_nMapyCZScale, 0);
  KbaSaveRegIntW(key, L"GoogleScale", m_nGoogleScale, 0);
}

// ---- Map links ----

std::wstring CGPSExtDialog::PositionLink(bool hasPosition, const wchar_t* serverSuffix) const {
  std::wstring source;
  if (m_nMapKind == kMapLink) {
    source = m_strLinkTemplate.GetString();
  } else if (m_nMapKind == kMapyMap) {
    // The browser does not go to this address. ShowMapyPosition takes the `lat=` and `lon=` texts
    // out of it and hands them to the page's script.
    source = GetMapyUrl() + L"?lat={CAM_LATITUDE#F:W}&lon={CAM_LONGITUDE#F:W}";
  } else if (m_nMapKind == kMapServer) {
    source = m_strMapServer +
             (hasPosition ? L"/MACRO/PICT?TYP=2&CENS={CAM_LATITUDE#F:D}&CEND={CAM_LONGITUDE#F:D}&SCA=10000&LIGHT=1"
                          : L"/MACRO/PICT?TYP=2&LIGHT=1") +
             serverSuffix;
  } else {
    // Map type 2 gives "h", 1 gives "k" and 0 gives "m". With the scale "0.05" the link ends in
    // "spn=0.050,0.050".
    const wchar_t type = m_nMapType == 2 ? L'h' : m_nMapType == 1 ? L'k' : L'm';
    const std::wstring span = FixedThree(m_strMapScale);
    source = GetWebMapServiceAddress() + L"/maps?q={CAM_LATITUDE#F:D},{CAM_LONGITUDE#F:D}&t=" + type +
             L"&om=1&ll={CAM_LATITUDE#F:D},{CAM_LONGITUDE#F:D}&spn=" + span + L"," + span;
  }
  if (source.size() > kLinkTemplateCapacity) source.resize(kLinkTemplateCapacity);
  return ExpandPositionTemplate(m_position, source.c_str());
}

void CGPSExtDialog::ShowMapyPosition(const std::wstring& link) {
  std::wstring address = m_browser.GetLocationURL();
  // The suite's own page does not count as the second web map, whatever address it stands at.
  if (m_browser.GetLocationName().find(kMapPageTitle) != std::wstring::npos) address.clear();
  const std::wstring mapy = GetMapyUrl();
  // An empty address would be found in any text, hence the first test.
  if (!mapy.empty() && address.find(mapy) != std::wstring::npos) {
    long long x = 0, y = 0;
    if (MapyWgsToPP(QueryText(link, L"lat="), QueryText(link, L"lon="), x, y)) MapyShowMark(x, y);
    return;
  }
  MapyRemoveMark();
  // The position is not shown yet. When the page is complete its timer starts, OnMapTimer waits
  // for `inited`, and MapyConnect then posts the command kShowPositionId for the position to be
  // shown.
  NavigateTo(mapy);
}

void CGPSExtDialog::ShowServerPosition(const std::wstring& link) {
  MapyRemoveMark();
  const std::wstring latitude = QueryText(link, L"CENS="), longitude = QueryText(link, L"CEND=");
  // m_nServerScriptState is -1 until the page's script has been tried, then 1 when it took the
  // point and 0 when it did not. With 0 later calls skip the script and load the link.
  if (!latitude.empty() && !longitude.empty() && m_browser.GetLocationURL().find(m_strMapServer) != std::wstring::npos &&
      m_nServerScriptState != 0) {
    const bool taken = ServerShowPoint(latitude, longitude);
    if (m_nServerScriptState == -1) m_nServerScriptState = taken ? 1 : 0;
    return;
  }
  NavigateTo(link);
}

void CGPSExtDialog::ShowPositionOnMap(bool interactive, bool hasPosition, const wchar_t* serverSuffix) {
  if (m_nMapKind == kGoogleMap) {
    // The mark is removed, and its zoom read, while the second web map's page is still there;
    // ShowGooglePage then replaces it.
    MapyRemoveMark();
    ShowGooglePage(interactive);
    return;
  }
  // The suite's page is about to be left, so its zoom has to be read before any navigation.
  WebReadZoom(true);
  const std::wstring link = PositionLink(hasPosition, serverSuffix);
  if (m_nMapKind == kMapyMap) {
    ShowMapyPosition(link);
  } else if (m_nMapKind == kMapServer) {
    ShowServerPosition(link);
  } else {
    MapyRemoveMark();
    NavigateTo(link);
  }
}

void CGPSExtDialog::NavigateTo(const std::wstring& link) {
  if (!link.empty()) m_browser.Navigate(link.c_str());
}

// ---- Notifications and timers ----

LRESULT CGPSExtDialog::OnBrowserBeforeNavigate(const wchar_t* url) {
  if (!url) return 0;
  std::string text = kp::WideToUtf8(url);
  // "loc:" links in any letter case carry a position, not an address. "loc:50.1%2014.4" becomes
  // "loc:50.1 14.4" and is read as the position; the answer 1 then cancels the navigation. "%20"
  // is the only escape undone here.
  if (text.size() < 4 || strncasecmp(text.c_str(), "loc:", 4) != 0) return 0;
  for (size_t at = text.find("%20"); at != std::string::npos; at = text.find("%20", at + 1)) text.replace(at, 3, " ");
  ParsePositionText(text.c_str());
  return 1;
}

LRESULT CGPSExtDialog::OnBrowserDocumentComplete() {
  if (m_nMapKind == kMapyMap) {
    // A complete document does not mean that its script has finished starting, so the timer keeps
    // asking the page.
    StartPageTimer(kMapyTimer, kMapyPeriod, m_bMapyTimer);
    return 1;
  }
  // The page that held the mark and the callback is gone, so the flags that stand for them must go
  // too. Otherwise later calls would name objects the new page does not have.
  m_bMapyMark = m_bCallbackInstalled = m_bMarkPlaced = FALSE;
  if (m_nMapKind == kGoogleMap) StartPageTimer(kGoogleTimer, kGooglePeriod, m_bGoogleTimer);
  return 1;
}

void CGPSExtDialog::OnMapTimer(UINT_PTR id) {
  if (id == kMapyTimer) {
    if (m_nMapKind != kMapyMap) {
      KillPageTimer(kMapyTimer, m_bMapyTimer);
    } else if (ScriptIsTrue(m_browser.GetScriptValue(L"mapa", L"inited"))) {
      // The timer is stopped before connecting, so a further tick cannot start the same work
      // again. It is also stopped when the user has gone to another kind meanwhile.
      KillPageTimer(kMapyTimer, m_bMapyTimer);
      MapyConnect(kShowPositionId, 0);
    }
    return;
  }
  if (m_nMapKind != kGoogleMap) {
    KillPageTimer(kGoogleTimer, m_bGoogleTimer);
  } else if (ScriptIsTrue(m_browser.GetScriptValue(nullptr, L"initialized"))) {
    KillPageTimer(kGoogleTimer, m_bGoogleTimer);
    // The page's functions can be called only now. Derived dialogs get their turn last, with the
    // marker and the zoom already set.
    WebPlaceMarker();
    WebSetZoom(m_nGoogleScale);
    OnGooglePageReady();
  }
}

// Only the bare text true counts: no answer, 1 and a quoted "true" are all false.
bool CGPSExtDialog::ScriptIsTrue(const kp::ui::ScriptAnswer& answer) const { return answer && *answer == L"true"; }

void CGPSExtDialog::StartPageTimer(UINT_PTR id, UINT period, BOOL& running) {
  // A timer still running is stopped first, so the waiting starts afresh. If SetTimer fails, the
  // flag stays FALSE and nothing is killed later.
  KillPageTimer(id, running);
  running = ::SetTimer(m_hWnd, id, period, nullptr) != 0 ? TRUE : FALSE;
}

void CGPSExtDialog::KillPageTimer(UINT_PTR id, BOOL& running) {
  if (running) ::KillTimer(m_hWnd, id);
  running = FALSE;
}

LRESULT CGPSExtDialog::ReadTitlePosition(const wchar_t* title, bool locToo) {
  if (!title) return 1;
  const std::string text = kp::WideToUtf8(title);
  // With the map server chosen "50.1|14.4" counts, while a title with its only "|" in front does
  // not. "Loc:" must match in letter case here, unlike in links.
  if ((locToo && text.find("Loc:") != std::string::npos) ||
      (m_nMapKind == kMapServer && text.size() > 1 && text.find('|', 1) != std::string::npos)) {
    ParsePositionText(text.c_str());
  }
  return 1;
}

void CGPSExtDialog::OnMapMessage(WPARAM wParam, LPARAM lParam) {
  // `lParam` tells what `wParam` points to: 0xFF a wide text, 0 two doubles with the latitude
  // first. Other values and a null pointer are ignored.
  if (lParam == 0xFF && wParam) {
    const std::string text = kp::WideToUtf8(reinterpret_cast<const wchar_t*>(wParam));
    if (text.find("Loc:") != std::string::npos) ParsePositionText(text.c_str());
    return;
  }
  if (lParam != 0 || !wParam) return;
  const auto* const pair = reinterpret_cast<const double*>(wParam);
  TakeMapPosition(pair[0], pair[1]);
}

void CGPSExtDialog::TakeMapPosition(double latitude, double longitude) {
  // A page's numbers count only as a position on the earth.
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90 ||
      std::fabs(longitude) > 180) {
    return;
  }
  TrackPosition& p = m_position;
  SplitDegrees(latitude, p.latitude_degrees, p.latitude_minutes, p.latitude_seconds);
  SplitDegrees(longitude, p.longitude_degrees, p.longitude_minutes, p.longitude_seconds);
  // -33.5 sets the flag to 1, which SignedDegrees turns back into the minus sign.
  p.latitude_hemisphere = latitude < 0 ? 1 : 0;
  p.longitude_hemisphere = longitude < 0 ? 1 : 0;
  UpdateData(FALSE);
  UpdateMap();
}

void CGPSExtDialog::OnDestroy() {
  // This runs on WM_DESTROY, while m_hWnd is still valid for KillTimer.
  KillPageTimer(kGoogleTimer, m_bGoogleTimer);
  KillPageTimer(kMapyTimer, m_bMapyTimer);
}

LRESULT CGPSExtDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kGoogleTimer || wParam == kMapyTimer) {
        OnMapTimer(wParam);
        return 0;
      }
      // Timers with other ids, such as a derived dialog's, go on to the base class.
      break;
    case kMapMessage:
      OnMapMessage(wParam, lParam);
      return 0;
    case WM_DESTROY:
      OnDestroy();
      break;
    default:
      break;
  }
  return CExtDialog::WindowProc(message, wParam, lParam);
}

BOOL CGPSExtDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* const header = reinterpret_cast<const NMHDR*>(lParam);
  // The handle is tested for null first, or a notification without a sender would match a browser
  // that has no window yet. Only the browser's own messages may be read as the larger Notification
  // below.
  if (!header || !m_browser.m_hWnd || header->hwndFrom != m_browser.m_hWnd) {
    return CExtDialog::OnNotify(wParam, lParam, pResult);
  }
  const auto& note = *reinterpret_cast<const SimpleBrowser::Notification*>(lParam);
  LRESULT answer = 0;
  if (header->code == SimpleBrowser::BeforeNavigate2) answer = OnBrowserBeforeNavigate(note.url);
  if (header->code == SimpleBrowser::DocumentComplete) answer = OnBrowserDocumentComplete();
  if (header->code == SimpleBrowser::TitleChange) answer = OnBrowserTitleChange(note.text);
  // Codes without a handler answer 0, and the notification still counts as handled.
  if (pResult) *pResult = answer;
  return TRUE;
}
