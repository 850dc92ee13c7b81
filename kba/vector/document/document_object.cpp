// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/document/document_object.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "kba/components.h"
#include "kba/engine_services.h"
#include "kba/runtime.h"
#include "kba/runtime/builtin_objects.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/runtime/live_objects.h"
#include "kba/orv_selection.h"
#include "kba/tool_events.h"
#include "kba/tool_plugins.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/guide_lines.h"
#include "kba/vector/document/object_enum.h"
#include "kba/vector/document/page_setup.h"
#include "kba/vector/document/palette.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/document/undo_records.h"
#include "kba/vector/document/virtual_layers.h"
#include "kba/vector/document/zoom_storage.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/model/color.h"
#include "kba/vector/model/units.h"
#include "kba/vector/objects/object_undo.h"
#include "kba/vector/render/page_outputs.h"
#include "kba/vector/render/print_document.h"
#include "platform/gdi/bitmap.h"
#include "platform/com/com.h"
#include "platform/win/process.h"

namespace {

// Ties a document together: CDocUnknown is the counted aggregate that holds COrvDocument, the view
// server, the tool host, the transport and, once Create has run, the CKWDoc data. Its constructor
// calls MakeParts; page work has to wait for Create. When a page node leaves or returns, the views
// are told to hold off around the change, and tools and observer hear of it through
// ReportToolEvent. The drawing methods check their arguments, fill a PageOutput and leave the
// drawing to CKWDoc. Teardown runs from Release through the host's shutdown and ReleaseParts to
// the data.
constexpr char kBaseLayerName[] = "@#!BASE_LAYER";

// Hands out a held interface with a reference; a part the document does not hold answers
// E_NOINTERFACE and null.
template <typename Interface, typename Held>
HRESULT HandOut(const COrvSmartPtr<Held>& held, Interface** out) {
  if (!out) return E_INVALIDARG;
  *out = reinterpret_cast<Interface*>(held.get());
  if (!*out) return E_NOINTERFACE;
  held->AddRef();
  return S_OK;
}

// When the class cannot be created the holder stays empty, and HandOut later turns that into
// E_NOINTERFACE. Attach takes over the reference that came with the new object.
template <typename Interface>
void MakeByClass(const CLSID& id, const IID& iid, COrvSmartPtr<Interface>& holder) {
  void* made = nullptr;
  if (SUCCEEDED(KgiCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, iid, &made))) {
    holder.Attach(static_cast<Interface*>(made));
  }
}

}  // namespace

// The page hold of a detached page: the node, its index and the node it followed.
struct tagORVPAGEHOLD {
  // Off the page list, the node is kept alive by the hold until RestorePage attaches it again or
  // FreeDetachedPage releases it.
  CStdNode* page;
  int32_t index;
  // RestorePage attaches the page behind this node, so the node has to be in the page list at that
  // moment.
  CStdNode* after;
};

// ---- the document object ----

COrvDocument::COrvDocument(CDocUnknown* aggregate)
    : COrvUnknownNested<IOrvDocument>(aggregate), aggregate_(aggregate), setup_(KvdDefaultPageSetup()),
      thread_(GetCurrentThreadId()) {}

// The aggregate's destructor has already called ReleaseParts by the time this runs, so here it
// finds the holders empty.
COrvDocument::~COrvDocument() { ReleaseParts(); }

// The five own parts are made before one is stored, so a shortage of memory can delete them
// together; delete accepts the null ones. The parts made by class are optional and do not make
// this fail.
HRESULT COrvDocument::MakeParts() {
  auto* guides = new (std::nothrow) COrvGuideLines(this);
  auto* layers = new (std::nothrow) COrvVirtualLayers(this);
  auto* zooms = new (std::nothrow) COrvZoomStorage;
  auto* pages = new (std::nothrow) COrvPages(this);
  auto* undo = new (std::nothrow) CUndoManager(this);
  if (!guides || !layers || !zooms || !pages || !undo) {
    delete guides;
    delete layers;
    delete zooms;
    delete pages;
    delete undo;
    return E_OUTOFMEMORY;
  }
  guide_lines_ = COrvSmartPtr<IOrvGuideLines>(guides);
  virtual_layers_ = COrvSmartPtr<IOrvVirtualLayers>(layers);
  zoom_storage_ = COrvSmartPtr<IOrvZoomStorage>(zooms);
  pages_ = COrvSmartPtr<IOrvPages>(pages);
  undo_manager_ = COrvSmartPtr<IOrvUndoManager>(undo);
  // The parts made by class are held when their class answers (the component engine is started
  // and the class exists); a part the document does not hold answers E_NOINTERFACE.
  MakeByClass(CLSID_OrvStyleManager, IID_IOrvStyleManager, style_manager_);
  MakeByClass(CLSID_UIManager, IID_IOrvUIManager, ui_manager_);
  MakeByClass(CLSID_Selection, IID_IOrvSelection, selection_);
  // The UI manager gets plain pointers to the document and the host, which ReleaseParts takes
  // back.
  if (ui_manager_) ui_manager_->SetContext(static_cast<IOrvDocument*>(this), nullptr, &aggregate_->Host());
  return S_OK;
}

