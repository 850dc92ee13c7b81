// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/statistics/statistics_dialog.h"

#include <algorithm>
#include <climits>

#include "kba/kim_info.h"
#include "kba/registry.h"
#include "klu/dialogs/statistics/statistics_gathering.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/user.h"

namespace {

// Runs the dialog around one graph control: the combo boxes and the count field feed the m_n
// members, and Recompute turns those into classes that it hands to graph_. Setup has a fixed
// order: the lists are filled, stored choices are checked against them, the members go to the
// controls, and then the first graph is computed. Later changes arrive through OnCommand, which
// updates the graph's kind or limit before calling Recompute. Both ways of closing save the
// choices.
constexpr wchar_t kKey[] = L"Dialogs\\Statistics";
constexpr int kFewestClasses = 4;
constexpr int kMostClasses = 64;
constexpr int kNameCapacity = 63;

}  // namespace

CStatisticsDlg::CStatisticsDlg(CWnd* parent) : CExtDialog(kTemplate, parent), graph_(1, 10) {
  strRegistryKey = kKey;
}

BOOL CStatisticsDlg::OnInitDialog() {
  CExtDialog::OnInitDialog();
  countEdit_.CreateFromPlaceholderInt(kCountId, this, kFewestClasses, kMostClasses, 1, L"%4.0f", 0, FALSE);
  graph_.CreateFromPlaceholder(this, kGraphPlaceholderId, TRUE);
  resizeStack.AddWindow(::GetDlgItem(m_hWnd, kCountLabelId), RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  resizeStack.AddWindow(::GetDlgItem(m_hWnd, kCountId), RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  resizeStack.AddWindow(&graph_, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  resizeStack.AddWindow(::GetDlgItem(m_hWnd, IDOK), RS_CENTER, RS_BOTTOM, RS_CENTER, RS_BOTTOM);
  FillDataCombo();
  // The timeline is offered only to those who asked for all settings.
  if (!KbaLoadRegBOOLW(L"", L"ShowAllSettings", 0, 0)) {
    ::SendDlgItemMessageW(m_hWnd, kGraphKindId, CB_DELETESTRING, CStatisticsCtrl::kTimeline, 0);
  }
  RestoreWindowPlacement();
  // Must follow FillDataCombo and the removal of the timeline, because the stored choices are
  // checked against what the lists then hold.
  LoadSettings();
  graph_.graphKind = m_nGraph;
  graph_.countLimit = m_nCount;
  // Recompute starts by reading the controls back into the members, so the loaded values have to
  // be in the controls first or they would be overwritten.
  UpdateData(FALSE);
  Recompute();
  return TRUE;
}

void CStatisticsDlg::FillDataCombo() {
  const HWND combo = ::GetDlgItem(m_hWnd, kDataId);
  for (const uint32_t id : kStatisticsFieldIds) {
    wchar_t name[kNameCapacity + 1] = {};
    KimInfoGetIDAsStringW(id, name, kNameCapacity + 1);
    // A field without a name gets no entry, so a list position does not tell the id; the id
    // travels as item data instead.
    if (!name[0]) continue;
    const auto index = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    ::SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), id);
  }
}

// Stored choices that the lists do not offer fall back to the first entry; the count stays in
// the range its field allows.
void CStatisticsDlg::LoadSettings() {
  m_nData = KbaLoadRegIntW(kKey, L"Data", m_nData, INT_MIN, INT_MAX, 0);
  m_nGraph = KbaLoadRegIntW(kKey, L"Graph", m_nGraph, INT_MIN, INT_MAX, 0);
  m_nCount = KbaLoadRegIntW(kKey, L"Count", m_nCount, kFewestClasses, kMostClasses, 0);
  m_nSort = KbaLoadRegIntW(kKey, L"Sort", m_nSort, INT_MIN, INT_MAX, 0);
  const HWND data = ::GetDlgItem(m_hWnd, kDataId);
  const auto entries = static_cast<int>(::SendMessageW(data, CB_GETCOUNT, 0, 0));
  bool offered = false;
  for (int i = 0; i < entries; ++i) offered |= ::SendMessageW(data, CB_GETITEMDATA, i, 0) == m_nData;
  if (!offered && entries > 0) m_nData = static_cast<int>(::SendMessageW(data, CB_GETITEMDATA, 0, 0));
  const auto kinds = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kGraphKindId, CB_GETCOUNT, 0, 0));
  // The list index doubles as the graph kind. With the timeline removed there are 2 entries, so a
  // stored 2 becomes 0, the bars.
  if (m_nGraph < 0 || m_nGraph >= kinds) m_nGraph = 0;
  const auto sorts = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kSortId, CB_GETCOUNT, 0, 0));
  if (m_nSort < 0 || m_nSort >= sorts) m_nSort = 0;
}

