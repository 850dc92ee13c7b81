// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/gps/gps_from_map_dialog.h"

#include "klu/gps/map_options_panel.h"
#include "klu/gps/position_clipboard.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/clipboard.h"
#include "platform/win/text.h"

namespace {

// Keeps one position in step between typed fields, the clipboard and a web map. m_position is the
// shared state: DoDataExchange moves it to and from the controls, and UpdateMap reads the controls
// before it shows the position. Typing only enables the show button, while choosing a map option,
// pasting or pressing that button updates the map. In the other direction, title changes of the
// browser go to ReadTitlePosition, and SetPositionFromMap takes a position given in decimal
// degrees.
constexpr wchar_t kDialogKey[] = L"Dialogs\\Filters\\GPSMap";
constexpr UINT kPlaceholderText = 30658;
constexpr UINT kNorthText = 63501, kSouthText = 63502, kEastText = 63503, kWestText = 63504;

struct SpinField {
  float maximum;
  const wchar_t* format;
};
// Degrees, minutes and seconds, used once for latitude and once for longitude. The 0 for degrees
// is a placeholder, as SetupControls puts in 90 or 180.
constexpr SpinField kSpinFields[3] = {{0, L"%4.5f\u00B0"}, {59.999f, L"%6.3f'"}, {59.999f, L"%5.3f\""}};

void FillCombo(HWND dialog, int id, std::initializer_list<UINT> texts) {
  const HWND combo = ::GetDlgItem(dialog, id);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  // The order of the texts matters: the index in the list is the hemisphere flag. The temporary
  // string lives until SendMessageW returns, and the combo box keeps its own copy.
  for (const UINT text : texts) ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(text).c_str()));
}

}  // namespace

CGPSGetFromMapDlg::CGPSGetFromMapDlg(CWnd* parent) : CGPSExtDialog(kTemplate, parent) {
  strRegistryKey = kDialogKey;
}

CGPSGetFromMapDlg::~CGPSGetFromMapDlg() = default;

// The parts are narrowed to float, and any flag other than 0 becomes 1 because it serves as a
// combo box index.
void CGPSGetFromMapDlg::SetLatitude(double degrees, double minutes, double seconds, int south) {
  m_position.latitude_degrees = static_cast<float>(degrees);
  m_position.latitude_minutes = static_cast<float>(minutes);
  m_position.latitude_seconds = static_cast<float>(seconds);
  m_position.latitude_hemisphere = south ? 1 : 0;
}

void CGPSGetFromMapDlg::SetLongitude(double degrees, double minutes, double seconds, int west) {
  m_position.longitude_degrees = static_cast<float>(degrees);
  m_position.longitude_minutes = static_cast<float>(minutes);
  m_position.longitude_seconds = static_cast<float>(seconds);
  m_position.longitude_hemisphere = west ? 1 : 0;
}

void CGPSGetFromMapDlg::GetLatitude(double* degrees, double* minutes, double* seconds, int* south) const {
  if (degrees) *degrees = m_position.latitude_degrees;
  if (minutes) *minutes = m_position.latitude_minutes;
  if (seconds) *seconds = m_position.latitude_seconds;
  if (south) *south = m_position.latitude_hemisphere;
}

void CGPSGetFromMapDlg::GetLongitude(double* degrees, double* minutes, double* seconds, int* west) const {
  if (degrees) *degrees = m_position.longitude_degrees;
  if (minutes) *minutes = m_position.longitude_minutes;
  if (seconds) *seconds = m_position.longitude_seconds;
  if (west) *west = m_position.longitude_hemisphere;
}

