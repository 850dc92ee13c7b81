// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/jxr_library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "kba/formats/codec_stream.h"
#include "kba/formats/jxr_decode_request.h"

#define __ANSI__
#define DISABLE_PERF_MEASUREMENT
#include <jxrlib/windowsmediaphoto.h>
// jxrlib's error-handling macros have names too common to keep.
#undef Call
#undef Test
#undef FailIf
#undef Report

#include "platform/win/debug_output.h"
#include "platform/win/library_functions.h"
#include "platform/win/quiet_spawn.h"

namespace {

// ---- The library, loaded on first use ----------------------------------------------------------

#define KBA_JXR_FUNCTIONS(X)                                                                            \
  X(CreateWS_Memory) X(ImageStrDecDecode) X(ImageStrDecGetInfo) X(ImageStrDecInit) X(ImageStrEncEncode) \
  X(ImageStrEncInit) X(ImageStrEncTerm)
struct JxrFunctions {
  KBA_JXR_FUNCTIONS(KP_FUNCTION_SLOT)
};

// Null when jxrlib is not present.
KP_FUNCTION_TABLE(JxrFunctions, Jxr, KBA_JXR_FUNCTIONS, L"" KBA_JXR_FILE)

// ---- Library streams --------------------------------------------------------------------------

// A jxrlib stream over a codec stream: reads always succeed, and bytes past the stream's end
// read as zeros, so that a decoder that reads ahead never sees stale buffer contents.
struct ReadStream {
  WMPStream base{};
  CodecStream* source = nullptr;
  int64_t length = 0;
};

ReadStream& ReaderOf(WMPStream* stream) { return *static_cast<ReadStream*>(stream->state.pvObj); }

ERR ReadBytes(WMPStream* me, void* buffer, size_t count) {
  ReadStream& self = ReaderOf(me);
  const int64_t got = self.source->ReadSome(buffer, static_cast<int64_t>(count));
  if (got < static_cast<int64_t>(count)) std::memset(static_cast<uint8_t*>(buffer) + got, 0, count - got);
  return WMP_errSuccess;
}
ERR SetReadPosition(WMPStream* me, size_t position) {
  ReadStream& self = ReaderOf(me);
  tagSTREAMCB& raw = self.source->raw();
  if (position > static_cast<size_t>(std::numeric_limits<int32_t>::max()) || !raw.seek) return WMP_errFileIO;
  return raw.seek(&raw, static_cast<int32_t>(position), 0) == 0 ? WMP_errSuccess : WMP_errFileIO;
}
ERR GetReadPosition(WMPStream* me, size_t* position) {
  const int64_t at = ReaderOf(me).source->Tell();
  if (at < 0) return WMP_errFileIO;
  *position = static_cast<size_t>(at);
  return WMP_errSuccess;
}
Bool ReadStreamEnds(WMPStream* me) {
  ReadStream& self = ReaderOf(me);
  return self.length >= 0 && self.source->Tell() >= self.length;
}
ERR NoWrite(WMPStream*, const void*, size_t) { return WMP_errFileIO; }
ERR NoRead(WMPStream*, void*, size_t) { return WMP_errFileIO; }
// Closing a bridge stream leaves the stream under it alone.
ERR KeepOpen(WMPStream**) { return WMP_errSuccess; }

struct StreamFunctions {
  ERR (*read)(WMPStream*, void*, size_t);
  ERR (*write)(WMPStream*, const void*, size_t);
  ERR (*setPosition)(WMPStream*, size_t);
  ERR (*getPosition)(WMPStream*, size_t*);
  Bool (*ends)(WMPStream*);
};

void Wire(WMPStream& stream, void* self, const StreamFunctions& functions) {
  stream.state.pvObj = self;
  stream.Read = functions.read;
  stream.Write = functions.write;
  stream.SetPos = functions.setPosition;
  stream.GetPos = functions.getPosition;
  stream.EOS = functions.ends;
  stream.Close = &KeepOpen;
}

void OpenReadStream(ReadStream& stream, CodecStream& source) {
  stream.source = &source;
  const int64_t here = source.Tell();
  const int64_t after = source.BytesAfter(0);
  stream.length = after;
  if (here >= 0) source.SeekTo(here);
  Wire(stream.base, &stream, {&ReadBytes, &NoWrite, &SetReadPosition, &GetReadPosition, &ReadStreamEnds});
}

// A jxrlib stream that collects what the encoder writes.
struct WriteStream {
  WMPStream base{};
  std::vector<uint8_t>* bytes = nullptr;
  size_t position = 0;
};

WriteStream& WriterOf(WMPStream* stream) { return *static_cast<WriteStream*>(stream->state.pvObj); }

ERR WriteBytes(WMPStream* me, const void* buffer, size_t count) {
  WriteStream& self = WriterOf(me);
  if (self.bytes->size() < self.position + count) self.bytes->resize(self.position + count);
  std::memcpy(self.bytes->data() + self.position, buffer, count);
  self.position += count;
  return WMP_errSuccess;
}
ERR SetWritePosition(WMPStream* me, size_t position) {
  WriterOf(me).position = position;
  return WMP_errSuccess;
}
ERR GetWritePosition(WMPStream* me, size_t* position) {
  *position = WriterOf(me).position;
  return WMP_errSuccess;
}
Bool WriteStreamEnds(WMPStream*) { return FALSE; }

void OpenWriteStream(WriteStream& stream, std::vector<uint8_t>& bytes) {
  stream.bytes = &bytes;
  Wire(stream.base, &stream, {&NoRead, &WriteBytes, &SetWritePosition, &GetWritePosition, &WriteStreamEnds});
}

// ---- Helpers ----------------------------------------------------------------------------------

constexpr int64_t kAlignment = FRAMEBUFFER_ALIGNMENT;
constexpr uint8_t kSignature[8] = {'W', 'M', 'P', 'H', 'O', 'T', 'O', 0};

int64_t AlignedStride(int64_t width, int bits_per_pixel) {
  const int64_t bytes = (width * bits_per_pixel + 7) / 8;
  return (bytes + kAlignment - 1) / kAlignment * kAlignment;
}
int64_t PaddedToBlocks(int64_t side) { return (side + 15) / 16 * 16; }

struct AlignedFree {
  void operator()(uint8_t* bytes) const { std::free(bytes); }
};

uint8_t* AlignedBytes(int64_t count) {
  const auto rounded = static_cast<size_t>((count + kAlignment - 1) / kAlignment * kAlignment);
  void* bytes = std::aligned_alloc(static_cast<size_t>(kAlignment), std::max<size_t>(rounded, kAlignment));
  if (!bytes) throw std::bad_alloc();
  return static_cast<uint8_t*>(bytes);
}

struct EncoderEnd {
  void operator()(void* context) const { Jxr()->ImageStrEncTerm(context); }
};

}  // namespace

