// SPDX-License-Identifier: GPL-3.0-or-later
// The date and time picker class: the wrappers answer what their messages answer.
#pragma once

#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/datetime_picker.h"
#include "platform/win/export.h"

class KPLATFORM_API CDateTimeCtrl : public CWnd {
  DECLARE_DYNAMIC(CDateTimeCtrl)

 public:
  CDateTimeCtrl() = default;
  using CWnd::Create;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // GDT_VALID with the time, GDT_NONE when the check box is clear, or GDT_ERROR.
  DWORD GetTime(SYSTEMTIME* pTimeDest) const {
    return static_cast<DWORD>(SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(pTimeDest)));
  }
  // A null time clears the check box (DTS_SHOWNONE).
  BOOL SetTime(const SYSTEMTIME* pTimeNew) {
    return static_cast<BOOL>(
        SendMessage(DTM_SETSYSTEMTIME, pTimeNew != nullptr ? GDT_VALID : GDT_NONE, reinterpret_cast<LPARAM>(pTimeNew)));
  }
  // A null picture goes back to the style's format.
  BOOL SetFormat(LPCWSTR pstrFormat) {
    return static_cast<BOOL>(SendMessage(DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(pstrFormat)));
  }
  // A null end leaves that side open.
  BOOL SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange) {
    SYSTEMTIME range[2] = {pMinRange != nullptr ? *pMinRange : SYSTEMTIME{},
                           pMaxRange != nullptr ? *pMaxRange : SYSTEMTIME{}};
    const DWORD flags = (pMinRange != nullptr ? GDTR_MIN : 0) | (pMaxRange != nullptr ? GDTR_MAX : 0);
    return static_cast<BOOL>(SendMessage(DTM_SETRANGE, flags, reinterpret_cast<LPARAM>(range)));
  }
  // GDTR_MIN and GDTR_MAX for the ends that are set.
  DWORD GetRange(SYSTEMTIME* pMinRange, SYSTEMTIME* pMaxRange) const {
    SYSTEMTIME range[2] = {};
    const auto flags = static_cast<DWORD>(SendMessage(DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(range)));
    if (pMinRange != nullptr) *pMinRange = range[0];
    if (pMaxRange != nullptr) *pMaxRange = range[1];
    return flags;
  }
};
