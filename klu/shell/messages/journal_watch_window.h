// SPDX-License-Identifier: GPL-3.0-or-later
// A diagnostic window that lists, newest first, the changes the folder model's change journal
// collects: files and folders removed, changed or added, renamed and to be checked again. It
// polls a monitor of every location once a second.
#pragma once

#include <string>

#include "kba/directory_monitor.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxwnd.h"

// The line the window shows for a change: the kind's word, the location and, for a rename or
// a kind it does not know, ", " and the second location; at most 2048 characters.
std::wstring JournalChangeLine(const tagKluJournalChange& change);

class CKluJournalWatchWnd : public CWnd {
 public:
  // The class of the window.
  static constexpr wchar_t kClassName[] = L"KLU_JOURNAL_WATCH";
  static constexpr UINT_PTR kPollTimer = 1;

  // Opens the window as a top-level window of its own (owned by `owner`, which may be null).
  BOOL Create(HWND owner);

  CListBox& List() { return m_list; }

 protected:
  int OnCreate(LPCREATESTRUCTW lpCreateStruct);
  void OnDestroy();
  void OnSize(UINT nType, int cx, int cy);
  void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  // Reads what the journal collected since the last tick and puts each change at the top.
  void ShowNewChanges();

  CListBox m_list;
  KluJournalMonitor* m_monitor = nullptr;
};