void COrvDocument::ReleaseParts() {
  // The selection lets its objects go while every list still holds them.
  selection_.Clear();
  undo_manager_.Clear();
  pages_.Clear();
  zoom_storage_.Clear();
  style_manager_.Clear();
  // Someone may still hold the UI manager through GetUIManager, so its pointers to this document
  // are cleared before the reference goes.
  if (ui_manager_) ui_manager_->SetContext(nullptr, nullptr, nullptr);
  ui_manager_.Clear();
  virtual_layers_.Clear();
  guide_lines_.Clear();
}

// Kept after the first non-null answer. A null is not kept, so a call made before Create does not
// hide the data from later calls.
CKWDoc* COrvDocument::Data() {
  if (!data_) data_ = aggregate_->Data();
  return data_;
}

HRESULT COrvDocument::SendEvent(uint32_t code, const void* payload) {
  return aggregate_->ReportToolEvent(code, payload);
}

// The payload lives on the stack and is gone when SendEvent returns, so a receiver that needs it
// later has to copy it. The same holds for the two senders below.
void COrvDocument::SendLayerEvent(uint32_t code, int32_t layer) {
  const tagORVEVENT_LAYER payload{sizeof payload, 0, layer};
  SendEvent(code, &payload);
}

void COrvDocument::SendTwoEvent(uint32_t code, int32_t first, int32_t second) {
  const tagORVEVENT_TWO payload{sizeof payload, 0, first, second};
  SendEvent(code, &payload);
}

void COrvDocument::SendPageEvent(uint32_t code, int32_t page) {
  const tagORVEVENT_PAGE payload{sizeof payload, 1, 0, page};
  SendEvent(code, &payload);
}

// Has to be paired with EndViewChange, or the views are left in the hands-off state.
void COrvDocument::BeginViewChange() { aggregate_->Views().CommandAll(nullptr, kViewHandsOff, nullptr); }

void COrvDocument::EndViewChange() { aggregate_->Views().CommandAll(nullptr, kViewRestore, nullptr); }

// Builds the data, hands it to the aggregate, then binds the selection, adds the base layer and
// sets unit and page size. The data has to be handed over first, because the selection and the
// layer interface reach it through this document.
HRESULT COrvDocument::Create(int32_t pages, int32_t base_layer, int32_t margin_guides, const GUID* unit,
                             const SIZE* page_size) {
  if (aggregate_->Data()) return E_UNEXPECTED;  // a document is made once
  // Nothing is recorded while the document is built.
  undo_manager_->DisableTracking();
  struct Resume {
    IOrvUndoManager* manager;
    // Runs at whichever return ends Create, so the early failures switch tracking on again too.
    ~Resume() { manager->EnableTracking(); }
  } resume{undo_manager_.get()};
  // A negative page count is treated as 0, which makes no pages at all, not even the master.
  auto* data = new (std::nothrow) CKWDoc(aggregate_, static_cast<unsigned long>(pages < 0 ? 0 : pages), margin_guides);
  if (!data || !data->IsValid()) {
    // CKWDoc's constructor cannot report failure, so a half-built object shows up in IsValid and
    // is released here.
    if (data) data->Release();
    return E_OUTOFMEMORY;
  }
  data->OInit();
  // The creating reference passes to the aggregate, which releases it in its destructor; nothing
  // here may release `data` after this.
  aggregate_->TakeData(data);
  // The selection works on the data from now on, and may show its progress.
  if (selection_) {
    const HRESULT bound = selection_->Init(static_cast<IOrvDocument*>(this));
    if (FAILED(bound)) return bound;
    selection_->Control(kSelectionLoud);
  }
  if (base_layer) {
    const uint32_t ids[] = {kLayerName, kLayerVisible, kLayerPrintable, kLayerLocked};
    // Paired with the ids by position: the name, passed as the address of its text, then visible
    // 1, printable 1 and locked 0.
    const int64_t values[] = {reinterpret_cast<intptr_t>(kBaseLayerName), 1, 1, 0};
    int32_t index = 0;
    HRESULT added = virtual_layers_->AddLayer(-1, &index, ids, values, 4);
    if (SUCCEEDED(added)) added = virtual_layers_->SetCurrentLayer(0);
    if (FAILED(added)) return added;
  }
  if (unit) setup_.unit = *unit;
  if (page_size) {
    const uint32_t id = kLayerPageSize;
    int64_t value = reinterpret_cast<intptr_t>(page_size);
    // Goes through the page-setup property with the address of the size as its value, the way
    // CKWDoc::SetOrigin passes a point.
    const HRESULT sized = virtual_layers_->Properties(1, kLayerPageSetup, &id, &value, 1);
    if (FAILED(sized)) return sized;
  }
  return S_OK;
}

