// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a JPEG file to the FlashPix voice-note reader, and removes and puts
// in a voice note.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kba/metadata/flashpix_audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const BYTE kWav[] = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
  const std::vector<BYTE> bytes(data, data + size);
  const auto head = ReadJpegHead(bytes);
  if (!head) return 0;
  FlashPixAudio(bytes, *head);
  bool removed = false;
  SegmentsWithoutAudio(bytes, *head, removed);
  SegmentsWithAudio(bytes, *head, kWav);
  return 0;
}
