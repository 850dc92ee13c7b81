// SPDX-License-Identifier: GPL-3.0-or-later
// The page document as one aggregate: `CDocUnknown` owns the document data and holds the
// document object `COrvDocument`, whose interface builds and changes the document, and the
// parts that share its identity. The document reports every change as tool events, and brackets
// every change of its lists with the view commands 8 and 9 (only the outermost pair goes out).
#pragma once

#include <atomic>
#include <cstdint>

#include "kba/orv_document.h"
#include "kba/orv_undo.h"
#include "kba/orv_unknown.h"
#include "kba/styles.h"
#include "kba/vector/document/tool_host.h"
#include "kba/vector/document/view_server.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/transport/transport_core.h"

class CKWDoc;
class CDocUnknown;

// Where a document's reports go: its tool events in order and its outermost view commands.
// Every tool event goes to the document's tool host first; a test may attach its own receiver.
struct IKvdDocumentObserver {
  virtual void ToolEvent(IUnknown* document, uint32_t code, const void* payload) = 0;
  virtual void ViewCommand(IUnknown* document, uint32_t command) = 0;

 protected:
  ~IKvdDocumentObserver() = default;
};
// Attaches a receiver to a document (null detaches it); E_INVALIDARG for what is no document.
HRESULT KvdSetDocumentObserver(IUnknown* document, IKvdDocumentObserver* observer);
// The aggregate of one of the engine's documents, no reference added; null for anything else.
CDocUnknown* KvdDocumentAggregate(IUnknown* document);
// The document data of a document's interface, no reference added; null without one.
CKWDoc* KvdGetKWDocFromIUnknownNR(IUnknown* document);
// Gives a document its standard palette when it has none.
HRESULT KvdCreateStandardPalette(IUnknown* document);

class COrvDocument final : public COrvUnknownNested<IOrvDocument> {
 public:
  explicit COrvDocument(CDocUnknown* aggregate);
  ~COrvDocument();

  // Makes the sub-objects, in the document's order.
  HRESULT MakeParts();
  // Lets the sub-objects go, from the undo manager back to the guide lines.
  void ReleaseParts();

  tagORVPAGESETUP& PageSetup() { return setup_; }
  CKWDoc* Data();
  CDocUnknown* Aggregate() const { return aggregate_; }
  // Sends a tool event to the document's tool host: the host's answer.
  HRESULT SendEvent(uint32_t code, const void* payload = nullptr);
  void SendLayerEvent(uint32_t code, int32_t layer);
  void SendTwoEvent(uint32_t code, int32_t first, int32_t second);
  void SendPageEvent(uint32_t code, int32_t page);
  // A view command pair through the view server; only the outermost reaches the views.
  void BeginViewChange();
  void EndViewChange();