// The engine's active-document slot tells the tools of the document leaving it and of this one;
// the keys typed meanwhile go to this document's tools.
HRESULT COrvDocument::Activate() {
  KvdSetActiveDocument(aggregate_);
  KvdSetKeyTrackingHost(&aggregate_->Host());
  return S_OK;
}

// Undoes Activate in reverse order, giving up the keys before the active-document slot.
HRESULT COrvDocument::Deactivate() {
  KvdReleaseKeyTracking(&aggregate_->Host());
  KvdDeactivateDocument(aggregate_);
  return S_OK;
}

HRESULT COrvDocument::GetGuideLines(IOrvGuideLines** out) { return HandOut(guide_lines_, out); }
HRESULT COrvDocument::GetVirtualLayers(IOrvVirtualLayers** out) { return HandOut(virtual_layers_, out); }
HRESULT COrvDocument::GetStyleManager(IOrvStyleManager** out) { return HandOut(style_manager_, out); }
HRESULT COrvDocument::GetUIManager(IOrvUIManager** out) { return HandOut(ui_manager_, out); }
HRESULT COrvDocument::GetSelection(IOrvSelection** out) { return HandOut(selection_, out); }
HRESULT COrvDocument::GetZoomStorage(IOrvZoomStorage** out) { return HandOut(zoom_storage_, out); }
HRESULT COrvDocument::GetPages(IOrvPages** out) { return HandOut(pages_, out); }
HRESULT COrvDocument::GetUndoManager(IOrvUndoManager** out) { return HandOut(undo_manager_, out); }

HRESULT COrvDocument::GetThreadId(DWORD* thread) {
  if (!thread) return E_INVALIDARG;
  *thread = thread_;
  return S_OK;
}

// Moves the document to the calling thread; until then the constructing thread is the recorded
// one.
HRESULT COrvDocument::SetThread() {
  thread_ = GetCurrentThreadId();
  return S_OK;
}

// The count leaves out the master page, and -1 stands for a document without data.
int32_t COrvDocument::GetPageCount() { return Data() ? Data()->GetPageCount() : -1; }

// Index 0 puts the page directly behind the master. An index without a page is an argument error,
// so null from AddPage can be reported as lack of memory.
HRESULT COrvDocument::AddPageAfter(int32_t index) {
  CKWDoc* data = Data();
  if (!data) return E_UNEXPECTED;
  CStdNode* after = data->GetPage(index);
  if (!after) return E_INVALIDARG;
  return data->AddPage(after, 1) ? S_OK : E_OUTOFMEMORY;
}

// The new page follows `index`: 2 makes page 3. With -1 it goes to the head of the list and is
// reported as 0, which makes it the page later calls treat as the master.
HRESULT COrvDocument::InsertPage(int32_t index, int32_t* new_index, const tagORVPAGE_RT* record) {
  CKWDoc* data = Data();
  if (!data) return E_UNEXPECTED;
  CStdNode* after = index < 0 ? nullptr : data->GetPage(index);
  if (index >= 0 && !after) return E_INVALIDARG;
  // Checked before the page is added, so a record that is too short leaves the document unchanged.
  if (record && record->header.size < sizeof *record) return E_INVALIDARG;
  CStdNode* page = data->AddPage(after, 1);
  if (!page) return E_OUTOFMEMORY;
  if (record) CKWDoc::PageOf(page)->zoom = {record->zoom_flags, record->zoom};
  if (new_index) *new_index = index + 1;
  return S_OK;
}

