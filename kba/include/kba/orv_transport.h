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
#include "platform/win/types.h"

struct IDataObject;
struct IOrvView;

// Where an import placed into an open channel goes: its layer and page, whether layer records
// make layers, two words of the caller's, whether the insertion rectangle was given, the target
// rectangle and the default extent handed to the plug-in.
struct tagORVIMPORTPLACEMENT {
  int32_t layer;
  int32_t page;
  uint32_t layer_creation;
  uint32_t reserved[2];
  uint32_t rectangle_given;
  RECT target;
  SIZE default_extent;
};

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
  // Imports: a plug-in opened on a file or a data object gives an import, which is either placed
  // (its records sent into the document or `side`, then placed) or closed unplaced.
  virtual HRESULT OpenImportFile(int32_t value, const wchar_t* path, IUnknown* progress, void** import,
                                 uint32_t flags) = 0;
  virtual HRESULT OpenImportData(int32_t value, IDataObject* data, IUnknown* progress, void** import,
                                 uint32_t flags) = 0;
  virtual HRESULT PlaceImport(void* import, IUnknown* side, const uint32_t* option_ids, const intptr_t* option_values,
                              uint32_t count) = 0;
  virtual HRESULT CloseImport(void* import) = 0;
  // Exports through plug-ins and the clipboard.
  virtual HRESULT OpenExportFile(REFCLSID plugin, int32_t value, const wchar_t* path, IUnknown* progress,
                                 void** export_context, uint32_t pages, const SIZE* page_sizes, int32_t unmapped) = 0;
  virtual HRESULT OpenExportData(REFCLSID plugin, int32_t value, IDataObject* data, IUnknown* progress,
                                 void** export_context, uint32_t pages, const SIZE* page_sizes, int32_t unmapped) = 0;
  virtual HRESULT CloseExport(void* export_context, intptr_t value) = 0;
  virtual HRESULT CloseExportAgain(void* export_context, intptr_t value) = 0;
  virtual HRESULT CopyToClipboard(const void* options, intptr_t reserved) = 0;
  virtual HRESULT CreateDataObject(IDataObject** data, const void* options, intptr_t reserved) = 0;
  virtual HRESULT CanPaste(IDataObject* data, intptr_t reserved) = 0;
  virtual HRESULT PasteData(int32_t page, int32_t layer, IDataObject* data, uint32_t flags, const void* options) = 0;
  virtual HRESULT DropData(IOrvView* view, IDataObject* data, const POINT* point, uint32_t flags,
                           const void* options) = 0;
  // A file imported into an open channel with the caller's placement.
  virtual HRESULT ImportFilePlaced(int32_t value, const wchar_t* path, IUnknown* progress, void* channel,
                                   const RECT* insertion, const tagORVIMPORTPLACEMENT* placement) = 0;
  virtual HRESULT ExportFile(const wchar_t* path, int32_t page, int32_t selection_only, int32_t value,
                             const uint32_t* option_ids, const intptr_t* option_values, uint32_t count) = 0;
  // A file's content inserted at a point of a view (or the page), as one undo step.
  virtual HRESULT InsertFile(IOrvView* view, const wchar_t* path, const POINT* point, int32_t layer_creation) = 0;
  virtual HRESULT SaveDocument(const wchar_t* path, int32_t clear_modified, const uint32_t* option_ids,
                               const intptr_t* option_values, uint32_t count) = 0;
};

// A receiver of records. A channel calls Begin once, then Receive and SetOption any number of
// times, then End.
struct IOrvTransportSide : IUnknown {
  virtual HRESULT Receive(tagORVTRANSPORTHEADER_RT* record, uint32_t flags, void* context) = 0;
  virtual HRESULT Begin(void** context, intptr_t value) = 0;
  virtual HRESULT End(void* context, intptr_t value) = 0;
  virtual HRESULT SetOption(void* context, uint32_t option, intptr_t value) = 0;
};
