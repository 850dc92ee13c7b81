// SPDX-License-Identifier: GPL-3.0-or-later
// The file-sync hooks: a host (the media layer) installs three callbacks that bracket every
// file read or write of the bitmap core, e.g. to pause its own folder watching.
#include "kba/kim_settings.h"

namespace {

struct FileSyncHandlers {
  KimFileSyncCallback read_start = nullptr;
  KimFileSyncCallback write_start = nullptr;
  KimFileSyncCallback access_end = nullptr;
};

FileSyncHandlers g_handlers;

void CallIfSet(KimFileSyncCallback callback) {
  if (callback) callback();
}

}  // namespace

void KimSetFileSyncHandlers(KimFileSyncCallback read_start, KimFileSyncCallback write_start,
                            KimFileSyncCallback access_end) {
  g_handlers = {read_start, write_start, access_end};
}

void KimFileSyncReadStart() { CallIfSet(g_handlers.read_start); }

void KimFileSyncWriteStart() { CallIfSet(g_handlers.write_start); }

void KimFileSyncAccessEnd() { CallIfSet(g_handlers.access_end); }