HRESULT COrvDocument::LoadGuideLines(int32_t page, const tagORVGUIDELINES_RT* record) {
  CKWDoc* data = Data();
  if (!data) return E_UNEXPECTED;
  CStdNode* node = data->GetPage(page);
  if (!node) return E_INVALIDARG;
  return data->LoadGuideLines(node, record);
}

HRESULT COrvDocument::DeletePage(int32_t index) {
  CKWDoc* data = Data();
  if (!data) return E_UNEXPECTED;
  if (!data->GetPage(index)) return E_INVALIDARG;
  // The master page stays, and so does the last ordinary page: a master with one page counts as 1
  // and is refused.
  if (index == 0 || data->GetPageCount() <= 1) return E_FAIL;
  // While the undo history records, its delete-page record takes the page out and keeps it;
  // otherwise the page goes at once.
  IUnknown* self = static_cast<IOrvDocument*>(this);
  const UndoStepScope step(self, kUndoNameDeletePage);
  const HRESULT recorded = KvdUndoRecord_AddDelPage(self, static_cast<unsigned long>(index), 0);
  // S_FALSE means that nothing was recorded and the page is still in place. Any other result, a
  // failure included, is the final answer, and the code below must not detach the page again.
  if (recorded != S_FALSE) return recorded;
  tagORVPAGEHOLD* hold = nullptr;
  const HRESULT detached = DetachPage(index, &hold);
  if (FAILED(detached)) return detached;
  return FreeDetachedPage(hold);
}

// On success the hold owns the page and must end in RestorePage or FreeDetachedPage. On failure
// `out` is null, or untouched when there is no data, and the list is unchanged.
HRESULT COrvDocument::DetachPage(int32_t index, tagORVPAGEHOLD** out) {
  CKWDoc* data = Data();
  if (!data) return E_UNEXPECTED;
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  CStdNode* page = data->GetPage(index);
  if (!page) return E_INVALIDARG;
  if (index == 0) return E_FAIL;
  // Made before the list is touched, so lack of memory changes nothing. The predecessor has to be
  // read now, while the node still has its place in the list.
  auto* hold = new (std::nothrow) tagORVPAGEHOLD{page, index, data->GetPrevPage(page)};
  if (!hold) return E_OUTOFMEMORY;
  // Sent while the page can still be found under its index; the matching event below follows when
  // it is gone and the lock is released.
  SendPageEvent(kEventPagePreDelete, index);
  BeginViewChange();
  CStdServer* list = data->GetPageServer();
  list->LockForWrite();
  list->Detach(page);
  // Unlocked before the views resume, so that their redrawing does not meet the write lock.
  list->Unlock();
  EndViewChange();
  data->SetDirty(1);
  SendPageEvent(kEventPagePostDelete, index);
  *out = hold;
  return S_OK;
}

// Consumes the hold on success: the node goes back to the list and the struct is deleted, so the
// caller's pointer is dead. After a failure the caller still owns it.
HRESULT COrvDocument::RestorePage(tagORVPAGEHOLD* hold) {
  CKWDoc* data = Data();
  if (!data) return E_UNEXPECTED;
  if (!hold) return E_INVALIDARG;
  CStdServer* list = data->GetPageServer();
  BeginViewChange();
  list->LockForWrite();
  list->Attach(hold->page, hold->after);
  list->Unlock();
  // The layers take the names, bits and values of a neighbouring page.
  CStdNode* neighbour = data->GetPrevPage(hold->page);
  if (!neighbour) neighbour = data->GetNextPage(hold->page);
  CKWPage* restored = CKWDoc::PageOf(hold->page);
  if (CKWPage* model = CKWDoc::PageOf(neighbour)) {
    // Layers are matched by index and the loop ends at the first missing one. A layer with no
    // counterpart on the neighbour keeps its own settings.
    for (int32_t i = 0; CKWLayer* layer = restored->Layer(i); ++i) {
      if (const CKWLayer* source = model->Layer(i)) {
        layer->name = source->name;
        layer->flags = source->flags;
        layer->value = source->value;
      }
    }
  }
  EndViewChange();
  data->SetDirty(1);
  // The number is asked for afresh, since pages may have been added or removed while this one was
  // out.
  SendPageEvent(kEventPageAdded, data->GetPageNum(hold->page));
  delete hold;
  return S_OK;
}

// Ends a hold whose page will not return: the release drops the reference that the list gave up in
// DetachPage.
HRESULT COrvDocument::FreeDetachedPage(tagORVPAGEHOLD* hold) {
  if (!hold) return E_INVALIDARG;
  hold->page->Release();
  delete hold;
  return S_OK;
}

