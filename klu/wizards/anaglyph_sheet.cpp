// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/anaglyph_sheet.h"

#include "platform/ui/dialog.h"

namespace {

CAnaglyphSheet::Request& Last() {
  static CAnaglyphSheet::Request request;
  return request;
}

}  // namespace

CAnaglyphSheet::CAnaglyphSheet(CWnd* parent, UINT /*caption*/, const wchar_t* registryKey, int mode,
                               tagKdaContext* context, int /*flags*/)
    : m_request{parent != nullptr ? parent->GetSafeHwnd() : nullptr, registryKey != nullptr ? registryKey : L"", mode,
                context} {}

INT_PTR CAnaglyphSheet::DoModal() {
  Last() = m_request;
  return IDCANCEL;
}

const CAnaglyphSheet::Request& CAnaglyphSheet::LastRequest() { return Last(); }
