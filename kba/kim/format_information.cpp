// SPDX-License-Identifier: GPL-3.0-or-later
// Image information without pixels: format, size, depth, page count and compression of a
// file, from the format's information reader, or from its stream reader asked for headers
// only.
#include <algorithm>
#include <array>
#include <cstdint>

#include "kba/kim/codec_texts.h"
#include "kba/kim/current_stream.h"
#include "kba/kim/file_access_scopes.h"
#include "kba/kim/format_recognition.h"
#include "kba/kim/format_table.h"
#include "kba/kim/info_file.h"
#include "kba/kim/load_context.h"
#include "kba/kim_loading.h"
#include "kba/metadata/dib_layout.h"
#include "platform/win/activation_context.h"
#include "platform/win/buffer_copy.h"

namespace {

// Photo CD choice of the exported information calls: the reader's own default.
constexpr int kDefaultPhotoCdChoice = -1;

// A stored depth rounded up to a depth that callers know: (bound, depth) pairs, the first
// bound the depth is at most giving the result; 192 above them all.
constexpr std::array<std::pair<int, UINT>, 12> kInfoDepths = {
    {{1, 1}, {4, 4}, {8, 8}, {12, 12}, {16, 16}, {24, 24}, {32, 32}, {36, 36}, {48, 48}, {64, 64}, {72, 72}, {96, 96}}};
constexpr UINT kLargestInfoDepth = 192;

UINT RoundInfoDepth(int bits) {
  const auto found = std::find_if(kInfoDepths.begin(), kInfoDepths.end(),
                                  [bits](const std::pair<int, UINT>& step) { return bits <= step.first; });
  return found == kInfoDepths.end() ? kLargestInfoDepth : found->second;
}

void SetCompressionText(tagKimFileInfo* info, UINT compression_code) {
  kp::CopyTerminated(KimGetCodecText(KimCompressionTextId(compression_code)), info->compression,
                     std::size(info->compression));
}

// The fields that the stream and RAW paths state as zero or one.
void FillHeaderlessInfo(tagKimFileInfo* info, UINT format_id, UINT compression_code) {
  info->format_id = format_id;
  SetCompressionText(info, compression_code);
  info->file_size = 0;
  info->image_data_size = 0;
  info->page_count = 1;
  info->rotation = 0;
}

// Asks the format's stream reader for the headers only.
int StreamInfo(const wchar_t* path, int32_t offset, UINT format_id, tagKimFileInfo* info) {
  const KimCodecEntries* entries = KimFindCodecEntries(static_cast<int32_t>(format_id));
  if (!entries || !entries->read) return 0;
  tagSTREAMCB stream = {};
  if (!KimOpenFileStream(path, L"rb", offset, &stream, 0)) return 0;
  KimFileStreamScope closer(&stream);
  tagKimLoadContext context = {};
  context.flags = KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_FRAME_COUNT;
  const int32_t result = entries->read(&stream, &context, nullptr, nullptr);
  KimFreeLoadContextData(&context);
  if (result < 0) return 0;
  FillHeaderlessInfo(info, format_id, context.compression);
  info->page_count = static_cast<UINT>(std::max(context.frameCount, 1));
  info->width = context.width;
  info->height = context.height;
  info->bits_per_pixel = static_cast<UINT>(context.bitsPerPixel);
  return 1;
}

// Camera RAW files are described by a metadata-only load. The size and depth come from the
// image that the load made.
int RawInfo(const wchar_t* path, UINT format_id, tagKimFileInfo* info) {
  tagSTREAMCB stream = {};
  if (!KimOpenFileStream(path, L"rb", 0, &stream, 0)) return 0;
  HIMAGE image = 0;
  {
    KimFileStreamScope closer(&stream);
    image = KimLoadImageFromStream(&stream, format_id, KIMLOAD_METADATA, nullptr, nullptr, nullptr);
  }
  FillHeaderlessInfo(info, format_id, 0);
  info->width = 0;
  info->height = 0;
  info->bits_per_pixel = 0;
  if (!image) return 0;
  info->width = KIMWidth(image);
  info->height = KIMHeight(image);
  info->bits_per_pixel = static_cast<UINT>(KIMbpp(image));
  KIMDeleteImage(image);
  return 1;
}

UINT ImageDataSize(const tagKimFileRecord& record) {
  if (record.dataSize != 0) return static_cast<UINT>(record.dataSize);
  const int64_t depth = RoundToDibBitCount(static_cast<WORD>(record.bitsPerPixel));
  const int64_t row_bytes = (static_cast<int64_t>(record.width) * depth + 31) / 32 * 4;
  return static_cast<UINT>(row_bytes * record.height);
}

// The older information readers, after the signature has confirmed or corrected the format.
int RecordInfo(const wchar_t* path, int32_t offset, UINT format_id, tagKimFileInfo* info, int photo_cd_choice) {
  if (format_id == 0 && offset == 0) return 0;
  KimCheckFormatSignature(&format_id, path, offset);
  if (format_id == 0) return 0;
  const KimCodecEntries* entries = KimFindCodecEntries(static_cast<int32_t>(format_id));
  // A format whose codec brings a stream reader but no information reader is described by
  // the stream reader.
  if (entries && !entries->info && entries->read) return StreamInfo(path, offset, format_id, info);
  tagKimFileRecord record = {};
  record.frameCount = 1;
  record.resolutionSelection = static_cast<int16_t>(format_id == kKimFormatPCD ? photo_cd_choice : 0);
  if (KimGetFileInfoByFormat(&record, path, offset, format_id) != KIM_OLD_OK) return 0;
  if (record.width <= 0 || record.height <= 0 || record.bitsPerPixel <= 0) return 0;
  info->format_id = format_id;
  kp::CopyTerminated(record.description, info->compression, std::size(info->compression));
  info->width = record.width;
  info->height = record.height;
  info->file_size = static_cast<UINT>(record.fileSize);
  info->image_data_size = ImageDataSize(record);
  info->page_count = static_cast<UINT>(record.frameCount);
  info->rotation = static_cast<UINT>(record.rotation);
  info->bits_per_pixel = RoundInfoDepth(record.bitsPerPixel);
  return 1;
}

}  // namespace