// The rendering entry points hand the page to the page renderer with the caller's 16-byte
// device description as the device record's words 1 to 4, the drawing flags as the decoration
// and the object flags as the page options. Progress reports wait for the progress object.
namespace {

// The paper colour is kept as a pointer, so the caller's CColor has to outlive the drawing. The
// device record's first and last words keep the values PageOutput starts with.
PageOutput RenderOutputOf(const void* options, int32_t drawing_flags, int32_t object_flags, const CColor* paper) {
  PageOutput output;
  std::memcpy(output.device.data() + 1, options, 16);
  output.decoration = static_cast<uint32_t>(drawing_flags);
  output.options = static_cast<uint32_t>(object_flags);
  output.paper = paper;
  return output;
}

// The pixels of a caller's bitmap in a DIB section of the same format while the page is drawn.
class CallerBitmap {
 public:
  // Accepts three layouts: pixels and header apart, a header with its pixels right behind it, or,
  // with a null `header`, `bits` pointing to such a packed block.
  CallerBitmap(void* bits, BITMAPINFOHEADER* header) {
    header_ = header ? header : static_cast<BITMAPINFOHEADER*>(bits);
    pixels_ = static_cast<uint8_t*>(bits && header ? bits : reinterpret_cast<uint8_t*>(header_) + header_->biSize);
    // Below 16 bits a colour table could lie between header and pixels, so no section is made. An
    // empty size is refused too; a negative height is allowed and means rows stored from the top.
    if (header_->biBitCount < 16 || header_->biWidth <= 0 || header_->biHeight == 0) return;
    BITMAPINFO info{};
    info.bmiHeader = *header_;
    // The caller may pass one of the longer header versions. Only the basic fields were copied, so
    // the size has to say so.
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&section_), nullptr, 0);
    // The section starts with the caller's pixels, so parts the page does not paint come back
    // unchanged.
    if (bitmap_) std::memcpy(section_, pixels_, Size());
  }
  // The drawing reaches the caller only here, so the object has to live until the page is drawn.
  // The copy back also happens when the drawing failed.
  ~CallerBitmap() {
    if (!bitmap_) return;
    std::memcpy(pixels_, section_, Size());
    DeleteObject(bitmap_);
  }
  CallerBitmap(const CallerBitmap&) = delete;
  CallerBitmap& operator=(const CallerBitmap&) = delete;
  HBITMAP get() const { return bitmap_; }
  bool Supported() const { return header_->biBitCount >= 16 && header_->biCompression == BI_RGB; }

 private:
  size_t Size() const {
    // Rows are padded to 32 bits: 5 pixels of 24 bits make 120 bits, rounded up to 4 words, or 16
    // bytes.
    const size_t stride = (static_cast<size_t>(header_->biWidth) * header_->biBitCount + 31) / 32 * 4;
    return stride * static_cast<size_t>(std::abs(header_->biHeight));
  }
  BITMAPINFOHEADER* header_;
  uint8_t* pixels_;
  HBITMAP bitmap_ = nullptr;
  uint8_t* section_ = nullptr;
};

}  // namespace

HRESULT COrvDocument::DrawPage(HDC dc, void* second, const RECT* device, int32_t page, const RECT* area,
                               const RECT* clip, HRGN, const void* options, int32_t drawing_flags,
                               int32_t object_flags, const tagCOLORDATALITE* paper, int32_t option, void*) {
  if (!dc || !device || !area || !options) return E_INVALIDARG;
  // The arguments this renderer has no use for yet are refused when set, not ignored.
  if (second || option) return E_NOTIMPL;
  CKWDoc* data = Data();
  if (!data || !data->GetPage(page)) return E_INVALIDARG;
  const CColor paper_colour(paper ? paper : data->GetPaperColor());
  // Without a caller's paper the output gets null, not the document's own colour. The local colour
  // lives until the drawing call below has returned.
  PageOutput output = RenderOutputOf(options, drawing_flags, object_flags, paper ? &paper_colour : nullptr);
  output.dc = dc;
  return data->DrawPageToDC(output, device, page, area, clip);
}

