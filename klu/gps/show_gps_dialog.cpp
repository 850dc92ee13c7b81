// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/gps/show_gps_dialog.h"

#include <cmath>
#include <string>

#include "kba/kim_info.h"
#include "kba/registry.h"
#include "klu/gps/kml_export.h"
#include "klu/gps/map_options_panel.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxcombo.h"

namespace {

// Shows the positions of one or more photos on a web map and keeps the viewing settings under one
// registry key. Setup builds the controls, loads the settings, creates the option panel for the
// chosen map kind and ends in UpdateMap, which later photo, map and panel choices also run
// through. UpdateMap pulls the controls into the members, reads the current photo's GPS items into
// the host's position and asks the host to show it. Panel values travel through DoDataExchange,
// which needs an existing panel to carry them.
constexpr wchar_t kDialogKey[] = L"Dialogs\\Filters\\ShowGPS";
constexpr UINT kPlaceholderText = 30658;
constexpr UINT kLinkPanel = 3178, kOtherPanel = 3179, kSmartMapsPanel = 3188;
constexpr uint32_t kLongitudeItem = 82, kLatitudeItem = 83;
constexpr wchar_t kPositionText[] = L"{CAM_LATITUDE#S','}{CAM_LONGITUDE#S','}{CAM_ALTITUDE#S','}";
// A position this near 0, 0 shows the map server without a centre.
constexpr double kNoPosition = 0.0000001;

// A coordinate counts only when the item exists, the call succeeds and the reported type is GPS; a
// value of another type is refused.
bool ReadCoordinate(IKdaItem* item, uint32_t id, GPSCoordinate& coordinate) {
  InfoItemDetails details{};
  details.id = id;
  details.size = sizeof coordinate;
  return item && SUCCEEDED(item->GetDetailValue(&coordinate, &details)) && details.type == kInfoTypeGPS;
}

// A zero denominator gives 0, so an unset part adds nothing to the position. 4530/100 gives 45.3.
float Part(uint32_t numerator, uint32_t denominator) {
  return denominator == 0 ? 0.0f : static_cast<float>(static_cast<double>(numerator) / denominator);
}

// The parts stay as stored and the direction goes into the hemisphere alone: 11/1 and 30/1 with
// reference W become 11, 30 and hemisphere 1. A reference other than the negative letter gives 0.
void TakeCoordinate(const GPSCoordinate& c, char negative, float& degrees, float& minutes, float& seconds,
                    int& hemisphere) {
  degrees = Part(c.degrees_numerator, c.degrees_denominator);
  minutes = Part(c.minutes_numerator, c.minutes_denominator);
  seconds = Part(c.seconds_numerator, c.seconds_denominator);
  hemisphere = static_cast<char>(c.reference) == negative ? 1 : 0;
}

}  // namespace

CShowGPSDlg::CShowGPSDlg(CWnd* parent) : CGPSExtDialog(kTemplate, parent) {
  strRegistryKey = kDialogKey;
  m_strMapScale = L"1.0";
}

CShowGPSDlg::~CShowGPSDlg() = default;

void CShowGPSDlg::SetItems(tagKdaContext* /*context*/, IKdaItem* const* items, int count) {
  // A null or empty list leaves the photos set earlier in place.
  if (!items || count <= 0) return;
  m_items.clear();
  for (int i = 0; i < count; ++i) {
    // Null entries are dropped, so an index into m_items can be lower than the caller's index for
    // the same photo.
    if (items[i]) m_items.emplace_back(items[i]);
  }
  m_current = 0;
}

