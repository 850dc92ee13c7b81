// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/gps/map_options_panel.h"

#include "klu/gps/map_host.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/trackbar.h"

namespace {

// Keeps one set of map settings in members while the dialog window that edits them is destroyed
// and re-created from different templates. Show saves the old window's values through Keep,
// creates the new window and loads the values into whichever controls it has. DoDataExchange moves
// values both ways and skips absent controls, so their settings survive a template without them.
// Control changes and zoom slider moves go to the host as the original messages, and the host must
// read the controls itself or have the panel do so.
constexpr wchar_t kHistoryName[] = L"GPSLink";
constexpr UINT kExtraLinkText = 30662;
constexpr int kZoomMinimum = 1, kZoomMaximum = 14;
constexpr int kForwardedClicks[] = {21303, 21309, 21325, 21326};
// The spans offered for map links, in degrees, and the map types' names.
constexpr const wchar_t* kSpans[] = {L"0.01", L"0.05", L"0.1", L"0.5", L"1", L"5"};
constexpr UINT kMapTypeTexts[] = {30661, 30664, 30665};

}  // namespace

CGPSSubDlg::CGPSSubDlg(CWnd* parent) : m_pHost(parent) {}

CGPSSubDlg::~CGPSSubDlg() {
  // Destroyed here, while this class's WindowProc is still in force, so that WM_DESTROY reaches
  // Keep and the link history is saved.
  if (m_hWnd) DestroyWindow();
}

CString CGPSSubDlg::DefaultLink() {
  return CString((GetWebMapServiceAddress() +
                  L"/maps?q={CAM_LATITUDE#F:D},{CAM_LONGITUDE#F:D}&t=h&om=1&ll={CAM_LATITUDE#F:D},"
                  L"{CAM_LONGITUDE#F:D}&spn=0.05,0.05")
                     .c_str());
}

void CGPSSubDlg::Keep() {
  if (!m_hWnd) return;
  // Runs DoDataExchange in its saving direction, so the members are current before the controls
  // go.
  UpdateData(TRUE);
  if (m_linkBox.m_hWnd) m_linkBox.SaveHistory();
}

void CGPSSubDlg::Show(UINT templateId, CWnd* host, const RECT& place) {
  // With the same template nothing is touched, not even the position or the host.
  if (m_hWnd && m_nTemplateId == templateId) return;
  if (m_hWnd) {
    Keep();
    // DestroyWindow below runs Keep a second time through WM_DESTROY. With the box already
    // detached, that pass skips the history and leaves the link as first read.
    if (m_linkBox.m_hWnd) m_linkBox.UnsubclassWindow();
    DestroyWindow();
  }
  m_pHost = host;
  m_nTemplateId = templateId;
  if (!Create(templateId, host)) return;
  // The base OnInitDialog has already exchanged data once, but before the lists were filled. This
  // second pass can select the map type by its index.
  UpdateData(FALSE);
  if (Has(kLinkId)) {
    m_linkBox.SubclassDlgItem(kLinkId, this);
    m_linkBox.LoadHistory(kHistoryName, m_strLinkTemplate.IsEmpty() ? nullptr : m_strLinkTemplate.GetString());
    for (const CString& extra : {DefaultLink(), CString(LoadText(kExtraLinkText).c_str())}) {
      // The search covers the whole list, so a link already in the history is not added twice.
      if (!extra.IsEmpty() && m_linkBox.FindStringExact(-1, extra) < 0) m_linkBox.AddString(extra);
    }
    // Set last, so the edit field shows the kept link whatever filling the list left there.
    m_linkBox.SetWindowText(m_strLinkTemplate);
  }
  SetWindowPos(nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

BOOL CGPSSubDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (const HWND zoom = ::GetDlgItem(m_hWnd, kZoomId)) {
    ::SendMessageW(zoom, TBM_SETRANGEMIN, FALSE, kZoomMinimum);
    ::SendMessageW(zoom, TBM_SETRANGEMAX, FALSE, kZoomMaximum);
    ::SendMessageW(zoom, TBM_SETPOS, TRUE, m_nZoom);
  }
  if (const HWND scale = ::GetDlgItem(m_hWnd, kScaleId)) {
    for (const wchar_t* span : kSpans) ::SendMessageW(scale, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(span));
  }
  if (const HWND type = ::GetDlgItem(m_hWnd, kMapTypeId)) {
    for (const UINT text : kMapTypeTexts) {
      ::SendMessageW(type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(text).c_str()));
    }
  }
  // m_resize outlives each window, so the entries of the former template are dropped first.
  m_resize.RemoveAll();
  for (const int id : {21305, 21336, 21306, 21337, 21333, 21303, 21325}) {
    if (Has(id)) m_resize.AddDlgItem(m_hWnd, id, RS_LEFT, RS_TOP, RS_LEFT, RS_TOP);
  }
  // Anchored on both sides, the link box takes up the change in width, while the next group moves
  // with the right edge.
  if (Has(kLinkId)) m_resize.AddDlgItem(m_hWnd, kLinkId, RS_LEFT, RS_TOP, RS_RIGHT, RS_TOP);
  for (const int id : {21308, 21309, 21326}) {
    if (Has(id)) m_resize.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  }
  return TRUE;
}

void CGPSSubDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  if (Has(kScaleId)) DDX_Text(pDX, kScaleId, m_strMapScale);
  if (Has(kMapTypeId)) {
    // CB_GETCURSEL gives -1 when nothing is selected; the first entry is then selected so that the
    // read below yields 0. An empty list still yields -1, which is raised to 0 afterwards.
    if (pDX->m_bSaveAndValidate && ::SendDlgItemMessageW(m_hWnd, kMapTypeId, CB_GETCURSEL, 0, 0) < 0) {
      ::SendDlgItemMessageW(m_hWnd, kMapTypeId, CB_SETCURSEL, 0, 0);
    }
    DDX_CBIndex(pDX, kMapTypeId, m_nMapType);
    if (m_nMapType < 0) m_nMapType = 0;
  }
  if (Has(kFirstSwitchId)) DDX_Check(pDX, kFirstSwitchId, m_bFirstSwitch);
  if (const HWND zoom = ::GetDlgItem(m_hWnd, kZoomId)) {
    if (pDX->m_bSaveAndValidate) {
      m_nZoom = static_cast<int>(::SendMessageW(zoom, TBM_GETPOS, 0, 0));
    } else {
      ::SendMessageW(zoom, TBM_SETPOS, TRUE, m_nZoom);
    }
  }
  if (Has(kLinkId)) {
    if (pDX->m_bSaveAndValidate) {
      // Without a subclassed box the stored link is kept.
      m_strLinkTemplate = m_linkBox.m_hWnd ? ComboGetCurrentText(m_linkBox) : m_strLinkTemplate;
    } else {
      ::SetDlgItemTextW(m_hWnd, kLinkId, m_strLinkTemplate);
    }
  }
  if (Has(kSecondSwitchId)) DDX_Check(pDX, kSecondSwitchId, m_bSecondSwitch);
}

BOOL CGPSSubDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  bool forward = (code == CBN_SELCHANGE && (id == kScaleId || id == kMapTypeId || id == kLinkId)) ||
                 (code == CBN_EDITCHANGE && id == kLinkId);
  for (const int click : kForwardedClicks) forward = forward || (code == BN_CLICKED && id == click);
  // Without a live host window the notification takes the normal dialog route.
  if (forward && m_pHost && m_pHost->m_hWnd) {
    ::SendMessageW(m_pHost->m_hWnd, WM_COMMAND, wParam, lParam);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CGPSSubDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_HSCROLL:
      // lParam is the slider's handle, and null when the message comes from the window's own
      // scroll bar.
      if (lParam && ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kZoomId && m_pHost && m_pHost->m_hWnd) {
        return ::SendMessageW(m_pHost->m_hWnd, WM_HSCROLL, wParam, lParam);
      }
      break;
    case WM_SIZE:
      // A zero width or height, as when minimised, is ignored so the controls are not laid out in
      // no space.
      if (LOWORD(lParam) != 0 && HIWORD(lParam) != 0) m_resize.Resize(this);
      break;
    case WM_DESTROY:
      // A parent gets WM_DESTROY before its children are destroyed, so the controls can still be
      // read here.
      Keep();
      break;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