// The print settings are the print parameters; the device record's last word is their image
// resolution, its middle words the caller's device description (the default one without).
HRESULT COrvDocument::PrintPages(HDC printer, const void* options, void* print_settings, const char* name, void*) {
  if (!printer || !print_settings) return E_INVALIDARG;
  CKWDoc* data = Data();
  if (!data) return E_UNEXPECTED;
  auto* params = static_cast<tagORVPRINTPARAMS*>(print_settings);
  DeviceRecord device{24, 0, 1, 4, 0, params->image_resolution};
  // Replaces 0, 1, 4 and 0 in the default record; the leading 24 and the resolution stay.
  if (options) std::memcpy(device.data() + 1, options, 16);
  return data->Print(printer, &device, params, name, nullptr, nullptr);
}

HRESULT COrvDocument::RenderPageToBitmap(void* bits, BITMAPINFOHEADER* header, const RECT* device, int32_t page,
                                         const RECT* area, const RECT* clip, HRGN, const void* options,
                                         int32_t drawing_flags, int32_t object_flags, const tagCOLORDATALITE* paper,
                                         int32_t option, void*) {
  if ((!bits && !header) || !device || !area || !options) return E_INVALIDARG;
  if (option) return E_NOTIMPL;
  CKWDoc* data = Data();
  if (!data || !data->GetPage(page)) return E_INVALIDARG;
  // Made after the page check, because building it copies the pixels and its destructor writes
  // them back.
  CallerBitmap bitmap(bits, header);
  // Asked before the null test, so that an unsupported format is not reported as lack of memory.
  if (!bitmap.Supported()) return E_NOTIMPL;
  if (!bitmap.get()) return E_OUTOFMEMORY;
  const CColor paper_colour(paper ? paper : data->GetPaperColor());
  PageOutput output = RenderOutputOf(options, drawing_flags, object_flags, paper ? &paper_colour : nullptr);
  // The low byte becomes 2 and the higher bits stay: 0x105 turns into 0x102.
  output.device[1] = (output.device[1] & ~0xFDu) | 0x2u;
  output.bitmap = bitmap.get();
  return data->DrawPageToBitmap(output, device, page, area, clip);
}

// A metafile picture: the metafile with its extents in hundredths of a millimetre, to be shown
// anisotropically.
HRESULT COrvDocument::CreateMetafile(void* picture, int32_t page, const RECT* area, const RECT* clip, HRGN,
                                     const void* options, int32_t drawing_flags, int32_t object_flags, int32_t option,
                                     void*) {
  if (!picture || !area || !options) return E_INVALIDARG;
  if (option) return E_NOTIMPL;
  CKWDoc* data = Data();
  if (!data || !data->GetPage(page)) return E_INVALIDARG;
  PageOutput output = RenderOutputOf(options, drawing_flags, object_flags, nullptr);
  // The low byte of the caller's word is replaced by the metafile's own mode; the higher bits
  // stay.
  output.device[1] = (output.device[1] & ~0xFFu) | kOutputNoPaths;  // a Windows metafile
  HMETAFILE metafile = nullptr;
  SIZE size{};
  const HRESULT drawn = data->DrawPageToMetafile(output, page, area, clip, &metafile, &size);
  // On failure the picture struct is left untouched. On success the metafile handle in it is the
  // caller's to delete.
  if (FAILED(drawn)) return drawn;
  *static_cast<METAFILEPICT*>(picture) = {MM_ANISOTROPIC, HundredthsOfMillimetre(size.cx),
                                          HundredthsOfMillimetre(size.cy), metafile};
  return drawn;
}

HRESULT COrvDocument::CreateEnhMetafile(void* metafile, int32_t page, const RECT* area, const RECT* clip, HRGN,
                                        const void* options, int32_t drawing_flags, int32_t object_flags,
                                        int32_t option, void*) {
  if (!metafile || !area || !options) return E_INVALIDARG;
  if (option) return E_NOTIMPL;
  CKWDoc* data = Data();
  if (!data || !data->GetPage(page)) return E_INVALIDARG;
  PageOutput output = RenderOutputOf(options, drawing_flags, object_flags, nullptr);
  output.device[1] = (output.device[1] & ~0xFFu) | kOutputPointByPoint;  // an enhanced metafile
  // The handle is written straight through the caller's pointer, so there is no struct to fill as
  // there is for a Windows metafile.
  return data->DrawPageToEnhMetafile(output, page, area, clip, static_cast<HENHMETAFILE*>(metafile));
}

HRESULT COrvDocument::SetDirtyCallback(KvdDirtyCallback callback, void* data) {
  if (!Data()) return E_UNEXPECTED;
  Data()->SetDirtyCallback(callback, data);
  return S_OK;
}

HRESULT COrvDocument::SetDirty(int32_t dirty) {
  if (!Data()) return E_UNEXPECTED;
  Data()->SetDirty(dirty);
  return S_OK;
}


