// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/older_forms.h"

#include <algorithm>
#include <limits>

int32_t KimOlderFileLength(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long length = std::ftell(file);
  if (length < 0) return 0;
  return static_cast<int32_t>(std::min<long>(length, std::numeric_limits<int32_t>::max()));
}

WORD KimOlderCode(int32_t code) {
  switch (code) {
    case kKbaOk: return KIM_OLD_OK;
    case kKbaReadError: return KIM_OLD_READ_ERROR;
    case kKbaOutOfMemory: return KIM_OLD_NO_MEMORY;
    case kKbaWriteError: return KIM_OLD_WRITE_ERROR;
    case kKbaCancelled: return KIM_OLD_CANCELLED;
    default: return KIM_OLD_WRONG_FORMAT;
  }
}

namespace {

FILE* SourceFile(tagSTREAMCB* stream) { return static_cast<FILE*>(stream->handle); }
int32_t SourceRead(tagSTREAMCB* stream, void* buffer, int32_t count) {
  return count > 0 ? static_cast<int32_t>(KimCurStreamRead(buffer, 1, static_cast<size_t>(count), SourceFile(stream)))
                   : 0;
}
int32_t SourceWrite(tagSTREAMCB* stream, const void* buffer, int32_t count) {
  return count > 0 ? static_cast<int32_t>(KimCurStreamWrite(buffer, 1, static_cast<size_t>(count), SourceFile(stream)))
                   : 0;
}
int32_t SourceSeek(tagSTREAMCB* stream, int32_t offset, int32_t origin) {
  return KimCurStreamSeek(SourceFile(stream), offset, origin);
}
uint32_t SourceTell(tagSTREAMCB* stream) { return static_cast<uint32_t>(KimCurStreamTell(SourceFile(stream))); }

}  // namespace

tagSTREAMCB KimOlderSourceStream(FILE* file) {
  return tagSTREAMCB{&SourceRead, &SourceWrite, &SourceSeek, &SourceTell, file, nullptr, 0};
}
