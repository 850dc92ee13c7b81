// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/script_base_class.h"

#include "klu/publish/html/script_engine.h"
#include "klu/shell/shell_helpers.h"

namespace {

// Passes status and log text from script objects to the progress dialog of their host; without a
// host or dialog the text is dropped.
constexpr size_t kLogLimit = 32767;

CVirtHtmlProgressDlg* SinkOf(const CHTMLEngine* host) { return host ? host->GetSink() : nullptr; }

}  // namespace

void CJSBaseClass::ShowStatus(UINT textId, std::initializer_list<std::wstring> values) const {
  ShowStatusText(LoadTextFilled(textId, values));
}

void CJSBaseClass::ShowStatusText(const std::wstring& text) const {
  if (CVirtHtmlProgressDlg* sink = SinkOf(m_host)) sink->SetStatus(text.c_str());
}

void CJSBaseClass::Log(const std::wstring& text) const {
  // Cuts longer text to its first 32767 characters; shorter text passes whole.
  if (CVirtHtmlProgressDlg* sink = SinkOf(m_host)) sink->AddLog(text.substr(0, kLogLimit).c_str());
}
