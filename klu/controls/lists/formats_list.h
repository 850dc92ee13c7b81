// SPDX-License-Identifier: GPL-3.0-or-later
// Lists of the file formats the suite knows, each entry tinted by the kind of its format: a
// check list in which the user ticks formats, and a plain one-column report list.
#pragma once

#include <memory>

#include "platform/ui/afx/afxchecklist.h"
#include "platform/ui/afx/afxlist.h"

// One list entry, allocated by the page that adds it and owned by the list from then on.
struct SFormatEntry {
  CString text;   // as drawn; a tab moves the rest to the tab stop
  DWORD kind = 0; // the format's kind from the media format table
};

// Sent to the parent (wParam, lParam 0) after every click on the check list.
constexpr WORD kFormatsListClickId = 1006;

// The background of an entry of `kind`: kinds 1 to 4 have tints, every other kind white.
COLORREF FormatKindColor(DWORD kind);
// The lists' order: by kind (unsigned), then by text on the code units; <0, 0 or >0.
int CompareFormatEntries(const SFormatEntry& a, const SFormatEntry& b);

// Created with LBS_OWNERDRAWFIXED | LBS_SORT and without LBS_HASSTRINGS; an item is added
// with AddString(reinterpret_cast<LPCWSTR>(entry)) and its data is the entry. A click
// toggles the item under it and never moves the selection.
class CFormatsListBox : public CCheckListBox {
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  void SaveCheckStates();
  // FALSE when nothing was saved, else whether any item's check differs from the saved one.
  BOOL ChecksChanged() const;
  // The first item after `after` (-1: from the top) whose text begins with `text`; -1 when
  // none or for a null text.
  int FindItemByPrefix(int after, const wchar_t* text) const;
  int FindItemByPrefix(int after, const char* text) const;

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct) override;
  void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  const SFormatEntry* EntryAt(int index) const;
  void OnLButtonDown(WPARAM flags, LPARAM point);

  std::unique_ptr<int[]> savedChecks;
  int savedCount = 0;
};

// An LVS_REPORT | LVS_OWNERDRAWFIXED list with one column; the item data is the entry.
class CFormatsListCtrl : public CListCtrl {
 public:
  CFormatsListCtrl() = default;
  // The rows free their entries when the window goes or, still open, with the object.
  ~CFormatsListCtrl() override;
  CFormatsListCtrl(const CFormatsListCtrl&) = delete;
  CFormatsListCtrl& operator=(const CFormatsListCtrl&) = delete;

  // Appends an item for `entry` and takes it over; nothing for null.
  void AddEntry(SFormatEntry* entry);
  void SortEntries();

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