  HRESULT Create(int32_t pages, int32_t base_layer, int32_t margin_guides, const GUID* unit,
                 const SIZE* page_size) override;
  HRESULT Activate() override;
  HRESULT Deactivate() override;
  HRESULT GetGuideLines(IOrvGuideLines** out) override;
  HRESULT GetVirtualLayers(IOrvVirtualLayers** out) override;
  HRESULT GetStyleManager(IOrvStyleManager** out) override;
  HRESULT GetUIManager(IOrvUIManager** out) override;
  HRESULT GetSelection(IOrvSelection** out) override;
  HRESULT GetZoomStorage(IOrvZoomStorage** out) override;
  HRESULT GetPages(IOrvPages** out) override;
  HRESULT GetUndoManager(IOrvUndoManager** out) override;
  HRESULT GetThreadId(DWORD* thread) override;
  HRESULT SetThread() override;
  int32_t GetPageCount() override;
  HRESULT AddPageAfter(int32_t index) override;
  HRESULT InsertPage(int32_t index, int32_t* new_index, const tagORVPAGE_RT* record) override;
  HRESULT LoadGuideLines(int32_t page, const tagORVGUIDELINES_RT* record) override;
  HRESULT DeletePage(int32_t index) override;
  HRESULT RestorePage(tagORVPAGEHOLD* hold) override;
  HRESULT DetachPage(int32_t index, tagORVPAGEHOLD** out) override;
  HRESULT FreeDetachedPage(tagORVPAGEHOLD* hold) override;
  HRESULT DrawPage(HDC, void*, const RECT*, int32_t, const RECT*, const RECT*, HRGN, const void*, int32_t, int32_t,
                   const tagCOLORDATALITE*, int32_t, void*) override;
  HRESULT PrintPages(HDC, const void*, void*, const char*, void*) override;
  HRESULT RenderPageToBitmap(void*, BITMAPINFOHEADER*, const RECT*, int32_t, const RECT*, const RECT*, HRGN,
                             const void*, int32_t, int32_t, const tagCOLORDATALITE*, int32_t, void*) override;
  HRESULT CreateMetafile(void*, int32_t, const RECT*, const RECT*, HRGN, const void*, int32_t, int32_t, int32_t,
                         void*) override;
  HRESULT CreateEnhMetafile(void*, int32_t, const RECT*, const RECT*, HRGN, const void*, int32_t, int32_t, int32_t,
                            void*) override;
  HRESULT SetDirtyCallback(KvdDirtyCallback callback, void* data) override;
  HRESULT SetDirty(int32_t dirty) override;
  HRESULT InsertObject(IUnknown*, int32_t, int32_t, tagOBJECTDATA*) override;
  HRESULT InsertObjectAt(IUnknown*, const tagOBJECTDATA*, int32_t, tagOBJECTDATA*) override;
  HRESULT InsertObjectInView(IUnknown*, IOrvView*, tagOBJECTDATA*) override;
  HRESULT MoveObject(tagOBJECTDATA*, const tagOBJECTDATA*, int32_t) override;
  HRESULT MoveObjectToLayer(tagOBJECTDATA*, uint32_t) override;
  HRESULT DeleteObjects(tagOBJECTDATA*, uint32_t) override;
  HRESULT RestoreObjects(tagORVDETACHEDOBJECTS*) override;
  HRESULT DetachObjects(const tagOBJECTDATA*, uint32_t, tagORVDETACHEDOBJECTS**) override;
  HRESULT FreeDetachedObjects(tagORVDETACHEDOBJECTS*) override;
  HRESULT GetOutermostGroup(const tagOBJECTDATA*, tagOBJECTDATA*) override;
  HRESULT DissolveSmallGroup(tagOBJECTDATA*, uint32_t*) override;
  HRESULT Ungroup(tagOBJECTDATA*) override;
  HRESULT SnapPoint(IOrvMapper*, int32_t, const POINT*, POINT*, POINT*, uint32_t) override;
  HRESULT SnapPointOnLine(IOrvMapper*, int32_t, const POINT*, POINT*, POINT*, uint32_t, const POINT*,
                          const POINT*) override;
  HRESULT GetUnit(IOrvUnit** out) override;
  HRESULT GetPageRect(RECT* rect) override;
  HRESULT FindObjectAtPoint(const POINT*, int32_t, int32_t, int32_t, tagOBJECTDATA*, int32_t*) override;
  HRESULT GetPageBounds(int32_t, uint32_t, RECT*, RECT*, RECT*) override;
  HRESULT GetObjectRects(const tagOBJECTDATA*, RECT*, RECT*, RECT*) override;
  HRESULT GetObjectInterface(const tagOBJECTDATA*, void**) override;
  HRESULT GetStatistics(tagORVSTATISTICS*) override;
  HRESULT RefreshTools() override;
  HRESULT OnToolEvent(uint32_t code, const void* payload) override;
  HRESULT CreateObjectEnum(int32_t, int32_t, IOrvObjectEnum**) override;

 private:
  // The object operations' parts (document_objects.cpp).
  void SendObjectsEvent(uint32_t code, const tagOBJECTDATA* objects, uint32_t count);
  HRESULT PlaceObject(IUnknown* object, CStdNode* page, CStdNode* layer, CStdNode* where, int after,
                      tagOBJECTDATA* out);
  HRESULT DeleteObject(const tagOBJECTDATA& object);
  uint32_t CountMembers(const tagOBJECTDATA& group);
  HRESULT MoveTo(tagOBJECTDATA* object, CStdNode* layer, CStdNode* where, int after);

  CDocUnknown* const aggregate_;
  CKWDoc* data_ = nullptr;
  tagORVPAGESETUP setup_;
  DWORD thread_;
  COrvSmartPtr<IOrvGuideLines> guide_lines_;
  COrvSmartPtr<IOrvVirtualLayers> virtual_layers_;
  COrvSmartPtr<IOrvUIManager> ui_manager_;
  COrvSmartPtr<IOrvSelection> selection_;
  COrvSmartPtr<IOrvStyleManager> style_manager_;
  COrvSmartPtr<IOrvZoomStorage> zoom_storage_;
  COrvSmartPtr<IOrvPages> pages_;
  COrvSmartPtr<IOrvUndoManager> undo_manager_;
};

// The identity of a document: one count for all its parts; the last release tears it down.
class CDocUnknown final : public IUnknown {
 public:
  CDocUnknown();
  CDocUnknown(const CDocUnknown&) = delete;
  CDocUnknown& operator=(const CDocUnknown&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;

  COrvDocument& Document() { return document_; }
  COrvViewServer& Views() { return view_server_; }
  CToolHost& Host() { return host_; }
  CTransportCore& Transport() { return transport_; }
  CKWDoc* Data() const { return data_; }
  // Takes over the one owning reference of the data.
  void TakeData(CKWDoc* data);
  // Whether its parts could all be made.
  bool IsWhole() const { return whole_; }
  void SetObserver(IKvdDocumentObserver* observer) { observer_ = observer; }
  HRESULT ReportToolEvent(uint32_t code, const void* payload);
  void ReportViewCommand(uint32_t command);

 private:
  ~CDocUnknown();

  std::atomic<ULONG> references_{0};
  CKWDoc* data_ = nullptr;
  COrvDocument document_;
  COrvViewServer view_server_;
  CToolHost host_;
  CTransportCore transport_;
  IKvdDocumentObserver* observer_ = nullptr;
  bool whole_ = false;
};

// The document class's constructor for the engine's table of classes (no reference), and its
// entry in the component engine.
IUnknown* KvdConstructDocument(int kind);
void KvdRegisterDocumentClasses(bool registered);