void JxrUnmap::operator()(uint8_t* bytes) const { munmap(bytes, length); }

void JxrRows::Allocate(int64_t length) {
  const auto size = static_cast<size_t>(std::max<int64_t>(length, 1));
  void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  bytes = std::unique_ptr<uint8_t[], JxrUnmap>(static_cast<uint8_t*>(mapped), JxrUnmap{size});
}

bool JxrRows::Map(int fd, int64_t length) {
  void* mapped = mmap(nullptr, static_cast<size_t>(length), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mapped == MAP_FAILED) return false;
  bytes = std::unique_ptr<uint8_t[], JxrUnmap>(static_cast<uint8_t*>(mapped), JxrUnmap{static_cast<size_t>(length)});
  return true;
}

bool JxrReadCodestreamInfo(CodecStream& stream, int64_t offset, JxrCodestreamInfo& info) {
  // Without jxrlib no codestream is read: its header is read through it here, and the decoder
  // program that decodes the pixels links it.
  if (!Jxr()) return false;
  uint8_t header[12];
  stream.SeekTo(offset);
  if (stream.ReadSome(header, sizeof header) != sizeof header || std::memcmp(header, kSignature, 8) != 0) return false;
  ReadStream source;
  OpenReadStream(source, stream);
  stream.SeekTo(offset);
  CWMImageInfo image{};
  CWMIStrCodecParam codec{};
  codec.pWStream = &source.base;
  codec.sbSubband = SB_ALL;
  if (Jxr()->ImageStrDecGetInfo(&image, &codec) != ICERR_OK || image.cWidth == 0 || image.cHeight == 0) return false;
  info.width = static_cast<int64_t>(image.cWidth);
  info.height = static_cast<int64_t>(image.cHeight);
  info.colour = static_cast<JxrColour>(codec.cfColorFormat);
  info.channels = static_cast<int>(codec.cChannel);
  // The alpha-plane flag is the lowest bit of the third flag byte after the signature.
  info.alphaPlane = (header[10] & 1) != 0;
  return true;
}

int64_t JxrRowBufferBytes(int64_t width, int64_t height, int bits_per_pixel) {
  return AlignedStride(PaddedToBlocks(width), bits_per_pixel) * PaddedToBlocks(height);
}

