// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG XR decoder program: decodes the codestream on its standard input into rows on its
// standard output, as its arguments ask (kba/formats/jxr_decode_request.h). Both descriptors
// are memory files: the input is mapped as it is, and the output already has the size that
// the caller maps afterwards; the program checks that the rows fit into it and never changes
// it. The exit status is the answer.
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>

#include "kba/formats/jxr_decode_request.h"

#define __ANSI__
#define DISABLE_PERF_MEASUREMENT
#include <jxrlib/windowsmediaphoto.h>

namespace {

// The size of the memory file on the descriptor; -1 when it is none.
int64_t FileSize(int descriptor) {
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return info.st_size;
}

// Maps the whole file on the descriptor (a private copy for the input, which the decoder's
// memory stream takes as writable); null when it cannot.
uint8_t* MapWhole(int descriptor, int64_t size, bool output) {
  if (size <= 0) return nullptr;
  void* mapped = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, output ? MAP_SHARED : MAP_PRIVATE,
                      descriptor, 0);
  return mapped == MAP_FAILED ? nullptr : static_cast<uint8_t*>(mapped);
}

int Decode(uint8_t* codestream, int64_t length, const JxrDecodeRequest& request, uint8_t* rows) {
  WMPStream* source = nullptr;
  if (CreateWS_Memory(&source, codestream, static_cast<size_t>(length)) != WMP_errSuccess) return kJxrDecodeFailed;
  CWMImageInfo image{};
  CWMIStrCodecParam codec{};
  codec.pWStream = source;
  codec.sbSubband = SB_ALL;
  if (ImageStrDecGetInfo(&image, &codec) != ICERR_OK || image.cWidth == 0 || image.cHeight == 0) {
    return kJxrDecodeFailed;
  }
  source->SetPos(source, 0);
  image.cfColorFormat = static_cast<COLORFORMAT>(request.colour);
  image.bdBitDepth = static_cast<BITDEPTH_BITS>(request.depth);
  image.cBitsPerUnit = static_cast<size_t>(request.bitsPerPixel);
  image.bRGB = request.rgbOrder ? TRUE : FALSE;
  image.cROILeftX = 0;
  image.cROITopY = 0;
  image.cROIWidth = image.cWidth;
  image.cROIHeight = image.cHeight;
  image.cThumbnailWidth = static_cast<size_t>(request.width);
  image.cThumbnailHeight = static_cast<size_t>(request.height);
  image.oOrientation = request.bottomUp ? O_FLIPV : O_NONE;
  codec.uAlphaMode = request.withAlpha ? 2 : 0;
  CTXSTRCODEC context = nullptr;
  if (ImageStrDecInit(&image, &codec, &context) != ICERR_OK || !context) return kJxrDecodeFailed;
  CWMImageBufferInfo buffer{};
  buffer.pv = rows;
  buffer.cLine = static_cast<size_t>(request.height);
  buffer.cbStride = static_cast<size_t>(request.stride);
  buffer.uiFirstMBRow = 0;
  buffer.uiLastMBRow = static_cast<unsigned>((image.cHeight + 15) / 16);
  size_t decoded = 0;
  const bool done = ImageStrDecDecode(context, &buffer, &decoded) == ICERR_OK;
  ImageStrDecTerm(context);
  CloseWS_Memory(&source);
  return done ? 0 : kJxrDecodeFailed;
}

}  // namespace

int main(int argc, char** argv) {
  JxrDecodeRequest request;
  if (!JxrParseRequest(argc - 1, argv + 1, request)) return kJxrDecodeBadRequest;
  const int64_t input_size = FileSize(0);
  const int64_t output_size = FileSize(1);
  // Every row must lie inside the output.
  if (output_size < 0 || request.stride > output_size / request.height) return kJxrDecodeBadRequest;
  uint8_t* const codestream = MapWhole(0, input_size, false);
  uint8_t* const rows = MapWhole(1, output_size, true);
  if (!codestream || !rows) return kJxrDecodeBadRequest;
  const int result = Decode(codestream, input_size, request, rows);
  munmap(rows, static_cast<size_t>(output_size));
  munmap(codestream, static_cast<size_t>(input_size));
  return result;
}
