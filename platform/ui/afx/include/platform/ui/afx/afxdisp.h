// SPDX-License-Identifier: GPL-3.0-or-later
// Dispatch calls on controls hosted by class identifier: the automation types such a call
// names (CWnd::InvokeHelper), its parameter type strings (one VARTYPE byte a parameter,
// concatenated, as in VTS_I4 VTS_R8) and the exception a failed call raises. This layer hosts
// no such control: CWnd::CreateControl with a class identifier fails and every dispatch call
// raises.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/ui/afx/afxwnd.h"

using DISPID = LONG;
using VARTYPE = WORD;
using BSTR = OLECHAR*;

constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_R8 = 5;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_BOOL = 11;

constexpr WORD DISPATCH_METHOD = 1;

// Parameter type strings; a string parameter is passed as a wide text pointer.
#define VTS_NONE ""
#define VTS_I4 "\x03"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_BOOL "\x0B"

// Raised by pointer by a failed dispatch call; the catcher calls Delete.
class KPLATFORM_API COleException {
 public:
  explicit COleException(HRESULT sc) : m_sc(sc) {}
  virtual ~COleException();
  void Delete() { delete this; }

  HRESULT m_sc;
};

[[noreturn]] KPLATFORM_API void AfxThrowOleException(HRESULT sc);
