// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/vidprobe/sound_renderer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vidprobe {
namespace {

// Turns decoded PCM into a WAV stream fit for a pipe: the header, built from the first piece's
// format, gives both lengths as unknown, so nothing has to be patched afterwards. Bytes are
// counted whether or not they are written.
constexpr uint16_t kPcmFormatTag = 1;
constexpr uint32_t kUnknownLength = 0xFFFFFFFF;

void Put16(uint8_t* at, uint16_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}

// Lowest byte first on any host: 0x0000AC44 becomes 44 AC 00 00.
void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

}  // namespace

void MakeWavHeader(const kp::media::PcmFormat& format, uint8_t header[kWavHeaderSize]) {
  std::memcpy(header, "RIFF", 4);
  Put32(header + 4, kUnknownLength);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  // The size of the format fields at offsets 20 to 35.
  Put32(header + 16, 16);
  Put16(header + 20, kPcmFormatTag);
  Put16(header + 22, format.channels);
  Put32(header + 24, format.rate);
  Put32(header + 28, format.ByteRate());
  Put16(header + 32, uint16_t(format.BlockAlign()));
  Put16(header + 34, format.bits);
  std::memcpy(header + 36, "data", 4);
  Put32(header + 40, kUnknownLength);
}

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    // Zero counts as failure too, or the loop could spin without progress.
    if (written <= 0) return false;
    bytes += written;
    size -= size_t(written);
  }
  return true;
}

bool CVIDPROBESoundRenderer::CheckMediaType(const kp::media::PcmFormat& format) {
  return kp::media::IsSupported(format);
}

void CVIDPROBESoundRenderer::DoRenderSample(const kp::media::PcmFormat& format, const uint8_t* data, size_t size) {
  if (header_pending_) {
    uint8_t header[kWavHeaderSize];
    MakeWavHeader(format, header);
    if (write_output_) WriteAll(output_, header, sizeof header);
    // Set even when nothing is written, since the length is total() over this rate; it stays 0 if
    // no piece arrives.
    byte_rate_ = format.ByteRate();
    header_pending_ = false;
  }
  total_ += size;
  if (write_output_) WriteAll(output_, data, size);
}

}  // namespace vidprobe
