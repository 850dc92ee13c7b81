// SPDX-License-Identifier: GPL-3.0-or-later
// Controls hosted by class identifier: this layer has no control container, so none is made
// and no dispatch call reaches one.
#include "platform/ui/afx/afxdisp.h"

COleException::~COleException() = default;

void AfxThrowOleException(HRESULT sc) { throw new COleException(sc); }

BOOL CWnd::CreateControl(const GUID& /*clsid*/, LPCWSTR /*lpszWindowName*/, DWORD /*dwStyle*/, const RECT& /*rect*/,
                         CWnd* /*pParentWnd*/, UINT /*nID*/, void* /*pPersist*/) {
  return FALSE;
}

void CWnd::InvokeHelper(LONG /*dwDispID*/, WORD /*wFlags*/, WORD /*vtRet*/, void* /*pvRet*/,
                        const BYTE* /*pbParamInfo*/, ...) {
  AfxThrowOleException(E_NOINTERFACE);
}