BOOL CGPSGetFromMapDlg::OnInitDialog() {
  CGPSExtDialog::OnInitDialog();
  // The next window of the clipboard viewer chain has to be remembered, since messages must be
  // passed on to it; WindowProc gives it to HandleClipboardChain.
  m_nextViewer = ::SetClipboardViewer(m_hWnd);
  ::EnableWindow(::GetDlgItem(m_hWnd, kPasteId), ::IsClipboardFormatAvailable(CF_TEXT));
  // Comes before the first UpdateData of this method, which needs the spin edits attached and the
  // hemisphere lists filled.
  SetupControls();
  FillMapKinds(kMapKindId);
  m_browser.CreateInPlaceOf(this, kMapId);
  if (m_browser.m_hWnd) WriteHtmlBody(m_browser, kPlaceholderText);
  // The map takes up all extra room; the fields below stay at the bottom left and the buttons at
  // the bottom right.
  resizeStack.AddWindow(&m_browser, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (const int id : {22664, 22665, kCopyId, kPasteId, kLatitudeHemisphereId, kLongitudeHemisphereId, 21074, 21075,
                       21076, 21077, 21078, 21079}) {
    resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  }
  for (const int id : {IDOK, IDCANCEL, kShowPositionId}) {
    resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  }
  resizeStack.AddDlgItem(m_hWnd, kOptionsPlaceId, RS_LEFT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  RestoreWindowPlacement();
  LoadMapSettings(kDialogKey, L"0.05");
  ShowOptionsPanel();
  // Must come before UpdateMap, which starts by reading the controls and would otherwise replace
  // the caller's position with their initial contents.
  UpdateData(FALSE);
  // Until here OnPositionEdited returns at once, so filling the controls does not count as an
  // edit.
  m_bControlsReady = true;
  UpdateMapWindows();
  UpdateMap();
  return TRUE;
}

void CGPSGetFromMapDlg::SetupControls() {
  for (int i = 0; i < 6; ++i) {
    const SpinField& field = kSpinFields[i % 3];
    // The degree fields are 0 and 3; the others take their maximum from the table. For i = 4, the
    // longitude minutes, that is row 1 with 59.999.
    const float maximum = i == 0 ? 90.0f : i == 3 ? 180.0f : field.maximum;
    m_spins[i].SubclassDlgItem(kFirstSpinId + i, this);
    m_spins[i].Setup(0, maximum, 1, 0, FALSE, FALSE, FALSE);
    m_spins[i].SetFormat(field.format);
  }
  FillCombo(m_hWnd, kLatitudeHemisphereId, {kNorthText, kSouthText});
  FillCombo(m_hWnd, kLongitudeHemisphereId, {kEastText, kWestText});
}

void CGPSGetFromMapDlg::OnOK() {
  SaveMapSettings(kDialogKey);
  CGPSExtDialog::OnOK();
}

void CGPSGetFromMapDlg::OnCancel() {
  // Cancelling keeps the map settings too; only the position is for the caller to drop.
  SaveMapSettings(kDialogKey);
  CGPSExtDialog::OnCancel();
}

void CGPSGetFromMapDlg::DoDataExchange(CDataExchange* pDX) {
  CGPSExtDialog::DoDataExchange(pDX);
  TrackPosition& p = m_position;
  // The order must match the spin edits, whose ids run on from kFirstSpinId.
  float* values[6] = {&p.latitude_degrees,  &p.latitude_minutes,  &p.latitude_seconds,
                      &p.longitude_degrees, &p.longitude_minutes, &p.longitude_seconds};
  for (int i = 0; i < 6; ++i) {
    // An exchange can run before SetupControls has attached the spin edits, as MFC's own
    // OnInitDialog does one.
    if (m_spins[i].m_hWnd) DDX_SpinEdit(pDX, m_spins[i], *values[i]);
  }
  DDX_CBIndex(pDX, kLatitudeHemisphereId, p.latitude_hemisphere);
  DDX_CBIndex(pDX, kLongitudeHemisphereId, p.longitude_hemisphere);
  // The exchange works on a DWORD_PTR, so the int member goes through a local and is written back.
  DWORD_PTR kind = static_cast<DWORD_PTR>(m_nMapKind);
  DDX_ComboItemData(pDX, kMapKindId, kind);
  m_nMapKind = static_cast<int>(kind);
  ExchangePanel(pDX);
}

void CGPSGetFromMapDlg::UpdateMap() {
  // The controls win over m_position here. Code that changes the position must call
  // UpdateData(FALSE) first, as the paste branch does, or its change is lost.
  UpdateData(TRUE);
  ::EnableWindow(::GetDlgItem(m_hWnd, kShowPositionId), FALSE);
  if (!m_browser.m_hWnd) return;
  ShowPositionOnMap(true, !IsPositionEmpty(), L"&IDE=2");
}

void CGPSGetFromMapDlg::SetPositionFromMap(double latitude, double longitude) {
  UpdateData(TRUE);
  TakeMapPosition(latitude, longitude);
}

void CGPSGetFromMapDlg::OnPositionEdited() {
  if (!m_bControlsReady) return;
  UpdateData(TRUE);
  ::EnableWindow(::GetDlgItem(m_hWnd, kShowPositionId), TRUE);
}

LRESULT CGPSGetFromMapDlg::OnBrowserTitleChange(const wchar_t* title) { return ReadTitlePosition(title, true); }

BOOL CGPSGetFromMapDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id >= kFirstSpinId && id < kFirstSpinId + 6 && code == EN_CHANGE) {
    // An edit control also sends EN_CHANGE when the program sets its text, so a change with the
    // reason SPIN_NONE is not taken as the user's.
    if (m_spins[id - kFirstSpinId].m_hWnd && m_spins[id - kFirstSpinId].GetChangeReason() != SPIN_NONE) {
      OnPositionEdited();
    }
    return TRUE;
  }
  if ((id == kLatitudeHemisphereId || id == kLongitudeHemisphereId) && code == CBN_SELCHANGE) {
    OnPositionEdited();
    return TRUE;
  }
  // Typing a link only enables the show button, so the map is not loaded again at every key;
  // picking one from the list updates it at once.
  if (id == CGPSSubDlg::kLinkId && code == CBN_EDITCHANGE) {
    OnPositionEdited();
    return TRUE;
  }
  if ((id == CGPSSubDlg::kScaleId || id == CGPSSubDlg::kMapTypeId || id == CGPSSubDlg::kLinkId) &&
      code == CBN_SELCHANGE) {
    UpdateMap();
    return TRUE;
  }
  if (id == kShowPositionId && code == BN_CLICKED) {
    UpdateMap();
    return TRUE;
  }
  if (id == kMapKindId && code == CBN_SELCHANGE) {
    OnMapKindChosen();
    return TRUE;
  }
  if (id == kCopyId && code == BN_CLICKED) {
    // Fetches what is on the screen, so the copy matches the fields.
    UpdateData(TRUE);
    CopyPositionToClipboard(m_hWnd, m_position);
    return TRUE;
  }
  if (id == kPasteId && code == BN_CLICKED) {
    if (PastePositionFromClipboard(m_hWnd, m_position)) {
      UpdateData(FALSE);
      UpdateMap();
    }
    return TRUE;
  }
  return CGPSExtDialog::OnCommand(wParam, lParam);
}

LRESULT CGPSGetFromMapDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (HandleClipboardChain(m_hWnd, kPasteId, m_nextViewer, message, wParam, lParam)) return 0;
  return CGPSExtDialog::WindowProc(message, wParam, lParam);
}
