// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/stream_record.h"

#include "kba/runtime/last_error.h"
#include "platform/win/buffer_copy.h"

std::unique_ptr<wchar_t[]> KimNewStreamName(const wchar_t* path) {
  auto name = std::make_unique<wchar_t[]>(kKimStreamNameLength);
  if (path) kp::CopyTerminated(path, name.get(), kKimStreamNameLength);
  return name;
}

void KimCallSyncHook(int no_sync, void (*hook)()) {
  if (!no_sync) hook();
}

int KimStreamFailure(KbaError code) {
  KbaSetLastError(code);
  return 0;
}
