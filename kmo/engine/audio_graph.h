// SPDX-License-Identifier: GPL-3.0-or-later
// The sound of a title for the disc encoder: the mix list of the slideshow's sounds (beside the
// title's audio file, named after it with ".cfg") and the worker that runs the sound program on
// it into the encoder's pipe.
#pragma once

#include <string>

#include "kmo/engine/audio_processor.h"
#include "kmo/engine/project_record.h"
#include "kmo/engine/worker_graph.h"

// The mix list's text: a line "0.00 fade 0.00 length \"path\"" per sound in playing order (fade
// 3.00 when the sound is cut), then the silence left after the sounds, when there is some. A
// path holding a line break cannot stand between the quotes and is left empty.
std::wstring BuildMixList(const SKmoProject& project, int slideshow);

class CKmoAudioGraph : public CKmoWorkerGraph {
 public:
  // Writes the mix list (UTF-16 with its byte-order mark; a list that cannot be written is not
  // reported) and makes a processor for it writing to the output handle. S_OK.
  HRESULT Build(const SKmoProject& project, int slideshow, HANDLE output);
};