BOOL CShowGPSDlg::OnInitDialog() {
  CGPSExtDialog::OnInitDialog();
  m_browser.CreateInPlaceOf(this, kMapPlaceId);
  if (m_browser.m_hWnd) WriteHtmlBody(m_browser, kPlaceholderText);
  FillMapKinds(kMapListId);
  // This widens the dialog and shifts its children, so it runs before the controls join the resize
  // stack and before the saved placement is restored.
  PlaceStrip();
  resizeStack.AddWindow(&m_browser, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  resizeStack.AddDlgItem(m_hWnd, kPositionTextId, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  resizeStack.AddDlgItem(m_hWnd, IDOK, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  resizeStack.AddDlgItem(m_hWnd, kPanelPlaceId, RS_LEFT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  RestoreWindowPlacement();
  LoadMapSettings(kDialogKey, L"1.0");
  m_bShowLines = KbaLoadRegIntW(kDialogKey, L"ShowLines", 1, 0, 1, 0);
  // The panel has to exist before UpdateData, since DoDataExchange returns early without one and
  // the line switch and zoom would not reach it.
  CreateLinkPanel();
  UpdateData(FALSE);
  UpdateMapWindows();
  wchar_t name[260] = {};
  if (IKdaItem* const photo = CurrentPhoto()) photo->GetFilePath(name, 260);
  SetTitleFile(name);
  UpdateMap();
  return FALSE;
}

// With several photos the strip stands at the left edge and the dialog grows by its width.
void CShowGPSDlg::PlaceStrip() {
  if (m_items.size() < 2) return;
  // The children are collected before the strip is created, so the strip is not shifted with them
  // and stays at the left edge.
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left + kStripWidth, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER);
  for (const HWND child : children) MoveChildBy(m_hWnd, child, kStripWidth, 0);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  m_strip.Create(this, RECT{0, 0, kStripWidth, client.bottom}, TRUE);
  // The dialog only shows the photos: none leaves the strip.
  if (m_strip.GetRemoveButton().m_hWnd) m_strip.GetRemoveButton().ShowWindow(SW_HIDE);
  std::vector<std::wstring> paths;
  for (const auto& item : m_items) {
    wchar_t path[MAX_PATH] = {};
    item->GetFilePath(path, MAX_PATH);
    paths.emplace_back(path);
  }
  // The pointers are taken only once all paths are stored; a growing vector moves its strings and
  // would leave earlier pointers dangling.
  std::vector<const wchar_t*> list;
  for (const std::wstring& path : paths) list.push_back(path.c_str());
  m_strip.GetView().SetFiles(nullptr, list.data(), nullptr, static_cast<int>(list.size()));
  resizeStack.AddWindow(&m_strip, RS_LEFT, RS_TOP, RS_LEFT, RS_BOTTOM);
}

void CShowGPSDlg::CreateLinkPanel() {
  // The link kind is tested first, so it gets its own panel wherever its number lies relative to
  // kFirstSmartMap.
  ShowPanel(m_nMapKind == kMapLink ? kLinkPanel : m_nMapKind >= kFirstSmartMap ? kSmartMapsPanel : kOtherPanel,
            kPanelPlaceId);
}

void CShowGPSDlg::DoDataExchange(CDataExchange* pDX) {
  CGPSExtDialog::DoDataExchange(pDX);
  // The combo box exchanges the data value of the chosen entry, not its index, and needs a
  // DWORD_PTR, hence the local copy of the int member.
  DWORD_PTR kind = static_cast<DWORD_PTR>(m_nMapKind);
  DDX_ComboItemData(pDX, kMapListId, kind);
  m_nMapKind = static_cast<int>(kind);
  if (!m_pOptionsPanel || !m_pOptionsPanel->m_hWnd) return;
  CGPSSubDlg& panel = *m_pOptionsPanel;
  // The panel holds its own copies. They are filled before ExchangePanel when showing and read
  // back after it when saving; the other order would pass on stale values.
  if (!pDX->m_bSaveAndValidate) {
    panel.m_bFirstSwitch = m_bShowLines;
    panel.m_nZoom = m_nCustomScale;
  }
  ExchangePanel(pDX);
  if (pDX->m_bSaveAndValidate) {
    m_bShowLines = panel.m_bFirstSwitch;
    m_nCustomScale = panel.m_nZoom;
  }
}

bool CShowGPSDlg::ReadPhotoPosition() {
  GPSCoordinate longitude{}, latitude{};
  IKdaItem* const photo = CurrentPhoto();
  TrackPosition& p = m_position;
  // Clearing first keeps the previous photo's position from showing for one that has none. Both
  // coordinates are needed; one alone counts as no position.
  p = TrackPosition{};
  if (!ReadCoordinate(photo, kLongitudeItem, longitude) || !ReadCoordinate(photo, kLatitudeItem, latitude)) return false;
  TakeCoordinate(latitude, 'S', p.latitude_degrees, p.latitude_minutes, p.latitude_seconds, p.latitude_hemisphere);
  TakeCoordinate(longitude, 'W', p.longitude_degrees, p.longitude_minutes, p.longitude_seconds,
                 p.longitude_hemisphere);
  return true;
}

void CShowGPSDlg::UpdateMap() {
  UpdateData(TRUE);
  // The map is about to match the entered link, so the show button is disabled until the link is
  // edited again.
  if (m_pOptionsPanel && m_pOptionsPanel->m_hWnd) ::EnableWindow(::GetDlgItem(m_pOptionsPanel->m_hWnd, kShowId), FALSE);
  IKdaItem* const photo = CurrentPhoto();
  if (!photo || !m_browser.m_hWnd) return;
  const bool hasPosition = ReadPhotoPosition();
  // Only the distance from zero matters here, so the hemisphere is left out. 11 degrees, 30
  // minutes, 36 seconds give 11 + 0.5 + 0.01 = 11.51.
  const double latitude = m_position.latitude_degrees + m_position.latitude_minutes / 60.0 +
                          m_position.latitude_seconds / 3600.0;
  const double longitude = m_position.longitude_degrees + m_position.longitude_minutes / 60.0 +
                           m_position.longitude_seconds / 3600.0;
  // One coordinate away from zero is enough: latitude 0 with longitude 11.5 lies on the equator
  // and is still centred.
  const bool centred = hasPosition && (std::fabs(latitude) > kNoPosition || std::fabs(longitude) > kNoPosition);
  ::SetDlgItemTextW(m_hWnd, kPositionTextId, FormatItemTokens(photo, kPositionText).c_str());
  ShowPositionOnMap(false, centred, L"");
}

void CShowGPSDlg::SelectPhoto(int index) {
  if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return;
  m_current = static_cast<size_t>(index);
  wchar_t path[MAX_PATH] = {};
  m_items[m_current]->GetFilePath(path, MAX_PATH);
  SetTitleFile(path);
  UpdateMap();
}

void CShowGPSDlg::OnOK() {
  SaveMapSettings(kDialogKey);
  KbaSaveRegIntW(kDialogKey, L"ShowLines", m_bShowLines, 0);
  CGPSExtDialog::OnOK();
}

// Cancelling keeps the viewing settings just as OK does.
void CShowGPSDlg::OnCancel() {
  SaveMapSettings(kDialogKey);
  KbaSaveRegIntW(kDialogKey, L"ShowLines", m_bShowLines, 0);
  CGPSExtDialog::OnCancel();
}

BOOL CShowGPSDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kMapListId && code == CBN_SELCHANGE) {
    // The new map kind and the old panel's values are read before CreateLinkPanel switches panels;
    // the next UpdateData then fills the new panel from the members.
    UpdateData(TRUE);
    CreateLinkPanel();
    UpdateData(FALSE);
    UpdateMapWindows();
    UpdateMap();
    return TRUE;
  }
  if ((id == CGPSSubDlg::kScaleId || id == CGPSSubDlg::kMapTypeId || id == CGPSSubDlg::kLinkId) &&
      code == CBN_SELCHANGE) {
    UpdateMap();
    return TRUE;
  }
  // Typing a link only enables the show button, so the map is not reloaded at each keystroke.
  if (id == CGPSSubDlg::kLinkId && code == CBN_EDITCHANGE) {
    if (m_pOptionsPanel) ::EnableWindow(::GetDlgItem(m_pOptionsPanel->m_hWnd, kShowId), TRUE);
    return TRUE;
  }
  // The panel's show button, and the second web map's page once connected.
  if ((id == kShowId || id == kShowPositionId) && code == BN_CLICKED) {
    // UpdateMap disables the show button, and a disabled control that holds the focus would
    // swallow the keyboard, so the focus moves to OK first.
    if (id == kShowId) ::SetFocus(::GetDlgItem(m_hWnd, IDOK));
    UpdateMap();
    return TRUE;
  }
  return CGPSExtDialog::OnCommand(wParam, lParam);
}

LRESULT CShowGPSDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kBitmapViewMessage) {
    if (wParam == kBitmapViewFileCurrent && lParam) {
      const auto* const file = reinterpret_cast<const CExtBitmapView::FileItem*>(lParam);
      for (size_t i = 0; i < m_items.size(); ++i) {
        wchar_t path[MAX_PATH] = {};
        m_items[i]->GetFilePath(path, MAX_PATH);
        // The strip names its file by path. The comparison is exact and works because PlaceStrip
        // filled the strip from the same GetFilePath calls.
        if (file->path == path) SelectPhoto(static_cast<int>(i));
      }
    }
    // Other notices of the strip's view end here too and do not reach the base class.
    return 0;
  }
  return CGPSExtDialog::WindowProc(message, wParam, lParam);
}
