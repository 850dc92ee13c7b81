// SPDX-License-Identifier: GPL-3.0-or-later
// `CTransportCore`, the part of a page document that sends transport records to a receiver over
// channels. A channel binds one receiver to one transfer and, when it has an id map, rewrites
// the style ids of every record from the sender's numbering to the receiver's, sending a style
// the receiver has not seen yet before the record that names it. The core answers for the
// document's identity; it holds the document's own receiver, its export side.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "kba/orv_transport.h"
#include "kba/orv_unknown.h"
#include "kba/vector/transport/export_side.h"

class CDocUnknown;
struct ExportContext;
struct ImportContext;
struct IOrvSelection;
struct TransportChannel;
struct tagORVIESOURCE;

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
  // Imports (plugin_import.cpp).
  HRESULT OpenImportFile(int32_t value, const wchar_t* path, IUnknown* progress, void** import, uint32_t flags) override;
  HRESULT OpenImportData(int32_t value, IDataObject* data, IUnknown* progress, void** import, uint32_t flags) override;
  HRESULT PlaceImport(void* import, IUnknown* side, const uint32_t* option_ids, const intptr_t* option_values,
                      uint32_t count) override;
  HRESULT CloseImport(void* import) override;
  HRESULT ImportFilePlaced(int32_t value, const wchar_t* path, IUnknown* progress, void* channel, const RECT* insertion,
                           const tagORVIMPORTPLACEMENT* placement) override;
  HRESULT InsertFile(IOrvView* view, const wchar_t* path, const POINT* point, int32_t layer_creation) override;
  // Exports through plug-ins (plugin_export.cpp) and the clipboard (clipboard_transfer.cpp).
  HRESULT OpenExportFile(REFCLSID plugin, int32_t value, const wchar_t* path, IUnknown* progress, void** export_context,
                         uint32_t pages, const SIZE* page_sizes, int32_t unmapped) override;
  HRESULT OpenExportData(REFCLSID plugin, int32_t value, IDataObject* data, IUnknown* progress, void** export_context,
                         uint32_t pages, const SIZE* page_sizes, int32_t unmapped) override;
  HRESULT CloseExport(void* export_context, intptr_t value) override;
  HRESULT CloseExportAgain(void* export_context, intptr_t value) override;
  HRESULT CopyToClipboard(const void* options, intptr_t reserved) override;
  HRESULT CreateDataObject(IDataObject** data, const void* options, intptr_t reserved) override;
  HRESULT CanPaste(IDataObject* data, intptr_t reserved) override;
  HRESULT PasteData(int32_t page, int32_t layer, IDataObject* data, uint32_t flags, const void* options) override;
  HRESULT DropData(IOrvView* view, IDataObject* data, const POINT* point, uint32_t flags, const void* options) override;
  HRESULT ExportFile(const wchar_t* path, int32_t page, int32_t selection_only, int32_t value,
                     const uint32_t* option_ids, const intptr_t* option_values, uint32_t count) override;
  HRESULT SaveDocument(const wchar_t* path, int32_t clear_modified, const uint32_t* option_ids,
                       const intptr_t* option_values, uint32_t count) override;

  COrvExportSide& ExportSide() { return export_side_; }
  // A file read whole into the document, as a document opened from it: every page with its
  // layers and guide lines, the page setup and the palettes, nothing placed or selected. The
  // plug-in is the class given, or the first file importer that takes the path; the options go
  // to it as PlaceImport's do. A source that reports itself a package is closed unread: E_FAIL.
  HRESULT ReadDocumentFile(const GUID* plugin, const wchar_t* path, const uint32_t* option_ids,
                           const intptr_t* option_values, uint32_t count);

 private:
  // The document's style manager with a reference, or null.
  IOrvStyleManager* DocumentStyles();
  // The receiver's id for one style id of the sender, fetching the style when it is missing.
  HRESULT MapStyle(TransportChannel& channel, uint32_t id, uint32_t* mapped);
  HRESULT FetchStyle(TransportChannel& channel, uint32_t id);
  HRESULT Deliver(TransportChannel& channel, tagORVTRANSPORTHEADER_RT* record, uint32_t flags);
  // An import's plug-in made by class and begun on the endpoint, which it takes over.
  HRESULT OpenImport(REFCLSID plugin, tagORVIESOURCE& endpoint, int32_t value, IUnknown* progress, uint32_t flags,
                     ImportContext** out);
  // The import into a new channel to `side` (null: the document), then placed.
  HRESULT RunImportIntoChannel(ImportContext& import, IUnknown* side, const uint32_t* option_ids,
                               const intptr_t* option_values, uint32_t count);
  // The plug-in's run into an open channel and the placement of what arrived.
  HRESULT RunAndPlace(ImportContext& import, void* channel, const uint32_t* option_ids, const intptr_t* option_values,
                      uint32_t count);
  void PlaceArrived(const ImportContext& import, IOrvSelection* selection);
  // An export's plug-in made by class and begun on the target, which it takes over, with the
  // channel to its side.
  HRESULT OpenExport(REFCLSID plugin, int32_t value, tagORVIESOURCE& target, IUnknown* progress, uint32_t pages,
                     const SIZE* page_sizes, int32_t unmapped, ExportContext** out);
  // Closes the channel; the plug-in finishes when the records were `sent` whole, else aborts.
  HRESULT CloseExportAfter(ExportContext* context, intptr_t value, HRESULT sent);
  void* ExportChannel(ExportContext* context);
  // The document (whole) or the selection's page written to the path through its plug-in.
  HRESULT RunExport(const wchar_t* path, int32_t value, std::vector<SIZE>& pages, bool whole, const uint32_t* option_ids,
                    const intptr_t* option_values, uint32_t count);

  // A paste's import centred on the document's page, into the page and layer (-1: the current).
  void PrepareCentredImport(void* import, int32_t page, int32_t layer, bool layer_creation);
  // An import aimed through a view: the page it shows, the point in its pixels as the collapsed
  // insertion rectangle, the area it shows as the target, a default extent of a twentieth of
  // the target's height. Without a view (or a view of another document) the point is taken in
  // document units and the target stays as it is.
  void AimAtView(void* import, IOrvView* view, const POINT* point);
  // A paste's or a drop's data imported as one undo step: opened, prepared, placed.
  HRESULT ImportData(IDataObject* data, uint32_t flags, const void* options,
                     const std::function<void(void* import, bool layers)>& prepare);
  // A drop's import: centred as a paste's, into the current layer, aimed through the view;
  // without a point, inserted at the corner of what the view shows.
  void PrepareDroppedImport(void* import, IOrvView* view, const POINT* point, bool layer_creation);
  // The selection's page and, when asked, the bounds of its selected objects.
  HRESULT SelectionPage(int32_t* page, RECT* bounds);
  // The formats of the export plug-ins that write data objects, each from the page walk.
  HRESULT PutNativeFormats(IDataObject* data);
  // The selection rendered as a device-independent bitmap; S_FALSE when the user declines a
  // large one.
  HRESULT PutBitmap(IDataObject* data, uint32_t resolution);

  CDocUnknown* const aggregate_;
  COrvExportSide export_side_;
};

// The sides of the clipboard's bitmap of a selection at a resolution (dots per inch), computed
// in 64 bits and scaled down, in proportion, to at most 65535 pixels.
SIZE KvdClipboardBitmapSides(const RECT& bounds, uint32_t resolution);
