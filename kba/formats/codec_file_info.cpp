// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/codec_file_info.h"

#include <algorithm>
#include <iterator>

#include "kba/formats/codec_stream.h"
#include "kba/kim/codec_texts.h"
#include "kba/kim/file_access_scopes.h"
#include "kba/kim/load_context.h"
#include "kba/kim_streams.h"
#include "platform/win/buffer_copy.h"

namespace {

void SetDescription(tagKimFileRecord& record, UINT text_id) {
  kp::CopyTerminated(KimGetCodecText(text_id), record.description, std::size(record.description));
}

}  // namespace

WORD KimReadFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset, KimStreamReader reader,
                     tagKimLoadContext& context) {
  if (!record || !path) return KIM_OLD_CANNOT_OPEN;
  tagSTREAMCB stream = {};
  if (!KimOpenFileStream(path, L"rb", 0, &stream, 0)) return KIM_OLD_CANNOT_OPEN;
  const KimFileStreamScope closer(&stream);
  CodecStream source(stream);
  const int64_t length = source.BytesAfter(0);
  if (length < 0 || stream.seek(&stream, static_cast<int32_t>(offset), 0) != 0) return KIM_OLD_CANNOT_OPEN;
  context.flags = KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_FRAME_COUNT;
  const int32_t result = reader(&stream, &context, nullptr, nullptr);
  KIMDeleteImage(context.image);
  context.image = 0;
  KimFreeLoadContextData(&context);
  if (result < 0) return KIM_OLD_CANNOT_OPEN;
  record->fileSize = static_cast<int32_t>(length);
  record->width = context.width;
  record->height = context.height;
  record->bitsPerPixel = static_cast<int16_t>(context.bitsPerPixel);
  record->dataSize = 0;
  record->frameCount = static_cast<int16_t>(std::clamp(context.frameCount, 1, 0x7FFF));
  return KIM_OLD_OK;
}

WORD KimStreamReaderFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset, KimStreamReader reader,
                             UINT description_text) {
  tagKimLoadContext context = {};
  const WORD result = KimReadFileInfo(record, path, offset, reader, context);
  if (result == KIM_OLD_OK) SetDescription(*record, description_text);
  return result;
}

WORD KimStreamReaderFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset, KimStreamReader reader,
                             KimDescriptionOf description_of) {
  tagKimLoadContext context = {};
  const WORD result = KimReadFileInfo(record, path, offset, reader, context);
  if (result == KIM_OLD_OK) SetDescription(*record, description_of(context));
  return result;
}
