// SPDX-License-Identifier: GPL-3.0-or-later
// `CTransportCore`, the part of a page document that sends transport records to a receiver over
// channels. A channel binds one receiver to one transfer and, when it has an id map, rewrites
// the style ids of every record from the sender's numbering to the receiver's, sending a style
// the receiver has not seen yet before the record that names it. The core answers for the
// document's identity; it holds the document's own receiver, its export side.
#pragma once

#include <cstdint>

#include "kba/orv_transport.h"
#include "kba/orv_unknown.h"
#include "kba/vector/transport/export_side.h"

class CDocUnknown;
struct TransportChannel;

class CTransportCore final : public COrvUnknownNested<IOrvTransportCore> {
 public:
  explicit CTransportCore(CDocUnknown* aggregate);

  HRESULT SendRecord(tagORVTRANSPORTHEADER_RT* record, uint32_t flags, void* channel) override;
  HRESULT OpenChannel(IUnknown* receiver, IOrvStyleManager* source, void** channel, int32_t id_map, int32_t fetch,
                      int32_t renumber, int32_t premap) override;
  HRESULT OpenDocumentChannel(void** channel) override;
  HRESULT OpenMappedChannel(IUnknown* receiver, void** channel) override;
  HRESULT OpenMappedDocumentChannel(void** channel) override;
  HRESULT CloseChannel(void* channel, intptr_t value) override;
  HRESULT SetChannelOption(void* channel, uint32_t option, intptr_t value) override;
  HRESULT GetChannelRecord(void* channel, tagORVTRANSPORTHEADER_RT** record) override;

  COrvExportSide& ExportSide() { return export_side_; }

 private:
  // The document's style manager with a reference, or null.
  IOrvStyleManager* DocumentStyles();
  // The receiver's id for one style id of the sender, fetching the style when it is missing.
  HRESULT MapStyle(TransportChannel& channel, uint32_t id, uint32_t* mapped);
  HRESULT FetchStyle(TransportChannel& channel, uint32_t id);
  HRESULT Deliver(TransportChannel& channel, tagORVTRANSPORTHEADER_RT* record, uint32_t flags);

  CDocUnknown* const aggregate_;
  COrvExportSide export_side_;
};
