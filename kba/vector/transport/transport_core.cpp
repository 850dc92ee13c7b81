// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/transport/transport_core.h"

#include <new>
#include <unordered_map>

#include "kba/data_pack.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/styles/style_create.h"
#include "kba/vector/transport/packed_style.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/com/hresult.h"

// One transfer to one receiver.
struct TransportChannel {
  // Null except while a delivery runs; GetChannelRecord reads it.
  tagORVTRANSPORTHEADER_RT* current = nullptr;
  IOrvTransportSide* receiver = nullptr;
  // Where missing styles are fetched from. It may be null, since OpenChannel accepts that; the
  // channel holds its own reference.
  IOrvStyleManager* source = nullptr;
  // Sender id to receiver id; a later pair for the same sender id replaces the earlier one, as
  // the newest pair is the one every later lookup must find.
  std::unordered_map<uint32_t, uint32_t>* map = nullptr;
  // Set by the receiver in Begin and handed back to it with every later call on this channel.
  void* context = nullptr;
  // The next number for a renumbered record; it only advances while the channel has a map, because
  // Deliver returns early without one.
  uint32_t next_id = 0;
  bool fetch = false;
  bool renumber = false;

  // Both references were taken in OpenChannel, so deleting a half-built channel on an error path
  // also gives them back.
  ~TransportChannel() {
    delete map;
    if (receiver) receiver->Release();
    if (source) source->Release();
  }
};

namespace {

// Channel options the core keeps for itself.
constexpr uint32_t kOptionDropIdMap = 50;
constexpr uint32_t kCoreOptionLast = 60;

TransportChannel* ChannelOf(void* channel) { return static_cast<TransportChannel*>(channel); }

// Keeps the channel's current record for the span of one delivery and puts back the one of the
// delivery that this one is nested in (a style sent ahead of the record that names it).
class CurrentRecord {
 public:
  CurrentRecord(TransportChannel& channel, tagORVTRANSPORTHEADER_RT* record)
      : channel_(channel), outer_(channel.current) {
    channel.current = record;
  }
  // While a rectangle's missing pen travels, the current record is the pen; when that inner
  // delivery returns, by success or failure, the rectangle is current again.
  ~CurrentRecord() { channel_.current = outer_; }
  CurrentRecord(const CurrentRecord&) = delete;
  CurrentRecord& operator=(const CurrentRecord&) = delete;

 private:
  TransportChannel& channel_;
  tagORVTRANSPORTHEADER_RT* const outer_;
};

// Carries the core and the channel through the single user pointer of the style enumeration, whose
// callback captures nothing.
struct MapWalk {
  CTransportCore* core;
  TransportChannel* channel;
};

}  // namespace

CTransportCore::CTransportCore(CDocUnknown* aggregate)
    : COrvUnknownNested<IOrvTransportCore>(aggregate), aggregate_(aggregate), export_side_(aggregate) {}

IOrvStyleManager* CTransportCore::DocumentStyles() {
  IOrvStyleManager* manager = nullptr;
  aggregate_->Document().GetStyleManager(&manager);
  return manager;
}

HRESULT CTransportCore::OpenChannel(IUnknown* receiver, IOrvStyleManager* source, void** channel, int32_t id_map,
                                    int32_t fetch, int32_t renumber, int32_t premap) {
  // Cleared before any check, so that a caller sees null after every failure.
  if (channel) *channel = nullptr;
  if (!receiver || !channel) return E_INVALIDARG;
  void* side = nullptr;
  if (FAILED(receiver->QueryInterface(IID_IOrvTransportSide, &side)) || !side) return E_INVALIDARG;
  auto* made = new (std::nothrow) TransportChannel;
  if (!made) {
    static_cast<IOrvTransportSide*>(side)->Release();
    return E_OUTOFMEMORY;
  }
  made->receiver = static_cast<IOrvTransportSide*>(side);
  if (source) source->AddRef();
  made->source = source;
  made->fetch = fetch != 0;
  made->renumber = renumber != 0;
  if (id_map) {
    made->map = new (std::nothrow) std::unordered_map<uint32_t, uint32_t>;
    if (!made->map) {
      delete made;
      return E_OUTOFMEMORY;
    }
    if (premap) {
      try {
        // Built-in styles map to themselves and are therefore never fetched. Numbering then starts
        // just past them: with 25 built-in styles, ids 0 to 24 are taken and the first renumbered
        // record gets 25.
        for (uint32_t id = 0; id < kDefaultStyleCount; ++id) made->map->emplace(id, id);
      } catch (const std::bad_alloc&) {
        delete made;
        return E_OUTOFMEMORY;
      }
      made->next_id = kDefaultStyleCount;
    }
  }
  // The receiver gets the channel itself as the value, before the caller has it. If Begin fails,
  // the channel is deleted without a call to End.
  const HRESULT begun = made->receiver->Begin(&made->context, reinterpret_cast<intptr_t>(made));
  if (FAILED(begun)) {
    delete made;
    return begun;
  }
  *channel = made;
  return S_OK;
}

HRESULT CTransportCore::OpenDocumentChannel(void** channel) {
  IOrvStyleManager* styles = DocumentStyles();
  // No map: the document's own export side gets the style ids exactly as the record names them.
  // OpenChannel takes its own reference to the manager, so the local one is released either way.
  const HRESULT opened = OpenChannel(&export_side_, styles, channel, 0, 0, 0, 0);
  if (styles) styles->Release();
  return opened;
}

