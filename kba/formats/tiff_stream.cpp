// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/tiff_stream.h"

#include <cstdarg>
#include <cstdio>
#include <limits>
#include <mutex>

#include "kba/kim_streams.h"

namespace {

// ---- Client procedures ------------------------------------------------------------------------
tagSTREAMCB* StreamOf(thandle_t client) { return static_cast<tagSTREAMCB*>(client); }

// libtiff's counts are 64-bit, the stream's 32-bit: larger requests move nothing.
int32_t StreamCount(tmsize_t count) {
  // A count of 2147483647 still passes and 2147483648 does not; the callers test for the -1 before
  // they touch the stream.
  return count < 0 || count > std::numeric_limits<int32_t>::max() ? -1 : static_cast<int32_t>(count);
}

// A refused count and a stream without a read callback both answer -1, libtiff's sign of a failed
// read. Otherwise the callback's own count goes back, so a short read stays visible to libtiff.
tmsize_t TiffStreamReadProc(thandle_t client, void* buffer, tmsize_t count) {
  tagSTREAMCB* stream = StreamOf(client);
  const int32_t bytes = StreamCount(count);
  if (bytes < 0 || !stream->read) return -1;
  return stream->read(stream, buffer, bytes);
}

tmsize_t TiffStreamWriteProc(thandle_t client, void* buffer, tmsize_t count) {
  tagSTREAMCB* stream = StreamOf(client);
  const int32_t bytes = StreamCount(count);
  if (bytes < 0 || !stream->write) return -1;
  return stream->write(stream, buffer, bytes);
}

// All 64 bits set. The stream's own failure value is only 32 bits wide and has to be widened by
// StreamPosition, or libtiff would take it for the valid offset 4294967295.
constexpr toff_t kTiffSeekFailed = static_cast<toff_t>(-1);

toff_t StreamPosition(tagSTREAMCB* stream) {
  const uint32_t position = stream->tell(stream);
  return position == std::numeric_limits<uint32_t>::max() ? kTiffSeekFailed : position;
}

// An offset that does not fit the stream's signed 32 bits (-1 among them) fails without moving.
toff_t TiffStreamSeekProc(thandle_t client, toff_t offset, int origin) {
  tagSTREAMCB* stream = StreamOf(client);
  // libtiff passes backward moves as wrapped unsigned values: a move of -8 arrives as 2^64 - 8 and
  // becomes -8 again here, while 3000000000 stays positive and is refused below.
  const auto signed_offset = static_cast<int64_t>(offset);
  if (signed_offset == -1 || signed_offset < std::numeric_limits<int32_t>::min() ||
      signed_offset > std::numeric_limits<int32_t>::max()) {
    return kTiffSeekFailed;
  }
  stream->seek(stream, static_cast<int32_t>(signed_offset), origin);
  return StreamPosition(stream);
}

// The stream belongs to the caller and stays open.
int TiffStreamCloseProc(thandle_t) { return 0; }

// From the place a seek to 0 reaches to the end, so that a stream starting inside a file
// reports its own length. The position is put back relative to that start, which also serves
// streams whose tell counts from the file's beginning.
toff_t TiffStreamSizeProc(thandle_t client) {
  tagSTREAMCB* stream = StreamOf(client);
  // With tell answers of 130 here, 100 at the start and 1100 at the end, the size is 1000 and the
  // last seek goes to 30, which is 130 in the stream's own count.
  const uint32_t position = stream->tell(stream);
  stream->seek(stream, 0, SEEK_SET);
  const uint32_t start = stream->tell(stream);
  stream->seek(stream, 0, SEEK_END);
  const uint32_t end = stream->tell(stream);
  stream->seek(stream, static_cast<int32_t>(position - start), SEEK_SET);
  return end >= start ? end - start : 0;
}

// Mapping always fails, so libtiff reads through the read procedure.
int TiffStreamMapProc(thandle_t, void**, toff_t*) { return 0; }

void TiffStreamUnmapProc(thandle_t, void*, toff_t) {}

// ---- Messages --------------------------------------------------------------------------------
thread_local TiffMessageRecord t_messages;

// vsnprintf cuts the text at 511 characters plus the terminator, so a long message is shortened
// instead of overrunning the buffer. A null format gives an empty text and leaves just the title.
std::string FormatMessage(const char* module, const char* kind, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof(text), format ? format : "", args);
  return std::string(module ? module : "TIFFLIB") + " " + kind + ": " + text;
}

// Serves as the process-wide handler and, through HandleError, as the per-handle one; the answer 1
// there keeps a message from being counted twice. Only the latest text is kept, while the count
// goes on.
void RecordError(const char* module, const char* format, va_list args) {
  ++t_messages.errors;
  t_messages.lastError = FormatMessage(module, "Error", format, args);
}

void RecordWarning(const char* module, const char* format, va_list args) {
  ++t_messages.warnings;
  t_messages.lastWarning = FormatMessage(module, "Warning", format, args);
}

