// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/layer.h"

#include <cstring>
#include <vector>

#include "kba/orv_progress.h"
#include "kba/orv_transport.h"

#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/objects/kw_object.h"

namespace vexport {

// Stores a page layer and sends it to the transport as a begin record, its objects and an end
// mark. Load and Save share one order: object list, name, then the three switches. Save passes the
// name through the neutral-name lookup, which compares byte for byte and hands back the caller's
// own pointer when the save flag is off, the name is null or nothing matches. Export empties the
// layer of its ungrouped objects as it goes, so a layer to be saved must be saved first.
const char* NeutralLayerName(const char* name) {
  if ((GetSaveFlags() & kSaveNeutralNames) == 0 || name == nullptr) return name;
  for (const char* main : {"Hlavn\xED", "Z\xE1kladn\xED", "Main"}) {
    if (std::strcmp(name, main) == 0) return kMainLayerName;
  }
  return name;
}

HRESULT SendTransportMark(IOrvTransportCore* core, void* style_map, uint32_t type) {
  tagORVTRANSPORTHEADER_RT mark{36, type, 0, 0, 0, 0, static_cast<uint32_t>(-1)};
  return core->SendRecord(&mark, 0, style_map);
}

namespace {

constexpr uint32_t kLayerBegin = 36;
constexpr uint32_t kLayerEnd = 37;
constexpr uint32_t kProgressStep = 50;

// The begin record: the switches (1 visible, 2 locked, 4 printable) and the name.
HRESULT SendLayerBegin(IOrvTransportCore* core, void* style_map, const CKWLayer& layer) {
  const uint32_t length = static_cast<uint32_t>(layer.GetName().GetLength());
  // 53 is the 36-byte header, 4 for the switches, 8 for the name's offset, 4 for the -1 and 1 for
  // the terminator, which the zero fill supplies. A four-letter name gives 57 bytes, with the text
  // at 52 to 55.
  std::vector<uint8_t> record(length + 53, 0);
  auto* header = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data());
  *header = {length + 53, kLayerBegin, 0, 0, 0, 0, static_cast<uint32_t>(-1)};
  // A visible, unlocked, printable layer gives 1 | 4 = 5.
  const uint32_t switches = (layer.visible != 0 ? 1 : 0) | (layer.locked != 0 ? 2 : 0) | (layer.printable != 0 ? 4 : 0);
  // Counted from the end of the header: 36 + 16 = 52, where the text is copied.
  const uint64_t name_at = 16;
  const int32_t none = -1;
  std::memcpy(&record[36], &switches, 4);
  std::memcpy(&record[40], &name_at, 8);
  std::memcpy(&record[48], &none, 4);
  std::memcpy(&record[52], static_cast<const char*>(layer.GetName()), length);
  return core->SendRecord(header, 0, style_map);
}

}  // namespace

CKWLayer::CKWLayer() : objects_(srvCreate(0)) {}

CKWLayer::~CKWLayer() { objRelease(objects_); }

int32_t CKWLayer::Load(CStream* stream, LoadContext* context) {
  CObjBase::Load(stream, context);
  // The result is held back while the name and switches are still read, so a failing list does not
  // skip the rest of the body.
  const int32_t result = StreamLoadObjectList(stream, objects_, Parent());
  stream->ReadString(name_);
  stream->ReadInt(visible).ReadInt(locked).ReadInt(printable);
  return result;
}

int32_t CKWLayer::ExportToTransport(IOrvTransportCore* core, void* style_map, const POINT* origin,
                                    IOrvProgress* progress, uint32_t* counter, uint32_t total) {
  SendLayerBegin(core, style_map, *this);
  int32_t failure = 0;
  // The write lock spans the whole walk because nodes are deleted during it; a failure leaves by
  // break, so the unlock and the end mark still follow.
  srvLockForWrite(objects_);
  for (CNode* node = srvGetFirst(objects_); node != nullptr;) {
    // Fetched before the node can be deleted below.
    CNode* next = nodeGetNext(node);
    auto* object = dynamic_cast<CKWObject*>(nodeGetObject(node));
    const int32_t result = object != nullptr ? object->Export(core, style_map, origin) : 0;
    if (result < 0) {
      failure = result;
      break;
    }
    if (object != nullptr && !object->IsGrouped()) srvDeleteNode(node);
    // The count grows first, whether or not there is a progress to tell, and nodes that are no
    // CKWObject count too. It carries on from the caller's value: 100 of 400 reports 0.25.
    if (++*counter % kProgressStep == 0 && progress != nullptr && total != 0) {
      const float done = static_cast<float>(*counter) / static_cast<float>(total);
      progress->Step(&done, nullptr, nullptr);
    }
    node = next;
  }
  srvUnlock(objects_);
  const HRESULT ended = SendTransportMark(core, style_map, kLayerEnd);
  return failure < 0 ? failure : ended;
}

int32_t CKWLayer::Save(CStream* stream, SaveContext* context) {
  const int32_t result = StreamSaveObjectList(stream, objects_, selected_only_ != 0 ? kNodeSelected : 0, 0, context->value);
  stream->WriteString(CKString(NeutralLayerName(name_)));
  stream->WriteInt(visible).WriteInt(locked).WriteInt(printable);
  // An object that could not be written leaves the layer incomplete: that is no success.
  return IsError(result) ? result : 0;
}

}  // namespace vexport
