// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the package plug-in as a bare packet stream: its import is begun on
// a stream holding them and run into a core that keeps what arrives, images behind packets
// loaded and released as they come, then ended. Nothing is read outside the bytes and nothing
// from them is handed on as an image handle.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kba/orv_stream.h"
#include "platform/win/global_memory.h"
#include "vexport/plugins/kvd40_plugin.h"
#include "vexport/plugins/tests/recording_core.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return 0;
  if (size) std::memcpy(GlobalLock(block), data, size);
  GlobalUnlock(block);
  IOrvStream* stream = nullptr;
  IOrvStream* second = nullptr;
  if (KvdOpenStreamOnHGlobal(&stream, block, &second) != S_OK) return 0;
  second->Release();
  tagORVIESOURCE source;
  source.kind = kEndpointStream;
  source.stream = stream;
  vexport::CIEKvd40Plugin plugin;
  plugin.AddRef();
  vexport::test::RecordingCore core;
  uint32_t state = 0;
  uint64_t job = 0;
  if (plugin.BeginImport(&core, nullptr, &source, 0, &state, &job) == S_OK) {
    plugin.RunImport(&core, nullptr, nullptr, nullptr, nullptr, state, job);
    plugin.EndImport(state, job);
  }
  stream->Release();
  return 0;
}