namespace {

constexpr int64_t kDefaultTimeLimitMs = 60000;
constexpr char kDecoderProgram[] = "jxrdecode";

// Set by tests only, before any decoding. Built on first use, so that loading the library
// builds nothing.
std::string& DecoderForTests() {
  static std::string program;
  return program;
}
int64_t g_time_limit_for_tests = 0;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The decoder program beside the module that holds this code: the support library among the
// programs, or a test or benchmark program that holds the library's objects itself (whose
// name may be relative to a folder the process has left: its file is asked for then).
std::string DecoderProgram() {
  if (!DecoderForTests().empty()) return DecoderForTests();
  Dl_info module{};
  std::filesystem::path path;
  if (dladdr(reinterpret_cast<void*>(&JxrDecodeRows), &module) && module.dli_fname) path = module.dli_fname;
  if (!path.is_absolute()) {
    std::error_code error;
    path = std::filesystem::read_symlink("/proc/self/exe", error);
  }
  return (path.parent_path() / kDecoderProgram).string();
}

bool WriteAll(int fd, const uint8_t* bytes, int64_t count) {
  while (count > 0) {
    const ssize_t written = write(fd, bytes, static_cast<size_t>(count));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= written;
  }
  return true;
}

// A sealed memory file with the bytes of the stream from `offset` to its end; -1 on failure.
int CodestreamFile(CodecStream& stream, int64_t offset) {
  Descriptor file(memfd_create("jxr-codestream", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (file.Get() < 0) return -1;
  stream.SeekTo(offset);
  std::vector<uint8_t> chunk(1 << 20);
  for (int64_t got = 0; (got = stream.ReadSome(chunk.data(), static_cast<int64_t>(chunk.size()))) > 0;) {
    if (!WriteAll(file.Get(), chunk.data(), got)) return -1;
  }
  if (fcntl(file.Get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) return -1;
  return file.Release();
}

// A memory file of `length` zero bytes whose size no one can change; -1 on failure.
int RowsFile(int64_t length) {
  Descriptor file(memfd_create("jxr-rows", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (file.Get() < 0 || ftruncate(file.Get(), length) != 0) return -1;
  if (fcntl(file.Get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) return -1;
  return file.Release();
}

// Decodes the codestream at `offset` in the decoder program into `length` bytes of rows
// (`request.stride` bytes apart; bottom-up rows are written last row first), mapped into
// `rows` once the program has ended well and the rows still have their size. A program that
// fails, faults or outlives the time limit (killed then) makes the decoding fail.
int DecodeInto(CodecStream& stream, int64_t offset, const JxrDecodeRequest& request, int64_t length, JxrRows& rows) {
  const Descriptor codestream(CodestreamFile(stream, offset));
  const Descriptor output(RowsFile(length));
  if (codestream.Get() < 0 || output.Get() < 0) return WMP_errOutOfMemory;
  std::vector<std::string> arguments = JxrRequestArguments(request);
  arguments.insert(arguments.begin(), DecoderProgram());
  const std::optional<pid_t> child = kp::SpawnQuiet(arguments, output.Get(), codestream.Get());
  if (!child) {
    OutputDebugStringA(("The JPEG XR decoder program " + arguments.front() + " could not be started\n").c_str());
    return WMP_errFail;
  }
  const int64_t limit = g_time_limit_for_tests > 0 ? g_time_limit_for_tests : kDefaultTimeLimitMs;
  const std::optional<int> status = kp::WaitOrKill(*child, limit);
  if (!status) {
    OutputDebugStringA(("The JPEG XR decoder program was stopped after " + std::to_string(limit) + " ms\n").c_str());
    return kJxrDecodeTimedOut;
  }
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return WMP_errFail;
  struct stat info {};
  if (fstat(output.Get(), &info) != 0 || info.st_size != length) return WMP_errFail;
  return rows.Map(output.Get(), length) ? 0 : WMP_errOutOfMemory;
}

JxrDecodeRequest RequestOf(const JxrRowLayout& layout, int64_t width, int64_t height, int64_t stride, bool bottom_up) {
  return {static_cast<int>(layout.colour), static_cast<int>(layout.depth), layout.bitsPerPixel, layout.rgbOrder,
          layout.withAlpha, width, height, stride, bottom_up};
}

}  // namespace

void JxrSetDecoderForTests(const std::string& program, int64_t time_limit_ms) {
  DecoderForTests() = program;
  g_time_limit_for_tests = time_limit_ms;
}

int JxrDecodeRows(CodecStream& stream, int64_t offset, const JxrRowLayout& layout, bool quarter, JxrRows& rows,
                  const std::function<void(int64_t, int64_t, int64_t)>& check_size) {
  JxrCodestreamInfo info;
  if (!JxrReadCodestreamInfo(stream, offset, info)) return WMP_errUnsupportedFormat;
  const int64_t width = quarter ? (info.width + 3) / 4 : info.width;
  const int64_t height = quarter ? (info.height + 3) / 4 : info.height;
  const int64_t bytes = JxrRowBufferBytes(width, height, layout.bitsPerPixel);
  check_size(width, height, bytes);
  const int64_t stride = AlignedStride(PaddedToBlocks(width), layout.bitsPerPixel);
  const int code = DecodeInto(stream, offset, RequestOf(layout, width, height, stride, false), bytes, rows);
  if (code != 0) return code;
  rows.width = width;
  rows.height = height;
  rows.stride = stride;
  return 0;
}

int JxrDecodeIntoImage(CodecStream& stream, int64_t offset, const JxrRowLayout& layout, int64_t width, int64_t height,
                       uint8_t* bits, int64_t stride) {
  JxrCodestreamInfo info;
  if (!JxrReadCodestreamInfo(stream, offset, info)) return WMP_errUnsupportedFormat;
  if (info.width != width || info.height != height) return WMP_errFail;
  JxrRows decoded;
  const int code = DecodeInto(stream, offset, RequestOf(layout, width, height, stride, true), stride * height, decoded);
  if (code == 0) std::memcpy(bits, decoded.bytes.get(), static_cast<size_t>(stride * height));
  return code;
}

int JxrEncodeRows(const JxrEncodeSettings& settings, const JxrRowSource& source, std::vector<uint8_t>& codestream) {
  if (!Jxr()) return WMP_errFail;
  WriteStream output;
  OpenWriteStream(output, codestream);
  CWMImageInfo image{};
  image.cWidth = static_cast<size_t>(settings.width);
  image.cHeight = static_cast<size_t>(settings.height);
  image.cfColorFormat = static_cast<COLORFORMAT>(settings.rows.colour);
  image.bdBitDepth = static_cast<BITDEPTH_BITS>(settings.rows.depth);
  image.cBitsPerUnit = static_cast<size_t>(settings.rows.bitsPerPixel);
  image.bRGB = settings.rows.rgbOrder ? TRUE : FALSE;

  CWMIStrCodecParam codec{};
  const auto index = static_cast<U8>(std::clamp(settings.quantisation, 1, 255));
  for (U8* q : {&codec.uiDefaultQPIndex, &codec.uiDefaultQPIndexYLP, &codec.uiDefaultQPIndexYHP, &codec.uiDefaultQPIndexU,
                &codec.uiDefaultQPIndexULP, &codec.uiDefaultQPIndexUHP, &codec.uiDefaultQPIndexV,
                &codec.uiDefaultQPIndexVLP, &codec.uiDefaultQPIndexVHP, &codec.uiDefaultQPIndexAlpha}) {
    *q = index;
  }
  codec.cfColorFormat = static_cast<COLORFORMAT>(settings.coded);
  codec.bdBitDepth = settings.wideArithmetic ? BD_LONG : BD_SHORT;
  codec.olOverlap = OL_ONE;
  codec.bfBitstreamFormat = settings.frequencyOrder ? FREQUENCY : SPATIAL;
  const int colours = settings.coded == JxrColour::kGrey ? 1 : 3;
  codec.cChannel = static_cast<size_t>(colours + (settings.rows.withAlpha ? 1 : 0));
  // 3 codes the alpha channel inside the image codestream (2 would code it apart).
  codec.uAlphaMode = settings.rows.withAlpha ? 3 : 0;
  codec.sbSubband = SB_ALL;
  codec.uiTrimFlexBits = 0;
  codec.pWStream = &output.base;

  CTXSTRCODEC raw_context = nullptr;
  if (Jxr()->ImageStrEncInit(&image, &codec, &raw_context) != ICERR_OK || !raw_context) return WMP_errFail;
  std::unique_ptr<void, EncoderEnd> context(raw_context);
  const int64_t stride = AlignedStride(settings.width, settings.rows.bitsPerPixel);
  const std::unique_ptr<uint8_t[], AlignedFree> group(AlignedBytes(16 * stride));
  for (int64_t first = 0; first < settings.height; first += 16) {
    const int64_t count = std::min<int64_t>(16, settings.height - first);
    if (!source(first, count, group.get(), stride)) return -6;
    CWMImageBufferInfo buffer{};
    buffer.pv = group.get();
    buffer.cLine = static_cast<size_t>(count);
    buffer.cbStride = static_cast<size_t>(stride);
    if (Jxr()->ImageStrEncEncode(context.get(), &buffer) != ICERR_OK) return WMP_errFail;
  }
  // Ending the encoder finishes the bitstream.
  if (Jxr()->ImageStrEncTerm(context.release()) != ICERR_OK) return WMP_errFail;
  return 0;
}
