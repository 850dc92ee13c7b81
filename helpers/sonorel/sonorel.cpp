// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/sonorel/sonorel.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>

#include "helpers/sonorel/mix_list.h"
#include "helpers/sonorel/sound_mixer.h"
#include "platform/media/decoder.h"

namespace sonorel {
namespace {

constexpr int kDone = 0, kSoundFailed = 1, kBadCall = 2, kStopped = 3;
constexpr char kBreak[] = "break";

// Continues after a partial write and gives up quietly on an error.
void Say(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written <= 0) return;
    done += static_cast<size_t>(written);
  }
}

// Whether "break" has arrived on the input, read without waiting; an input that has ended or
// is not readable never asks for a stop.
class BreakWatch {
 public:
  explicit BreakWatch(int input) : input_(input) {}

  // WriteTrack asks this before each piece it writes, so it must not block: a poll with no timeout
  // guards each read. Once true, the answer stays true.
  bool operator()() {
    while (input_ >= 0 && !seen_) {
      pollfd ready{input_, POLLIN, 0};
      // A closed pipe may report only POLLHUP. Reading then as well reaches the end of input,
      // which turns the watch off.
      if (poll(&ready, 1, 0) <= 0 || !(ready.revents & (POLLIN | POLLHUP))) break;
      char chunk[64];
      const ssize_t got = read(input_, chunk, sizeof chunk);
      if (got <= 0) {
        input_ = -1;
        break;
      }
      received_.append(chunk, static_cast<size_t>(got));
      seen_ = received_.find(kBreak) != std::string::npos;
      // Trimmed only after the search. The last 6 bytes stay, enough to find a "break" that
      // arrives as "bre" and then "ak".
      if (received_.size() > 2 * sizeof kBreak) received_.erase(0, received_.size() - sizeof kBreak);
    }
    return seen_;
  }

 private:
  int input_;
  bool seen_ = false;
  std::string received_;
};

int PlayList(const std::string& list_path, int input, int output, int errors) {
  std::ifstream file(list_path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // An empty file is a valid list of no lines: nothing is written and the result is kDone.
  const auto lines = file ? ParseMixList(bytes) : std::nullopt;
  if (!lines) {
    Say(errors, "sonorel: cannot read the mix list " + list_path + "\n");
    return kBadCall;
  }
  BreakWatch watch(input);
  // The lambda refers to `watch` because std::function copies what it is given, and the bytes
  // received so far must stay in one object.
  const MixResult result = WriteTrack(*lines, output, [&watch] { return watch(); });
  for (const std::string& path : result.failed) Say(errors, "sonorel: cannot decode " + path + "; silence instead\n");
  // A stop outranks failed sounds: a track cut short returns 3 even when messages were printed.
  if (!result.complete) return kStopped;
  return result.failed.empty() ? kDone : kSoundFailed;
}

// The decoded sound's length in seconds; negative when it cannot be decoded.
double DecodedSeconds(kp::media::Decoder& decoder) {
  const uint32_t byte_rate = decoder.format().ByteRate();
  uint64_t total = 0;
  std::vector<uint8_t> piece;
  for (bool finished = false; !finished;) {
    piece.clear();
    if (decoder.Read(&piece, &finished) != kp::media::Status::kOk) return -1;
    total += piece.size();
  }
  // At a byte rate of 192000, 576000 decoded bytes are 3 seconds. A rate of zero counts as a
  // failure instead of a division by zero.
  return byte_rate ? double(total) / byte_rate : -1;
}

int PrintLength(const std::string& path, int output, int errors) {
  const kp::media::DecodeLimits unbounded{std::numeric_limits<uint64_t>::max(), std::numeric_limits<uint64_t>::max()};
  kp::media::Decoder decoder;
  const kp::media::Status opened = decoder.Open(path, unbounded);
  const uint64_t stated = opened == kp::media::Status::kOk ? decoder.MediaDurationUs() : 0;
  // A stated duration of 0 means none is known, and only then is the whole sound decoded. A stated
  // 2500000 microseconds prints as 2.500000.
  const double seconds = opened != kp::media::Status::kOk ? -1 : stated ? double(stated) / 1e6 : DecodedSeconds(decoder);
  if (seconds < 0) {
    Say(errors, "sonorel: cannot measure " + path + "\n");
    return kSoundFailed;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.6f\n", seconds);
  Say(output, text);
  return kDone;
}

}  // namespace

int RunSonorel(const std::vector<std::string>& args, int input, int output, int errors) {
  if (args.size() == 2 && args[0] == "-p") return PlayList(args[1], input, output, errors);
  if (args.size() == 2 && (args[0] == "-T" || args[0] == "-t")) return PrintLength(args[1], output, errors);
  Say(errors, "usage: sonorel -p list.cfg | -T file | -t file\n");
  return kBadCall;
}

}  // namespace sonorel
