// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/audio_graph.h"

#include "kmo/engine/disc_scripts.h"
#include "platform/win/file_replace.h"
#include "platform/win/format.h"
#include "platform/win/text.h"

// Turns a slideshow's sounds into the mix list and sets up the worker that plays it. A 240 s sound
// cut to 180 s gives "0.00 3.00 0.00 180.00" and its path; if the title lasts 200 s, a last line
// of "20.00" follows. Sounds that fill or exceed the title add no such line.
std::wstring BuildMixList(const SKmoProject& project, int slideshow) {
  const SKmoSlideshow& show = project.slideshows[static_cast<size_t>(slideshow)];
  double rest = project.GetTotalLength(slideshow);
  std::wstring text;
  for (const SKmoSoundFile& sound : show.sounds) {
    const double fade = sound.dSoundLength > sound.dEffectiveLength ? 3.0 : 0.0;
    const bool quotable = sound.cSoundFileName.find_first_of(L"\r\n") == std::wstring::npos;
    text += kp::FormatW(L"%.2f %.2f %.2f %.2f \"%s\"\r\n", 0.0, fade, 0.0, sound.dEffectiveLength,
                        quotable ? sound.cSoundFileName.c_str() : L"");
    rest -= sound.dEffectiveLength;
  }
  if (rest > 0) text += kp::FormatW(L"%.2f\r\n", rest);
  return text;
}

HRESULT CKmoAudioGraph::Build(const SKmoProject& project, int slideshow, HANDLE output) {
  auto* processor = new CAudioProcessor;
  Adopt(processor);
  const std::wstring& base = project.slideshows[static_cast<size_t>(slideshow)].workPaths[KS_AUDIO];
  // Written under the same base name that SetOutput receives, since the processor looks for the
  // list at that base plus ".cfg".
  kp::ReplaceFileContent(kp::WideToUtf8(base) + ".cfg", kp::WideToUtf16LEBytes(L"\xFEFF" + BuildMixList(project, slideshow), false));
  processor->SetOutput(output, base);
  return S_OK;
}
