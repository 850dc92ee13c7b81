// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/messages/journal_watch_window.h"

#include <vector>

#include "klu/utils/control_window.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"

namespace {

constexpr size_t kMaxLine = 2048;
constexpr UINT kPollMilliseconds = 1000;

const wchar_t* KindWord(int32_t kind) {
  switch (kind) {
    case KLU_CHANGE_REMOVED: return L"Remove...";
    case KLU_CHANGE_CHANGED: return L"ChangeOrAdd...";
    case KLU_CHANGE_RENAMED: return L"Rename...";
    case KLU_CHANGE_VALIDATE: return L"Validate...";
    case KLU_CHANGE_VALIDATE_BRANCH: return L"ValidatePB...";
    default: return L"Unknown...";
  }
}

// A fixed-size text of the record up to its terminator (or its whole size without one).
template <size_t N>
std::wstring FieldText(const wchar_t (&field)[N]) {
  size_t length = 0;
  while (length < N && field[length]) ++length;
  return std::wstring(field, length);
}

}  // namespace

std::wstring JournalChangeLine(const tagKluJournalChange& change) {
  std::wstring line = KindWord(change.kind) + FieldText(change.scheme) + FieldText(change.path);
  const bool known = change.kind >= KLU_CHANGE_REMOVED && change.kind <= KLU_CHANGE_VALIDATE_BRANCH;
  const bool twoNames = change.kind == KLU_CHANGE_RENAMED || !known;
  if (twoNames) line += L", " + FieldText(change.newScheme) + FieldText(change.newPath);
  if (line.size() > kMaxLine) line.resize(kMaxLine);
  return line;
}

BEGIN_MESSAGE_MAP(CKluJournalWatchWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_TIMER()
END_MESSAGE_MAP()

BOOL CKluJournalWatchWnd::Create(HWND owner) {
  if (!RegisterControlClass(kClassName, CS_HREDRAW | CS_VREDRAW, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1))) {
    return FALSE;
  }
  return CreateEx(0, kClassName, L"Journal watch", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, 640, 400,
                  owner, nullptr);
}

int CKluJournalWatchWnd::OnCreate(LPCREATESTRUCTW lpCreateStruct) {
  const int result = CWnd::OnCreate(lpCreateStruct);
  if (result == -1) return result;
  CRect client;
  GetClientRect(&client);
  m_list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, client, this, 0);
  m_list.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  // Every location, renames delivered whole so that a rename line carries both names.
  if (FAILED(KluJournalOpenMonitor(nullptr, &m_monitor, KLU_MONITOR_WHOLE_RENAMES))) m_monitor = nullptr;
  SetTimer(kPollTimer, kPollMilliseconds, nullptr);
  return result;
}

void CKluJournalWatchWnd::OnDestroy() {
  KillTimer(kPollTimer);
  if (m_monitor) {
    KluJournalCloseMonitor(m_monitor);
    m_monitor = nullptr;
  }
  m_list.DestroyWindow();
  CWnd::OnDestroy();
}

void CKluJournalWatchWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (m_list.GetSafeHwnd()) m_list.MoveWindow(0, 0, cx, cy);
}

void CKluJournalWatchWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kPollTimer) ShowNewChanges();
  CWnd::OnTimer(nIDEvent);
}

void CKluJournalWatchWnd::ShowNewChanges() {
  if (!m_monitor) return;
  std::vector<tagKluJournalChange> changes;
  if (FAILED(KluJournalReadMonitorChanges(m_monitor, &changes))) return;
  for (const tagKluJournalChange& change : changes) m_list.InsertString(0, JournalChangeLine(change).c_str());
}
