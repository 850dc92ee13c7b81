// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the RIFF WAVE reader. A sound that loads writes again, and what it
// writes loads again in the same working format (with the same samples when uncompressed).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kbadlgs/voice/tests/memory_stream.h"
#include "kbadlgs/voice/wave_file_text.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool SameFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kbadlgs_test::MemoryStream input(std::string(reinterpret_cast<const char*>(data), size));
  CWaveFileText sound;
  if (!sound.Read(input.Record())) return 0;
  Check(sound.Data() != nullptr && sound.DataLength() > 0 && sound.FileFormat() != nullptr);
  kbadlgs_test::MemoryStream output;
  if (!sound.Write(output.Record())) return 0;
  CWaveFileText back;
  kbadlgs_test::MemoryStream written(output.Bytes());
  Check(back.Read(written.Record()));
  Check(SameFormat(back.WorkingFormat(), sound.WorkingFormat()));
  Check(back.IsCompressed() == sound.IsCompressed());
  if (!sound.IsCompressed())
    Check(back.DataLength() == sound.DataLength() &&
          std::memcmp(back.Data(), sound.Data(), static_cast<size_t>(sound.DataLength())) == 0);
  return 0;
}