// Per-handle handlers; answering 1 keeps libtiff from calling the process-wide ones as well.
int HandleError(TIFF*, void*, const char* module, const char* format, va_list args) {
  RecordError(module, format, args);
  return 1;
}

int HandleWarning(TIFF*, void*, const char* module, const char* format, va_list args) {
  RecordWarning(module, format, args);
  return 1;
}

// Per-handle message handlers for one open.
class TiffOpenOptions {
 public:
  // When the allocation fails the options stay null; an open without options still works, and its
  // messages then reach the process-wide handlers instead.
  TiffOpenOptions() : options_(TIFFOpenOptionsAlloc()) {
    if (!options_) return;
    TIFFOpenOptionsSetErrorHandlerExtR(options_, &HandleError, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options_, &HandleWarning, nullptr);
  }
  // libtiff copies the handlers into the handle while opening, so the options may go as soon as
  // the open returns.
  ~TiffOpenOptions() { TIFFOpenOptionsFree(options_); }
  TiffOpenOptions(const TiffOpenOptions&) = delete;
  TiffOpenOptions& operator=(const TiffOpenOptions&) = delete;

  TIFFOpenOptions* get() const { return options_; }

 private:
  TIFFOpenOptions* options_;
};

}  // namespace

// The definitions' names are fixed texts; libtiff's record only lacks the const.
const TIFFFieldInfo kTiffPrivateFields[kTiffPrivateFieldCount] = {
    {kTiffTagJpgStream, TIFF_VARIABLE, TIFF_VARIABLE, TIFF_BYTE, FIELD_CUSTOM, 1, 1, const_cast<char*>("JPGStream")},
    {kTiffTagJpgByteCount, 1, 1, TIFF_LONG, FIELD_CUSTOM, 1, 1, const_cast<char*>("JPGByteCount")},
    {kTiffTagExif, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_BYTE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ExifTag")},
    {kTiffTagGps, TIFF_VARIABLE, TIFF_VARIABLE, TIFF_BYTE, FIELD_CUSTOM, 1, 1, const_cast<char*>("GPSTag")},
    {kTiffTagEPStandardId, TIFF_VARIABLE, TIFF_VARIABLE, TIFF_BYTE, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("EPStandardID")},
    {kTiffTagPim, TIFF_VARIABLE, TIFF_VARIABLE, TIFF_UNDEFINED, FIELD_CUSTOM, 1, 1, const_cast<char*>("PIMTag")},
    {kTiffTagSpecialData, TIFF_VARIABLE, TIFF_VARIABLE, TIFF_BYTE, FIELD_CUSTOM, 1, 1, const_cast<char*>("KELVOIFD")},
    {kTiffTagImageSourceData, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_UNDEFINED, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("ImageSourceData")},
};

// The two libtiff setters change state shared by the whole process, hence the once flag for
// threads that open their first files together. The handlers themselves write to thread_local
// storage and need no lock.
void TiffInstallMessageHandlers() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    TIFFSetErrorHandler(&RecordError);
    TIFFSetWarningHandler(&RecordWarning);
  });
}

// The reference is to the live record: later messages on this thread change it, so a caller copies
// a text it wants to keep past the next libtiff call.
const TiffMessageRecord& TiffThreadMessages() { return t_messages; }

void TiffResetThreadMessages() { t_messages = TiffMessageRecord{}; }

TIFF* KimTIFFStreamOpen(tagSTREAMCB* stream, const char* mode) {
  if (!stream || !mode) return nullptr;
  TiffInstallMessageHandlers();
  const TiffOpenOptions options;
  TIFF* handle = TIFFClientOpenExt(kTiffStreamFileName, mode, stream, &TiffStreamReadProc, &TiffStreamWriteProc,
                                   &TiffStreamSeekProc, &TiffStreamCloseProc, &TiffStreamSizeProc,
                                   &TiffStreamMapProc, &TiffStreamUnmapProc, options.get());
  if (handle) TIFFSetFileno(handle, static_cast<int>(reinterpret_cast<uintptr_t>(stream) & 0xFFFFFFFFu));
  return handle;
}

bool KimIsTIFFStream(tagSTREAMCB* stream, bool lenient) {
  if (!stream || !stream->read || !stream->seek || !stream->tell) return false;
  const uint32_t position = stream->tell(stream);
  if (position == std::numeric_limits<uint32_t>::max()) return false;
  unsigned char header[4] = {};
  const int32_t wanted = lenient ? 2 : 4;
  const bool read = stream->read(stream, header, wanted) == wanted;
  // Put back before the header is judged, so that every answer from here on leaves the stream
  // where it was, a short read included.
  stream->seek(stream, static_cast<int32_t>(position), SEEK_SET);
  if (!read || header[0] != header[1] || (header[0] != 'I' && header[0] != 'M')) return false;
  if (lenient) return true;
  // The bytes 49 49 2A 00 and 4D 4D 00 2A both give 42. BigTIFF's 43 is refused here but passes
  // the lenient test, which needs just the two order bytes.
  const unsigned version = header[0] == 'I' ? header[2] | header[3] << 8 : header[2] << 8 | header[3];
  return version == 42;
}
