// SPDX-License-Identifier: GPL-3.0-or-later
// The Sigma X3F reader (format id 250). Debian's LibRaw is built without X3F support, so the
// dcraw program reads these files: the stream's bytes are copied to a private file that the
// program gets by path, and its pictures come back through a pipe.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>

#include "kba/formats/codec_stream.h"
#include "kba/formats/dcraw_program.h"
#include "kba/formats/raw_codec.h"
#include "kba/formats/raw_decoder.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/load_context.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "platform/win/sync.h"

namespace {

constexpr char kSignature[4] = {'F', 'O', 'V', 'b'};
// The identification is a page of text.
constexpr size_t kReportLimit = 1 << 16;
constexpr size_t kCopyChunk = 1 << 20;
// Room for a picture's header beside its samples.
constexpr size_t kHeaderRoom = 4096;

// The stream's bytes from `start` in a new private file, removed with the object.
class PrivateCopy {
 public:
  PrivateCopy(CodecStream& source, int64_t start, int64_t length) {
    const std::optional<std::string> folder = kp::PrivateRuntimeFolder();
    if (!folder) KimFail(kKbaCannotOpen);
    path_ = *folder + "/kvrXXXXXX.x3f";
    const int fd = mkstemps(path_.data(), 4);
    if (fd < 0) {
      path_.clear();
      KimFail(kKbaCannotOpen);
    }
    const bool written = Write(fd, source, start, length);
    if (close(fd) != 0 || !written) KimFail(kKbaWriteError);
  }
  ~PrivateCopy() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  PrivateCopy(const PrivateCopy&) = delete;
  PrivateCopy& operator=(const PrivateCopy&) = delete;
  const std::string& path() const { return path_; }

 private:
  static bool Write(int fd, CodecStream& source, int64_t start, int64_t length) {
    std::string chunk(kCopyChunk, '\0');
    source.SeekTo(start);
    for (int64_t done = 0; done < length;) {
      const int64_t count = std::min<int64_t>(length - done, static_cast<int64_t>(chunk.size()));
      source.Read(chunk.data(), count);
      for (int64_t written = 0; written < count;) {
        const ssize_t step = write(fd, chunk.data() + written, static_cast<size_t>(count - written));
        if (step <= 0) return false;
        written += step;
      }
      done += count;
    }
    return true;
  }

  std::string path_;
};

struct Size {
  int width = 0;
  int height = 0;
};

// "<label> W x H" of the program's identification.
std::optional<Size> ReportedSize(const std::string& report, const std::string& label) {
  const size_t at = report.find(label);
  if (at == std::string::npos) return std::nullopt;
  std::istringstream line(report.substr(at + label.size(), report.find('\n', at) - at - label.size()));
  Size size;
  char times = 0;
  if (!(line >> size.width >> times >> size.height) || times != 'x' || size.width <= 0 || size.height <= 0) {
    return std::nullopt;
  }
  return size;
}

// A picture the program writes to its output: the embedded preview (`-e`) or a development.
HIMAGE RunForPicture(const std::vector<std::string>& arguments, size_t limit, bool preview, bool sixteen_bit,
                     int wanted_width, int wanted_height) {
  const std::optional<std::string> bytes = RawRunDcraw(arguments, limit);
  if (!bytes) return 0;
  return RawDecodePicture(bytes->data(), bytes->size(), preview, sixteen_bit, wanted_width, wanted_height);
}

int32_t ReadX3f(CodecStream& source, int64_t start, tagKimLoadContext& context, KimProgressCallback progress,
                void* user) {
  const uint32_t flags = context.flags;
  if (flags == 0) return kKbaBadArgument;
  const int64_t length = source.BytesAfter(start);
  char signature[sizeof kSignature];
  if (length < static_cast<int64_t>(sizeof signature)) return kKbaWrongFormat;
  source.SeekTo(start);
  source.Read(signature, sizeof signature);
  if (std::memcmp(signature, kSignature, sizeof signature) != 0) return kKbaWrongFormat;
  context.formatId = kKimFormatX3F;
  if (flags == KIMLOAD_FORMAT_INFO) return kKbaOk;
  const int wanted_width = context.width;
  const int wanted_height = context.height;
  if (KimProgressStops(progress, 0, 1, user)) return kKbaCancelled;
  const PrivateCopy copy(source, start, length);
  const std::optional<std::string> report = RawRunDcraw({"-i", "-v", copy.path()}, kReportLimit);
  const std::optional<Size> size = report ? ReportedSize(*report, "Output size:") : std::nullopt;
  if (!size) return kKbaUnsupported;
  RawReportSize(size->width, size->height, context);
  if (!(flags & (KIMLOAD_PREVIEW | KIMLOAD_PIXELS))) return kKbaOk;
  const int32_t verdict = KimCheckImageLimit(size->width, size->height, 48, length);
  if (verdict != kKbaOk) return verdict;
  const size_t picture_limit = static_cast<size_t>(size->width) * size->height * 6 + kHeaderRoom;
  if (flags & KIMLOAD_PREVIEW) {
    context.image = RunForPicture({"-e", "-c", copy.path()}, std::max<size_t>(picture_limit, length), true, false,
                                  wanted_width, wanted_height);
    if (!context.image) {
      context.image = RunForPicture({"-c", "-w", "-h", copy.path()}, picture_limit, true, false, wanted_width,
                                    wanted_height);
    }
  } else {
    const bool sixteen_bit = (flags & KIMLOAD_16BIT) != 0;
    std::vector<std::string> arguments = {"-c", "-w"};
    if (sixteen_bit) arguments.push_back("-6");
    arguments.push_back(copy.path());
    context.image = RunForPicture(arguments, picture_limit, false, sixteen_bit, 0, 0);
  }
  if (!context.image) return kKbaUnsupported;
  KimProgressStops(progress, 1, 1, user);
  return kKbaOk;
}

}  // namespace

int32_t KimLoadX3FFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user) {
  return KimReadImageStream(stream, context, [&](CodecStream& source, int64_t start) {
    return ReadX3f(source, start, *context, progress, user);
  });
}