HRESULT CTransportCore::OpenMappedChannel(IUnknown* receiver, void** channel) {
  IOrvStyleManager* styles = DocumentStyles();
  const HRESULT opened = OpenChannel(receiver, styles, channel, 1, 1, 1, 1);
  if (styles) styles->Release();
  return opened;
}

HRESULT CTransportCore::OpenMappedDocumentChannel(void** channel) { return OpenMappedChannel(&export_side_, channel); }

HRESULT CTransportCore::CloseChannel(void* channel, intptr_t value) {
  TransportChannel* open = ChannelOf(channel);
  if (!open) return E_INVALIDARG;
  // End must run before the delete, which releases the receiver. Its result does not reach the
  // caller.
  open->receiver->End(open->context, value);
  delete open;
  return S_OK;
}

HRESULT CTransportCore::SetChannelOption(void* channel, uint32_t option, intptr_t value) {
  TransportChannel* open = ChannelOf(channel);
  if (!open || !open->receiver) return E_INVALIDARG;
  if (option == kOptionDropIdMap) {
    if (!open->map) return S_FALSE;
    // From here on Deliver passes records straight through, with the sender's style ids and no
    // fetching. A second drop answers S_FALSE.
    delete open->map;
    open->map = nullptr;
    return S_OK;
  }
  if (option > kOptionDropIdMap && option <= kCoreOptionLast) return E_INVALIDARG;
  return open->receiver->SetOption(open->context, option, value);
}

HRESULT CTransportCore::GetChannelRecord(void* channel, tagORVTRANSPORTHEADER_RT** record) {
  if (!channel || !record) return E_INVALIDARG;
  *record = ChannelOf(channel)->current;
  return *record ? S_OK : S_FALSE;
}

HRESULT CTransportCore::FetchStyle(TransportChannel& channel, uint32_t id) {
  // Goes back through SendRecord, so the style is delivered like any other record, nested in the
  // one that names it, and Deliver enters its new id in the map.
  return KvdWithStyleRecord(channel.source, id, [&](tagORVTRANSPORTHEADER_RT* record) {
    return SendRecord(record, 0, &channel);
  });
}

HRESULT CTransportCore::MapStyle(TransportChannel& channel, uint32_t id, uint32_t* mapped) {
  if (id == kNoStyle) {
    *mapped = kNoStyle;
    return S_OK;
  }
  auto found = channel.map->find(id);
  if (found == channel.map->end()) {
    // The error ends the whole delivery: the record that names the unknown style does not reach
    // the receiver.
    if (!channel.fetch) return E_FAIL;
    const HRESULT fetched = FetchStyle(channel, id);
    if (FAILED(fetched)) return fetched;
    // The map may have been dropped by a receiver's option while the style travelled.
    if (!channel.map) return E_FAIL;
    // The nested delivery adds the pair, so the earlier result is stale. The pair is still absent
    // if the receiver left the style without an id.
    found = channel.map->find(id);
    if (found == channel.map->end()) return E_FAIL;
  }
  *mapped = found->second;
  return S_OK;
}

HRESULT CTransportCore::Deliver(TransportChannel& channel, tagORVTRANSPORTHEADER_RT* record, uint32_t flags) {
  if (!channel.map) return channel.receiver->Receive(record, flags, channel.context);
  MapWalk walk{this, &channel};
  // Rewrites the style ids inside the caller's record, sending missing styles on the way. A record
  // naming pen 25 and fill 26 leaves with 1000 and 1001 if the receiver gave them those ids.
  const long mapped = KvdDataPackEnumStyles(
      record,
      [](uint32_t id, uint32_t* new_id, void* user) -> long {
        auto* state = static_cast<MapWalk*>(user);
        return state->core->MapStyle(*state->channel, id, new_id);
      },
      &walk);
  if (mapped < 0) return static_cast<HRESULT>(mapped);
  const bool had_id = record->id != kNoRecordId;
  uint32_t remembered = record->id;
  // Taken after the style walk, so fetched styles get the lower numbers: with 25 and 26 used by a
  // pen and a fill, a record with id 4242 goes out as 27.
  if (channel.renumber && had_id) record->id = channel.next_id++;
  const HRESULT received = channel.receiver->Receive(record, flags, channel.context);
  if (FAILED(received)) {
    // The caller's record keeps its own id whatever the receiver did with it.
    record->id = had_id ? remembered : kNoRecordId;
    return received;
  }
  bool remembers = had_id;
  // A record sent without an id was given one by the receiver. It gets a number on the sender's
  // side, under which later records can name it.
  if (channel.renumber && !had_id && record->id != kNoRecordId) {
    remembered = channel.next_id++;
    remembers = true;
  }
  // The map is tested again because the receiver may have dropped it during Receive. At this point
  // the record's id is the receiver's, the value later lookups must yield.
  if (channel.map && remembers && record->id != kNoRecordId) {
    try {
      (*channel.map)[remembered] = record->id;
    } catch (const std::bad_alloc&) {
      record->id = remembered;
      return E_OUTOFMEMORY;
    }
  }
  // The receiver's id now lives in the map, so the caller gets its own id back, 4242 in the
  // example above, or the number just assigned.
  if (remembers) record->id = remembered;
  return S_OK;
}

HRESULT CTransportCore::SendRecord(tagORVTRANSPORTHEADER_RT* record, uint32_t flags, void* channel) {
  if (!record || !channel) return E_INVALIDARG;
  TransportChannel& open = *ChannelOf(channel);
  // Lives until Deliver has returned, so the receiver can ask for the current record throughout
  // the delivery.
  const CurrentRecord current(open, record);
  return Deliver(open, record, flags);
}
