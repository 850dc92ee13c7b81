// SPDX-License-Identifier: GPL-3.0-or-later
// How transport records reach a document or a receiver: the document's transport core, which
// sends a record over one of its channels, and a transport side, which receives records. For
// a style record the receiving end creates or maps the style and writes the id it uses into
// the record's id field before the call returns.
#pragma once

#include <cstdint>

#include "kba/styles.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"

DEFINE_GUID(IID_IOrvTransportCore, 0x0099CBF1, 0x343F, 0x11D3, 0x95, 0x38, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(IID_IOrvTransportSide, 0x0099CBF2, 0x343F, 0x11D3, 0x95, 0x38, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);

// The document's transport core. Sending is its first operation; its channels, imports,
// exports and clipboard operations follow it.
struct IOrvTransportCore : IUnknown {
  // Delivers one record over the channel with the flags (the sending mode).
  virtual HRESULT SendRecord(tagORVTRANSPORTHEADER_RT* record, uint32_t flags, void* channel) = 0;
  // A channel to a receiver, with the styles of `source` (may be null), and with an id map,
  // fetching of missing styles, renumbering and pre-mapped built-in styles as asked.
  virtual HRESULT OpenChannel(IUnknown* receiver, IOrvStyleManager* source, void** channel, int32_t id_map,
                              int32_t fetch, int32_t renumber, int32_t premap) = 0;
  virtual HRESULT OpenDocumentChannel(void** channel) = 0;
  virtual HRESULT OpenMappedChannel(IUnknown* receiver, void** channel) = 0;
  virtual HRESULT OpenMappedDocumentChannel(void** channel) = 0;
  virtual HRESULT CloseChannel(void* channel, intptr_t value) = 0;
  virtual HRESULT SetChannelOption(void* channel, uint32_t option, intptr_t value) = 0;
  // The record the channel is delivering; S_FALSE with null when there is none.
  virtual HRESULT GetChannelRecord(void* channel, tagORVTRANSPORTHEADER_RT** record) = 0;
};

// A receiver of records. A channel calls Begin once, then Receive and SetOption any number of
// times, then End.
struct IOrvTransportSide : IUnknown {
  virtual HRESULT Receive(tagORVTRANSPORTHEADER_RT* record, uint32_t flags, void* context) = 0;
  virtual HRESULT Begin(void** context, intptr_t value) = 0;
  virtual HRESULT End(void* context, intptr_t value) = 0;
  virtual HRESULT SetOption(void* context, uint32_t option, intptr_t value) = 0;
};
