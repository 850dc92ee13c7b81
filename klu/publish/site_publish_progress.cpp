// SPDX-License-Identifier: GPL-3.0-or-later
// The site publish page as the display of the generations its pass runs: the step's status
// line, bar and the page's log, and the script host it may cancel.
#include "klu/publish/html/html_progress_dlg.h"
#include "klu/publish/html/script_engine.h"
#include "klu/publish/site_publish_page.h"
#include "platform/ui/progress.h"
#include "platform/ui/user.h"

void CHtmlPublishSitePublish::Begin(JSEngine* engine, HWND /*owner*/, BOOL showLog) {
  m_pGenerationHost = engine;
  m_bShowLog = showLog;
}

void CHtmlPublishSitePublish::AddLog(const wchar_t* text) { AppendLogLines(Item(kLogId), text); }

void CHtmlPublishSitePublish::SetStatus(const wchar_t* text) { SetItemText(kStepTextId, text != nullptr ? text : L""); }

void CHtmlPublishSitePublish::SetRange(int low, int high) {
  if (const HWND bar = Item(kStepBarId)) ::SendMessageW(bar, PBM_SETRANGE32, static_cast<WPARAM>(low), high);
}

void CHtmlPublishSitePublish::SetProgressEx(int position, int low, int high) {
  if (m_bFixedRange) return;
  SetRange(low, high);
  SetProgress(position);
}

void CHtmlPublishSitePublish::InitProgress(int count) {
  m_bFixedRange = 1;
  SetRange(0, count);
  SetProgress(0);
}

void CHtmlPublishSitePublish::SetProgress(int position) {
  if (const HWND bar = Item(kStepBarId)) ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

bool CHtmlPublishSitePublish::GenerationCancelled() const {
  return m_pGenerationHost != nullptr && m_pGenerationHost->IsCancelled();
}

void CHtmlPublishSitePublish::CancelGeneration() {
  if (m_pGenerationHost != nullptr) m_pGenerationHost->Cancel();
}