void CStatisticsDlg::SaveSettings() {
  KbaSaveRegIntW(kKey, L"Data", m_nData, 0);
  KbaSaveRegIntW(kKey, L"Graph", m_nGraph, 0);
  KbaSaveRegIntW(kKey, L"Count", m_nCount, 0);
  KbaSaveRegIntW(kKey, L"Sort", m_nSort, 0);
}

void CStatisticsDlg::DoDataExchange(CDataExchange* pDX) {
  CExtDialog::DoDataExchange(pDX);
  // The item data exchange works on a DWORD_PTR, so the id passes through a local in both
  // directions.
  DWORD_PTR data = static_cast<DWORD_PTR>(m_nData);
  DDX_ComboItemData(pDX, kDataId, data);
  m_nData = static_cast<int>(data);
  DDX_CBIndex(pDX, kGraphKindId, m_nGraph);
  DDX_ExtSpinEditInt(pDX, countEdit_, m_nCount);
  DDX_CBIndex(pDX, kSortId, m_nSort);
}

// Reads the photos again on every call. It passes on the sort order, but the kind and limit must
// already be set in graph_.
void CStatisticsDlg::Recompute() {
  UpdateData(TRUE);
  graph_.FreeClasses();
  graph_.SetClasses(GatherStatistics(items, itemCount, static_cast<uint32_t>(m_nData)), m_nSort);
  if (graph_.m_hWnd) {
    ::InvalidateRect(graph_.m_hWnd, nullptr, FALSE);
    ::UpdateWindow(graph_.m_hWnd);
  }
}

BOOL CStatisticsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == CBN_SELCHANGE && (id == kDataId || id == kGraphKindId || id == kSortId)) {
    UpdateData(TRUE);
    graph_.graphKind = m_nGraph;
    Recompute();
    return TRUE;
  }
  if (code == EN_CHANGE && id == kCountId) {
    UpdateData(TRUE);
    // A count of 1, as when 12 is half typed, still gives the graph a limit of 4.
    graph_.countLimit = std::clamp(m_nCount, kFewestClasses, kMostClasses);
    Recompute();
    return TRUE;
  }
  return CExtDialog::OnCommand(wParam, lParam);
}

LRESULT CStatisticsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CExtDialog::WindowProc(message, wParam, lParam);
  // A size message can arrive before OnInitDialog has created the graph, hence the handle check.
  if (message == WM_SIZE && graph_.m_hWnd) {
    ::InvalidateRect(graph_.m_hWnd, nullptr, FALSE);
    ::UpdateWindow(graph_.m_hWnd);
  }
  return result;
}

void CStatisticsDlg::OnOK() {
  UpdateData(TRUE);
  SaveSettings();
  EndDialog(IDOK);
}

// Cancelling differs from OK just in the result code, since the dialog has no photo changes to
// discard.
void CStatisticsDlg::OnCancel() {
  UpdateData(TRUE);
  SaveSettings();
  EndDialog(IDCANCEL);
}
