// SPDX-License-Identifier: GPL-3.0-or-later
// The MDM reader: the signature, version and texts as counted strings, a version block from
// version 1.5 on, then the image length and the JPEG image, every byte through the
// substitution.
#include <cstdlib>
#include <string>
#include <strings.h>
#include <vector>

#include "kba/formats/codec_file_info.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/jpeg_codec.h"
#include "kba/formats/mdm_codec.h"
#include "kba/kim/image_object.h"
#include "kba/kim_metadata.h"
#include "kba/res/resource_ids.h"

namespace {

// The permutation of the four-bit halves.
constexpr uint8_t kNibbles[16] = {7, 12, 3, 10, 0, 14, 5, 9, 1, 15, 6, 2, 13, 4, 11, 8};
// Four integers, two floats and two integers.
constexpr int64_t kVersionBlock = 32;
constexpr double kBlockVersion = 1.5;

class Container {
 public:
  Container(CodecStream& stream, int64_t end) : stream_(stream), end_(end), table_(MdmSubstitution()) {}

  std::vector<uint8_t> Bytes(int64_t count) {
    if (end_ >= 0 && count > end_ - stream_.Tell()) KimFail(kKbaReadError);
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    stream_.Read(bytes.data(), count);
    for (uint8_t& byte : bytes) byte = table_[byte];
    return bytes;
  }
  uint32_t Number(int width) {
    const std::vector<uint8_t> bytes = Bytes(width);
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[static_cast<size_t>(i)];
    return value;
  }
  // A length byte (255: a 16-bit length follows, never 0), then the text.
  std::string Text() {
    uint32_t length = Number(1);
    if (length == 255) {
      length = Number(2);
      if (length == 0) KimFail(kKbaNoImageData);
    }
    const std::vector<uint8_t> bytes = Bytes(length);
    return std::string(bytes.begin(), bytes.end());
  }

 private:
  CodecStream& stream_;
  int64_t end_;
  std::array<uint8_t, 256> table_;
};

int32_t ReadContainer(CodecStream& stream, int64_t start, tagKimLoadContext& context, KimProgressCallback progress,
                      void* user) {
  if (context.flags == 0) return kKbaBadArgument;
  const uint32_t flags = context.flags;
  context = tagKimLoadContext{};
  context.flags = flags;
  const int64_t held = stream.BytesAfter(start);
  Container container(stream, held < 0 ? -1 : start + held);
  const std::string signature = container.Text();
  if (signature.empty()) return kKbaFailed;
  if (strcasecmp(signature.c_str(), "#7321") != 0 && strcasecmp(signature.c_str(), "#7320") != 0) {
    return kKbaUnsupported;
  }
  const std::string version = container.Text();
  container.Text();
  container.Text();
  const double number = version.empty() ? 1 : std::strtod(version.c_str(), nullptr);
  if (number >= kBlockVersion) container.Bytes(kVersionBlock);
  container.Text();
  const uint32_t length = container.Number(4);
  if (length == 0) return kKbaNoImageData;
  std::vector<uint8_t> jpeg = container.Bytes(length);
  tagSTREAMCB memory{};
  if (!KimOpenMemoryStream(jpeg.data(), static_cast<uint32_t>(jpeg.size()), &memory, 0)) KimFail(kKbaOutOfMemory);
  const int32_t result = KimLoadJPEGFromStream(&memory, &context, progress, user);
  context.flags = flags;
  KimCloseMemoryStream(&memory);
  if (context.formatId == kKimFormatJPEG) context.formatId = kKimFormatMDM;
  if (result < 0) {
    KIMDeleteImage(context.image);
    context.image = 0;
  }
  return result;
}

}  // namespace

std::array<uint8_t, 256> MdmSubstitution() {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(kNibbles[i >> 4] << 4 | kNibbles[i & 15]);
  return table;
}

int32_t KimLoadMDMFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user) {
  return KimReadImageStream(stream, context, [&](CodecStream& source, int64_t start) {
    return ReadContainer(source, start, *context, progress, user);
  });
}

WORD KimGetInfoMDM(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return KimStreamReaderFileInfo(record, path, offset, &KimLoadMDMFromStream, IDS_COMPRESSION_NONE);
}
