// SPDX-License-Identifier: GPL-3.0-or-later
// The subtitles of a title as a timed stream for the disc encoder: one record per picture
// (its text times, information path, title and subtitle as UTF-16) written by a worker of its
// own into the encoder's pipe, which it closes at the end.
#pragma once

#include <list>
#include <string>

#include "kmo/engine/project_record.h"
#include "kmo/engine/worker_graph.h"

struct SSubtitle {
  double dStart = 0;
  double dEnd = 0;
  std::wstring cInfoFileName;
  std::wstring cTitle;
  std::wstring cSubtitle;
};

// The record of a subtitle as it travels: a 32-byte header (start, end, the three lengths in
// UTF-16 code units, a reserved zero), then the three texts without terminators.
std::string EncodeSubtitleRecord(const SSubtitle& subtitle);

class CSubtitlesProcessor : public CKmoStatedObject {
 public:
  CSubtitlesProcessor() = default;
  ~CSubtitlesProcessor() override;

  void AddSubtitle(const SSubtitle& subtitle) { m_queue.push_back(subtitle); }
  // Keeps a duplicate of the handle (one held before is closed); the caller closes its own.
  void SetOutput(HANDLE output);
  // Writes every queued record (a failed write goes on with the next), then closes the output.
  HRESULT Run() override;

 private:
  void CloseOutput();

  std::list<SSubtitle> m_queue;
  HANDLE m_hOutput = nullptr;
};

class CKmoSubtitlesGraph : public CKmoWorkerGraph {
 public:
  // A new processor with one subtitle per picture of the slideshow, none when the texts go into
  // the pictures or for the menu's entry, writing to the output handle. S_OK.
  HRESULT Build(const SKmoProject& project, int slideshow, HANDLE output);
};
