// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds a stream of arbitrary records into a page document over a mapped channel of another
// document, as an import plug-in sends them: each item is one byte of receive flags and one
// record, copied to a block of exactly its length (the record's size word is set to it, so
// that any read past the record is caught). Between items the byte can also set one of the
// receiving side's options. Whatever the stream, the documents must come apart cleanly.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "kba/components.h"
#include "kba/orv_document.h"
#include "kba/orv_transport.h"
#include "kba/runtime.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/transport/fuzz/input_engine.h"
#include "kba/vector/styles/style_records_layout.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/com/com.h"

namespace {

// At most this many items of one input are sent, so that each input stays quick.
constexpr size_t kItemsPerInput = 64;
// A flag byte with this bit sets a side option (its low bits) instead of sending a record.
constexpr uint8_t kOptionItem = 0x80;

IOrvDocument* MakeDocument() {
  void* made = nullptr;
  if (FAILED(KgiCreateInstance(CLSID_DocUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvDocument, &made))) return nullptr;
  auto* document = static_cast<IOrvDocument*>(made);
  if (FAILED(document->Create(2, 1, 1, nullptr, nullptr))) {
    document->Release();
    return nullptr;
  }
  return document;
}

void SendStream(IOrvTransportCore* core, void* channel, const uint8_t* data, size_t size) {
  size_t at = 0;
  for (size_t item = 0; item < kItemsPerInput && at < size; ++item) {
    const uint8_t flags = data[at++];
    if (flags & kOptionItem) {
      // The drop position's value is the address of two coordinates, which the sender owns.
      const uint32_t option = flags & 0x0F;
      POINT drop{(flags & 0x10) ? 500 : 50000, 500};
      core->SetChannelOption(channel, option, option == 8 ? reinterpret_cast<intptr_t>(&drop) : (flags & 0x10 ? 1 : 0));
      continue;
    }
    if (size - at < 4) return;
    const uint32_t claimed = RecordGet<uint32_t>(data, at);
    const size_t length = std::min<size_t>(std::max<uint32_t>(claimed, kTransportHeaderSize), size - at);
    if (length < kTransportHeaderSize) return;
    // A heap block of exactly the record's length (aligned as any allocation is).
    std::vector<uint8_t> block(data + at, data + at + length);
    at += length;
    auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(block.data());
    record->size = static_cast<uint32_t>(length);
    core->SendRecord(record, flags & 0x7, channel);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Engine engine;
  IOrvDocument* source = MakeDocument();
  IOrvDocument* target = MakeDocument();
  if (source && target) {
    void* found = nullptr;
    if (SUCCEEDED(source->QueryInterface(IID_IOrvTransportCore, &found)) && found) {
      auto* core = static_cast<IOrvTransportCore*>(found);
      void* channel = nullptr;
      if (core->OpenMappedChannel(target, &channel) == S_OK) {
        SendStream(core, channel, data, size);
        core->CloseChannel(channel, 0);
      }
      core->Release();
    }
  }
  if (source) source->Release();
  if (target) target->Release();
  return 0;
}
