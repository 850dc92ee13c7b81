// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/script/script_base_class.h"

#include "klu/publish/html/script/gallery_runtime.h"
#include "klu/publish/html/script/program_functions.h"

namespace {

// Sends the status and log output of a script object to the progress display of its host. Both
// kinds of status call end in ShowStatusText, which, like Log, drops the text when there is no
// host or sink.
constexpr size_t kLogLimit = 32767;

CVirtHtmlProgressDlg* SinkOf(const ScriptHost* host) { return host ? host->GetSink() : nullptr; }

}  // namespace

GalleryRuntime* CJSBaseClass::GetRuntime() const { return m_host ? GalleryRuntime::Of(m_cx) : nullptr; }

void CJSBaseClass::ShowStatus(UINT textId, std::initializer_list<std::wstring> values) const {
  ShowStatusText(Program().LoadTextFilled(textId, values));
}

void CJSBaseClass::ShowStatusText(const std::wstring& text) const {
  if (CVirtHtmlProgressDlg* sink = SinkOf(m_host)) sink->SetStatus(text.c_str());
}

void CJSBaseClass::Log(const std::wstring& text) const {
  // substr clamps the count, so a shorter text passes whole.
  if (CVirtHtmlProgressDlg* sink = SinkOf(m_host)) sink->AddLog(text.substr(0, kLogLimit).c_str());
}
