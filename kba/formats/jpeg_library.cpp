// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/jpeg_library.h"

#include <jerror.h>

#include <algorithm>

#include "kba/kim_streams.h"

namespace {

KimJpegErrors& ErrorsOf(j_common_ptr cinfo) { return *reinterpret_cast<KimJpegErrors*>(cinfo->err); }

// Messages are formatted, as the library expects, and then dropped: nothing is shown or logged.
void DiscardMessage(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
}

// ---- Source ------------------------------------------------------------------------------------

struct StreamSource {
  jpeg_source_mgr pub;
  tagSTREAMCB* stream;
  JOCTET* buffer;
  bool anyRead;
  bool ended;  // the stream gave nothing more; the buffer holds the fake end-of-image marker
};

StreamSource& SourceOf(j_decompress_ptr cinfo) { return *reinterpret_cast<StreamSource*>(cinfo->src); }

void InitSource(j_decompress_ptr cinfo) {
  SourceOf(cinfo).anyRead = false;
  SourceOf(cinfo).ended = false;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  StreamSource& source = SourceOf(cinfo);
  int32_t count = source.stream->read(source.stream, source.buffer, static_cast<int32_t>(kKimJpegInputBufferSize));
  if (count <= 0) {
    if (!source.anyRead) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source.buffer[0] = 0xFF;
    source.buffer[1] = JPEG_EOI;
    source.ended = true;
    count = 2;
  }
  source.anyRead = true;
  source.pub.next_input_byte = source.buffer;
  source.pub.bytes_in_buffer = static_cast<size_t>(count);
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  StreamSource& source = SourceOf(cinfo);
  const size_t wanted = static_cast<size_t>(count);
  if (wanted <= source.pub.bytes_in_buffer) {
    source.pub.next_input_byte += wanted;
    source.pub.bytes_in_buffer -= wanted;
    return;
  }
  // The rest lies beyond the buffer: move the stream forward. A stream that cannot seek is
  // read through instead; a seek that fails leaves the next fill at the stream's end, which
  // ends the data as a truncated file does.
  long beyond = count - static_cast<long>(source.pub.bytes_in_buffer);
  source.pub.next_input_byte = source.buffer;
  source.pub.bytes_in_buffer = 0;
  if (!source.stream->seek) {
    while (beyond > 0 && FillInputBuffer(cinfo) && !source.ended) {
      const long taken = std::min(beyond, static_cast<long>(source.pub.bytes_in_buffer));
      source.pub.next_input_byte += taken;
      source.pub.bytes_in_buffer -= static_cast<size_t>(taken);
      beyond -= taken;
    }
    return;
  }
  if (beyond > INT32_MAX || source.stream->seek(source.stream, static_cast<int32_t>(beyond), 1) != 0) {
    source.stream->seek(source.stream, 0, 2);
  }
}

void TermSource(j_decompress_ptr) {}

// ---- Destination -------------------------------------------------------------------------------

struct StreamDestination {
  jpeg_destination_mgr pub;
  tagSTREAMCB* stream;
  JOCTET* buffer;
};

StreamDestination& DestinationOf(j_compress_ptr cinfo) { return *reinterpret_cast<StreamDestination*>(cinfo->dest); }

void ResetOutput(StreamDestination& destination) {
  destination.pub.next_output_byte = destination.buffer;
  destination.pub.free_in_buffer = kKimJpegOutputBufferSize;
}

void WriteOut(j_compress_ptr cinfo, size_t count) {
  if (count == 0) return;
  StreamDestination& destination = DestinationOf(cinfo);
  const int32_t wanted = static_cast<int32_t>(count);
  if (!destination.stream->write || destination.stream->write(destination.stream, destination.buffer, wanted) != wanted) {
    ERREXIT(cinfo, JERR_FILE_WRITE);
  }
}

void InitDestination(j_compress_ptr cinfo) { ResetOutput(DestinationOf(cinfo)); }

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  WriteOut(cinfo, kKimJpegOutputBufferSize);
  ResetOutput(DestinationOf(cinfo));
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  StreamDestination& destination = DestinationOf(cinfo);
  WriteOut(cinfo, kKimJpegOutputBufferSize - destination.pub.free_in_buffer);
  ResetOutput(destination);
}

// The manager record behind `slot`, made with its buffer from the permanent pool on first use,
// so that a decompressor or compressor used again keeps one record.
template <typename Manager, typename Public>
Manager& PermanentManager(j_common_ptr cinfo, Public*& slot, size_t buffer_size) {
  if (!slot) {
    auto* manager = static_cast<Manager*>((*cinfo->mem->alloc_small)(cinfo, JPOOL_PERMANENT, sizeof(Manager)));
    manager->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(cinfo, JPOOL_PERMANENT, buffer_size));
    slot = &manager->pub;
  }
  return *reinterpret_cast<Manager*>(slot);
}

}  // namespace

jpeg_error_mgr* KimJpegSetupErrors(KimJpegErrors& errors) {
  jpeg_error_mgr* standard = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = &KimJpegErrorExit;
  errors.pub.output_message = &DiscardMessage;
  errors.code = kKbaOk;
  return standard;
}

void KimJpegErrorExit(j_common_ptr cinfo) {
  KimJpegErrors& errors = ErrorsOf(cinfo);
  (*cinfo->err->output_message)(cinfo);
  if (errors.pub.msg_code == JERR_UNKNOWN_MARKER) return;
  errors.code = errors.pub.msg_code == JERR_NO_SOI ? kKbaWrongFormat : errors.failureCode;
  longjmp(errors.jump, 1);
}

void KimJpegStreamSource(j_decompress_ptr cinfo, tagSTREAMCB* stream) {
  auto& source =
      PermanentManager<StreamSource>(reinterpret_cast<j_common_ptr>(cinfo), cinfo->src, kKimJpegInputBufferSize);
  source.stream = stream;
  source.anyRead = false;
  source.ended = false;
  source.pub.init_source = &InitSource;
  source.pub.fill_input_buffer = &FillInputBuffer;
  source.pub.skip_input_data = &SkipInputData;
  source.pub.resync_to_restart = &jpeg_resync_to_restart;
  source.pub.term_source = &TermSource;
  source.pub.next_input_byte = nullptr;
  source.pub.bytes_in_buffer = 0;
}

void KimJpegStreamDestination(j_compress_ptr cinfo, tagSTREAMCB* stream) {
  auto& destination = PermanentManager<StreamDestination>(reinterpret_cast<j_common_ptr>(cinfo), cinfo->dest,
                                                          kKimJpegOutputBufferSize);
  destination.stream = stream;
  destination.pub.init_destination = &InitDestination;
  destination.pub.empty_output_buffer = &EmptyOutputBuffer;
  destination.pub.term_destination = &TermDestination;
}

int32_t KimJpegGuard(KimJpegErrors& errors, void (*body)(void* data), void* data) {
  errors.code = kKbaOk;
  if (setjmp(errors.jump) != 0) return errors.code;
  body(data);
  return kKbaOk;
}

void KimJpegCreateDecompress(jpeg_decompress_struct* info) { jpeg_create_decompress(info); }

void KimJpegCreateCompress(jpeg_compress_struct* info) { jpeg_create_compress(info); }
