// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/rwz_library.h"

#include <string>

#include "kba/runtime/last_error.h"
#include "platform/win/files.h"
#include "platform/win/module.h"

namespace {

bool ExistsBesideProgram(const wchar_t* file_name) {
  const std::wstring path = kp::ProgramDirectory() + file_name;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

int KimRwzLibraryPresent() {
  return ExistsBesideProgram(L"librwz_sdk_s.so") || ExistsBesideProgram(L"librwz_sdk.so") ? 1 : 0;
}

void KimFreeRwzLibrary() {}

int32_t KimLoadRWZFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback, void*) {
  return KimFinishStreamCodec(stream && context ? kKbaUnsupported : kKbaBadArgument);
}

int KimDecompressRWZ(const wchar_t* rwz_path, const wchar_t* output_path) {
  KbaSetLastError(rwz_path && output_path ? kKbaUnsupported : kKbaBadArgument);
  return 0;
}
