// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/vidprobe/vidprobe.h"

#include <cinttypes>
#include <cstdio>
#include <limits>

#include "helpers/vidprobe/sound_renderer.h"
#include "platform/media/decoder.h"

namespace vidprobe {
namespace {

using kp::media::Status;

constexpr int kArgumentError = -1;
// The longest text printed; a longer one is cut.
constexpr size_t kMaxText = 43008;
// The longest description of a decoding failure in its message.
constexpr int kMaxErrorDescription = 160;
constexpr char kSourceName[] = "vidprobe.cpp";

enum class Mode { kDecode, kDuration, kLength };

void WriteText(int fd, std::string text) {
  if (text.size() > kMaxText) text.resize(kMaxText);
  WriteAll(fd, text.data(), text.size());
}

std::string Seconds(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f\n", seconds);
  return text;
}

// The result code a decoding failure is reported with.
uint32_t FailureCode(Status status) {
  switch (status) {
    case Status::kNoMemory: return 0x8007000E;
    case Status::kNoSound: return 0x80040217;  // no way from the file to PCM
    default: return 0x80004005;
  }
}

// The message of a failed decoding step at `line` of this file.
std::string DecodingError(Status status, int line) {
  char text[512];
  std::snprintf(text, sizeof text, "Graph error 0x%08" PRIx32 ":\n\n%.*s\n\nIn '%s' at line %d", FailureCode(status),
                kMaxErrorDescription, kp::media::StatusText(status), kSourceName, line);
  return text;
}

// Decodes the whole sound into the renderer; an error ends the decoding with its message.
std::string Decode(kp::media::Decoder& decoder, CVIDPROBESoundRenderer& renderer) {
  std::vector<uint8_t> piece;
  for (bool finished = false;;) {
    piece.clear();
    const Status read = decoder.Read(&piece, &finished);
    if (read != Status::kOk) return DecodingError(read, __LINE__);
    if (finished) return {};
    renderer.DoRenderSample(decoder.format(), piece.data(), piece.size());
  }
}

// Runs one mode on the file; answers the message for standard error, empty when none.
std::string Probe(Mode mode, const std::string& file, int output, bool* argumentError) {
  // The sound goes out as a stream, so neither its size nor its length is bounded here.
  const kp::media::DecodeLimits unbounded{std::numeric_limits<uint64_t>::max(), std::numeric_limits<uint64_t>::max()};
  kp::media::Decoder decoder;
  if (const Status opened = decoder.Open(file, unbounded); opened != Status::kOk) return DecodingError(opened, __LINE__);
  if (!CVIDPROBESoundRenderer::CheckMediaType(decoder.format())) return DecodingError(Status::kDecodeFailed, __LINE__);
  if (mode == Mode::kDuration) {
    const uint64_t duration = decoder.MediaDurationUs();
    if (duration == 0) {
      *argumentError = true;
      return "Can't get duration for this media.";
    }
    WriteText(output, Seconds(double(duration) / 1e6));
    return {};
  }
  CVIDPROBESoundRenderer renderer(output, mode == Mode::kDecode);
  std::string failure = Decode(decoder, renderer);
  // With no sound delivered there is no byte rate: the length is 0.
  if (mode == Mode::kLength && failure.empty()) {
    WriteText(output, Seconds(renderer.byte_rate() ? double(renderer.total()) / renderer.byte_rate() : 0.0));
  }
  return failure;
}

}  // namespace

int RunVidprobe(const std::vector<std::string>& args, int output, int errors) {
  if (args.empty()) {
    WriteText(errors, "Too few arguments!\n");
    return kArgumentError;
  }
  if (args.size() > 2) {
    WriteText(errors, "Too many arguments!\n");
    return kArgumentError;
  }
  Mode mode = Mode::kDecode;
  if (args.size() == 2) {
    if (args[0] == "-t") {
      mode = Mode::kDuration;
    } else if (args[0] == "-T") {
      mode = Mode::kLength;
    } else {
      return 0;
    }
  }
  bool argumentError = false;
  const std::string message = Probe(mode, args.back(), output, &argumentError);
  if (!message.empty()) WriteText(errors, message);
  return argumentError ? kArgumentError : 0;
}

}  // namespace vidprobe
