// SPDX-License-Identifier: GPL-3.0-or-later
// The minizip functions that the package readers call (a vector document's zip package, a
// develop package's settings), forwarded to minizip, which loads with the first package opened
// instead of being linked: a process that never opens one never maps it. The forwarders are
// hidden, so they serve only this module.
//
// Without minizip no package opens (unzOpen answers null), and every call on a package answers
// UNZ_PARAMERROR, minizip's own answer for a package that is not open.
#include <unzip.h>

#include "platform/win/library_functions.h"

namespace {

#define KBA_MINIZIP_FUNCTIONS(X)                                                                                   \
  X(unzOpen)                                                                                                       \
  X(unzOpen64)                                                                                                     \
  X(unzClose)                                                                                                      \
  X(unzLocateFile) X(unzGetCurrentFileInfo) X(unzGetCurrentFileInfo64) X(unzOpenCurrentFile) X(unzReadCurrentFile) \
      X(unzCloseCurrentFile)

struct MinizipFunctions {
  KBA_MINIZIP_FUNCTIONS(KP_FUNCTION_SLOT)
};

KP_FUNCTION_TABLE(MinizipFunctions, Minizip, KBA_MINIZIP_FUNCTIONS, L"" KBA_MINIZIP_FILE)

#define KBA_MINIZIP_OPEN(name, ...) kp::CallOrZero<Minizip, &MinizipFunctions::name>(__VA_ARGS__)
#define KBA_MINIZIP_CALL(name, ...) (Minizip() ? Minizip()->name(__VA_ARGS__) : UNZ_PARAMERROR)

}  // namespace

unzFile unzOpen(const char* a) { return KBA_MINIZIP_OPEN(unzOpen, a); }
unzFile unzOpen64(const void* a) { return KBA_MINIZIP_OPEN(unzOpen64, a); }
int unzClose(unzFile a) { return KBA_MINIZIP_CALL(unzClose, a); }
int unzLocateFile(unzFile a, const char* b, int c) { return KBA_MINIZIP_CALL(unzLocateFile, a, b, c); }
int unzGetCurrentFileInfo(unzFile a, unz_file_info* b, char* c, uLong d, void* e, uLong f, char* g, uLong h) {
  return KBA_MINIZIP_CALL(unzGetCurrentFileInfo, a, b, c, d, e, f, g, h);
}
int unzGetCurrentFileInfo64(unzFile a, unz_file_info64* b, char* c, uLong d, void* e, uLong f, char* g, uLong h) {
  return KBA_MINIZIP_CALL(unzGetCurrentFileInfo64, a, b, c, d, e, f, g, h);
}
int unzOpenCurrentFile(unzFile a) { return KBA_MINIZIP_CALL(unzOpenCurrentFile, a); }
int unzReadCurrentFile(unzFile a, voidp b, unsigned c) { return KBA_MINIZIP_CALL(unzReadCurrentFile, a, b, c); }
int unzCloseCurrentFile(unzFile a) { return KBA_MINIZIP_CALL(unzCloseCurrentFile, a); }