// Looks the document's unit id up in the unit manager. The manager's reference is released at
// once, while the unit found stays with the caller.
HRESULT COrvDocument::GetUnit(IOrvUnit** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  auto* units = static_cast<IOrvUnitManager*>(KvdGetStockClassObject(CLSID_OrvUnitManager, IID_IOrvUnitManager, 1));
  if (!units) return E_FAIL;
  const HRESULT found = units->FindUnit(&setup_.unit, out);
  units->Release();
  // A lookup that succeeds without giving a unit counts as a failure too, so S_OK promises a
  // non-null pointer.
  return SUCCEEDED(found) && *out ? S_OK : E_FAIL;
}

HRESULT COrvDocument::GetPageRect(RECT* rect) {
  if (!rect) return E_INVALIDARG;
  *rect = setup_.page;
  return S_OK;
}

HRESULT COrvDocument::RefreshTools() {
  return SendEvent(kEventRefreshTools);
}

// Passes on the events that can change what the selection holds or shows; other codes are ignored.
// The selection's own result is dropped, and the answer is S_OK in both cases.
HRESULT COrvDocument::OnToolEvent(uint32_t code, const void* payload) {
  switch (code) {
    case kEventLayerPostChange:
    case kEventLayerPreDelete:
    case kEventObjectsPreDelete:
    case kEventObjectsChanged:
    case kEventObjectPostMove:
    case kEventPageAdded:
    case kEventPagePreDelete:
      if (selection_) selection_->OnToolEvent(code, payload);
      break;
    default: break;
  }
  return S_OK;
}

HRESULT COrvDocument::CreateObjectEnum(int32_t page, int32_t layer, IOrvObjectEnum** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  CKWDoc* data = Data();
  if (!data) return E_UNEXPECTED;
  const int32_t pages = data->GetPageCount();
  // The master page counts here, so with 3 pages 0 to 3 are accepted. The unsigned comparison
  // turns a negative page into a huge number and refuses it with the same test.
  if (layer < 0 || static_cast<uint32_t>(page) > static_cast<uint32_t>(pages)) return E_INVALIDARG;
  CStdNode* page_node = data->GetPage(page);
  if (!page_node) return E_FAIL;
  CStdNode* layer_node = CKWDoc::PageOf(page_node)->LayerNode(layer);
  if (!layer_node) return E_INVALIDARG;
  auto* walk = new (std::nothrow) CKvdObjectEnum(this, page_node, layer_node);
  if (!walk) return E_OUTOFMEMORY;
  // The enumerator is handed out with this one reference, which the caller releases.
  walk->AddRef();
  *out = walk;
  return S_OK;
}

// ---- the aggregate ----

CDocUnknown::CDocUnknown() : document_(this), view_server_(this), host_(this), transport_(this) {
  // Held while the parts and plug-ins are set up, since an AddRef and Release pair from one of
  // them would otherwise bring the count to 0 and delete the half-built object.
  references_ = 1;
  whole_ = SUCCEEDED(document_.MakeParts());
  // The tool plug-ins add their tools to each new host; one that fails to attach leaves the
  // document usable with the tools attached before it. What they leave is where the tools
  // started from the tool panel go.
  intptr_t chain = 0;
  if (whole_ && SUCCEEDED(KvdAttachToolPlugins(&host_, &chain))) host_.SetProviderData(reinterpret_cast<void*>(chain));
  KbaLiveObjectCountAdd(1);
  KvdRegisterDocument(this);
  // The new object is handed out with a count of 0, so the first AddRef comes from whoever
  // receives it.
  references_ = 0;
}

// The document leaves the register first. The parts go before the data, so that the selection can
// still let go of objects that the data's lists hold.
CDocUnknown::~CDocUnknown() {
  KvdUnregisterDocument(this);
  document_.ReleaseParts();
  if (data_) data_->Release();
  KbaLiveObjectCountAdd(-1);
}

