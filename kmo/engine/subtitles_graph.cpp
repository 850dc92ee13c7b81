// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/subtitles_graph.h"

#include "kmo/engine/byte_records.h"
#include "platform/win/file_handles.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

// Queues a title's subtitles and writes them as binary records from a worker. Build fills the
// queue and sets the output before the run, as AddSubtitle takes no lock; Run then empties the
// queue in order. Lengths are bytes halved, so five UTF-16 units make ten bytes and a length of 5.
std::string EncodeSubtitleRecord(const SSubtitle& subtitle) {
  const std::string texts[] = {kp::WideToUtf16LEBytes(subtitle.cInfoFileName, false),
                               kp::WideToUtf16LEBytes(subtitle.cTitle, false),
                               kp::WideToUtf16LEBytes(subtitle.cSubtitle, false)};
  std::string record;
  AppendLe(record, subtitle.dStart);
  AppendLe(record, subtitle.dEnd);
  for (const std::string& text : texts) AppendLe(record, static_cast<int32_t>(text.size() / 2));
  AppendLe(record, int32_t{0});
  for (const std::string& text : texts) record += text;
  return record;
}

CSubtitlesProcessor::~CSubtitlesProcessor() { CloseOutput(); }

void CSubtitlesProcessor::CloseOutput() {
  if (m_hOutput) CloseHandle(m_hOutput);
  m_hOutput = nullptr;
}

void CSubtitlesProcessor::SetOutput(HANDLE output) {
  CloseOutput();
  // A pipe's reader sees the end once every write handle is closed, so closing this duplicate is
  // not enough while the caller keeps its own open.
  if (output) DuplicateHandle(GetCurrentProcess(), output, GetCurrentProcess(), &m_hOutput, 0, FALSE, DUPLICATE_SAME_ACCESS);
}

HRESULT CSubtitlesProcessor::Run() {
  {
    CKmoMutexLock run(m_hRunLock);
    if (BeginRun() != S_OK) {
      // The output is closed even when the run cannot begin, so that this handle does not keep a
      // reader waiting.
      CloseOutput();
      return E_ABORT;
    }
    if (CheckRunning() == S_OK) {
      SetProgress(0);
      while (!m_queue.empty()) {
        const SSubtitle subtitle = m_queue.front();
        m_queue.pop_front();
        const std::string record = EncodeSubtitleRecord(subtitle);
        DWORD wrote = 0;
        if (m_hOutput) WriteFile(m_hOutput, record.data(), static_cast<DWORD>(record.size()), &wrote, nullptr);
        SetProgress(subtitle.dEnd);
      }
    }
    CloseOutput();
  }
  return EndRun();
}

HRESULT CKmoSubtitlesGraph::Build(const SKmoProject& project, int slideshow, HANDLE output) {
  auto* processor = new CSubtitlesProcessor;
  Adopt(processor);
  // Without subtitles the processor still gets the output and closes it, so the reader receives an
  // empty stream with an end.
  if (slideshow != kKmoMenuSlot && !project.bSubtitlesInVideo && slideshow >= 0 && slideshow < kKmoMenuSlot) {
    for (const SKmoImageFile& image : project.slideshows[static_cast<size_t>(slideshow)].images)
      processor->AddSubtitle({image.dTextStart, image.dTextEnd, image.cInfoFileName, image.cImageTitle,
                              image.cImageSubtitle});
  }
  processor->SetOutput(output);
  return S_OK;
}