int KimGetInfoFile(const wchar_t* path, int32_t offset, tagKimFileInfo* info, int, int photo_cd_choice) {
  if (!path || !info) return 0;
  KimFileSyncReadScope sync;
  // The signature check and the format's reader read the one opening of the file.
  const KimInfoFileScope opened(path);
  const UINT format_id = KimFormatFromExtension(path);
  if (format_id == kKimFormatGIF) return StreamInfo(path, offset, format_id, info);
  if (IsDigitalCameraRaw(format_id)) return RawInfo(path, format_id, info);
  return RecordInfo(path, offset, format_id, info, photo_cd_choice);
}

WORD KimGetFileInfoByFormat(tagKimFileRecord* record, const wchar_t* path, int32_t offset, UINT format_id) {
  kp::ActivationContextScope activation;
  KimFileSyncReadScope sync;
  KimClearCurrentStreams();
  const KimCodecEntries* entries = KimFindCodecEntries(static_cast<int32_t>(format_id));
  if (!entries || !entries->info) return KIM_OLD_WRONG_FORMAT;
  try {
    return entries->info(record, path, static_cast<DWORD>(offset));
  } catch (...) {
    return KIM_OLD_WRONG_FORMAT;
  }
}

int KIMGetInfoFileW(const wchar_t* path, tagKimFileInfo* info) { return KIMGetInfoFileOffsetW(path, 0, info); }

int KIMGetInfoFileOffsetW(const wchar_t* path, int32_t offset, tagKimFileInfo* info) {
  kp::ActivationContextScope activation;
  try {
    return KimGetInfoFile(path, offset, info, 0, kDefaultPhotoCdChoice);
  } catch (...) {
    return 0;
  }
}