// The interfaces live in different members of the aggregate, so each is converted to its own type
// before it is stored. The tool and tool-host ids both answer the host.
HRESULT CDocUnknown::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(iid, IID_IUnknown)) {
    *out = static_cast<IUnknown*>(this);
  } else if (IsEqualIID(iid, IID_IOrvDocument)) {
    *out = static_cast<IOrvDocument*>(&document_);
  } else if (IsEqualIID(iid, IID_IOrvViewServer)) {
    *out = static_cast<IOrvViewServer*>(&view_server_);
  } else if (IsEqualIID(iid, IID_IOrvTool) || IsEqualIID(iid, IID_IOrvToolHost)) {
    *out = static_cast<IOrvToolHost*>(&host_);
  } else if (IsEqualIID(iid, IID_IOrvTransportCore)) {
    *out = static_cast<IOrvTransportCore*>(&transport_);
  } else if (IsEqualIID(iid, IID_IOrvTransportSide)) {
    *out = static_cast<IOrvTransportSide*>(&transport_.ExportSide());
  }
  if (!*out) return E_NOINTERFACE;
  // Counts through the interface just stored, so whichever part was answered takes the reference.
  static_cast<IUnknown*>(*out)->AddRef();
  return S_OK;
}

ULONG CDocUnknown::AddRef() { return ++references_; }

ULONG CDocUnknown::Release() {
  const ULONG left = --references_;
  if (left != 0) return left;
  // Held again for the teardown, so that the parts may use the document while they go.
  references_ = 1;
  // The host shuts down while the whole aggregate still exists; once delete begins, the members
  // are taken apart.
  host_.Shutdown();
  delete this;
  return 0;
}

// Takes over the caller's reference without adding one; data held before is released.
void CDocUnknown::TakeData(CKWDoc* data) {
  if (data_) data_->Release();
  data_ = data;
}

// The tools hear the event first and the observer after them. The result is the tools' alone.
HRESULT CDocUnknown::ReportToolEvent(uint32_t code, const void* payload) {
  const HRESULT result = KvdToolSendEvent(&host_, nullptr, code, const_cast<void*>(payload));
  if (observer_) observer_->ToolEvent(this, code, payload);
  return result;
}

void CDocUnknown::ReportViewCommand(uint32_t command) {
  if (observer_) observer_->ViewCommand(this, command);
}

// Called with false it undoes itself: the undo makers and both class factories are replaced by
// null.
void KvdRegisterDocumentClasses(bool registered) {
  // The drawing objects record their edits in the documents' histories while documents exist.
  SetObjectUndoMakers(registered ? DocumentUndoMakers() : nullptr);
  // The plus sign turns the captureless lambda into a plain function pointer, which the
  // conditional needs to pair it with nullptr.
  KgiRegisterClass(CLSID_DocUnknown, registered ? +[]() { return KbaCreateBuiltInObject(CLSID_DocUnknown); } : nullptr);
  KgiRegisterClass(CLSID_Selection, registered ? +[]() { return KbaCreateBuiltInObject(CLSID_Selection); } : nullptr);
}

// A whole document comes back with a count of 0, so the caller has to add the first reference.
// Null means that memory ran out or the parts could not be made.
IUnknown* KvdConstructDocument(int) {
  auto* document = new (std::nothrow) CDocUnknown;
  if (!document || document->IsWhole()) return document;
  // Raising the count to 1 and dropping it again sends the broken document through the regular
  // teardown, host shutdown included.
  document->AddRef();
  document->Release();
  return nullptr;
}

CDocUnknown* KvdDocumentAggregate(IUnknown* document) {
  if (!document) return nullptr;
  void* found = nullptr;
  if (FAILED(document->QueryInterface(IID_IOrvDocument, &found)) || !found) return nullptr;
  auto* answered = static_cast<IOrvDocument*>(found);
  // Only the engine's own documents are aggregates of this class.
  auto* object = dynamic_cast<COrvDocument*>(answered);
  // Given back at once, so the aggregate is returned without a reference of its own and lasts only
  // as long as the caller's hold on the document.
  answered->Release();
  return object ? object->Aggregate() : nullptr;
}

// The observer may be null: both report methods test for it before they call.
HRESULT KvdSetDocumentObserver(IUnknown* document, IKvdDocumentObserver* observer) {
  CDocUnknown* aggregate = KvdDocumentAggregate(document);
  if (!aggregate) return E_INVALIDARG;
  aggregate->SetObserver(observer);
  return S_OK;
}

// Null has two causes, an object that is not one of the engine's documents and a document on which
// Create has not yet run. The data comes back without an added reference.
CKWDoc* KvdGetKWDocFromIUnknownNR(IUnknown* document) {
  CDocUnknown* aggregate = KvdDocumentAggregate(document);
  return aggregate ? aggregate->Data() : nullptr;
}

HRESULT KvdCreateStandardPalette(IUnknown* document) {
  CKWDoc* data = KvdGetKWDocFromIUnknownNR(document);
  return data ? data->CreateStandardPalette() : E_UNEXPECTED;
}
