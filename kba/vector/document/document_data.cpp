// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/document/document_data.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "kba/orv_transport.h"
#include "kba/vector/transport/record_delivery.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/document/guide_line.h"
#include "kba/vector/document/palette.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/render/paint_server.h"
#include "kba/vector/engine/ui_manager.h"

namespace {

// Keeps a document's pages, layers, palettes and guide lines on CStdServer lists, where a CStdNode
// carries one reference-counted object. An object made here passes its creating reference on with
// its node; when no node can be made, the object is released by hand. CKWDoc's constructor makes
// the lists, then the pages through AddPage, which copies the layer set of the first page, the
// master. List edits run under a ListLock, and nodes and palettes come back without an added
// reference. The Write methods pack a page, its guide lines or a layer into a record and hand it
// to a transport.
CStdNode* Append(CStdServer* list, CObjBase* object) {
  auto* node = new (std::nothrow) CStdNode(object);
  if (!node) {
    object->Release();
    return nullptr;
  }
  ListLock lock(list, true);
  return list->Attach(node, list->GetLast());
}

// Inserts after `ref` (null: at the head) or before it (null: at the end).
CStdNode* Insert(CStdServer* list, CStdNode* node, CStdNode* ref, int after) {
  // Attach takes the node to follow. To go before `ref`, the node follows its predecessor; for the
  // first entry that is null, which puts the node at the head.
  if (after) return list->Attach(node, ref);
  return list->Attach(node, ref ? list->GetPrev(ref) : list->GetLast());
}

// The record to the transport object: a transport core sends it over its channel, a transport
// side receives it; each is asked for by its interface, never taken for the other.
HRESULT SendToTransport(IUnknown* transport, tagORVTRANSPORTHEADER_RT* record, void* context) {
  return KvdDeliverRecord(transport, record, 0, context);
}

// Clearing first leaves the header fields not named here at zero. The size counts the whole
// record, header and variable data included.
void FillHeader(tagORVTRANSPORTHEADER_RT& header, uint32_t size, uint32_t type) {
  header = {};
  header.size = size;
  header.type = type;
  header.id = 0xFFFFFFFFu;
}

}  // namespace

// The object list belongs to the layer: it is made here with the layer as its parent, and released
// in the destructor.
CKWLayer::CKWLayer() : objects_(new CStdServer) { objects_->SetParent(this); }
CKWLayer::~CKWLayer() { objects_->Release(); }

CKWPage::CKWPage() : layers_(new CStdServer), guides_(new CStdServer) {}
CKWPage::~CKWPage() {
  guides_->Release();
  layers_->Release();
}

// A negative index is turned away before the cast, because -1 would become 4294967295.
CStdNode* CKWPage::LayerNode(int32_t index) const {
  if (index < 0) return nullptr;
  return layers_->GetNode(static_cast<uint32_t>(index));
}

CKWLayer* CKWPage::Layer(int32_t index) const {
  CStdNode* node = LayerNode(index);
  return node ? static_cast<CKWLayer*>(node->Data()) : nullptr;
}

// A 1 needs both a found layer and an object count of zero, so a 0 does not tell a filled layer
// from a missing one.
int KvdIsLayerEmpty(CStdServer* pages, int page, int layer) {
  if (!pages || page < 0) return 0;
  ListLock lock(pages, false);
  const CKWPage* target = CKWDoc::PageOf(pages->GetNode(static_cast<uint32_t>(page)));
  const CKWLayer* found = target ? target->Layer(layer) : nullptr;
  return found && found->Objects()->GetCount() == 0 ? 1 : 0;
}

// The order matters: the sheet and the user unit are ready before the mapper is given their
// addresses, and the pages before the margin guides, which go on the master page. When a list, the
// unit or the paint server could not be made, building stops early with the mapper and UI manager
// still null, so the caller has to check IsValid.
CKWDoc::CKWDoc(CDocUnknown* aggregate, unsigned long pages, int margin_guides) : aggregate_(aggregate) {
  TakeSheetFromSetup();
  sheet_.resolution = kOrvUnitsPerInch;
  user_unit_ = CreateUserUnit(1);
  pages_ = new (std::nothrow) CStdServer;
  palettes_ = new (std::nothrow) CStdServer;
  paint_server_ = new (std::nothrow) CPaintServer;
  if (!IsValid()) return;
  paint_server_->OInit(this);
  if (pages != 0) {
    // Runs `pages` + 1 times, the first round making the master: 3 gives 4 nodes, and GetPageCount
    // then answers 3. With 0 not even the master is made. A null reference with 0 for `after`
    // appends.
    for (unsigned long i = 0; i <= pages; ++i) AddPage(nullptr, 0);
  }
  mapper_ = new (std::nothrow) CMapper;
  if (mapper_) mapper_->OInit(&sheet_, user_unit_, nullptr);
  if (margin_guides) PlaceMarginGuides();
  // Taken last, so the member is still null while AddPage runs above and no page event goes out
  // during construction.
  ui_manager_ = KvdGetGlobalUIManager(0);
}

// The null checks serve a document whose constructor stopped early. The mapper goes before the
// user unit, whose address it was given.
CKWDoc::~CKWDoc() {
  if (ui_manager_) ui_manager_->Release();
  if (pages_) pages_->Release();
  if (mapper_) mapper_->Release();
  if (user_unit_) DestroyUserUnit(user_unit_);
  if (palettes_) palettes_->Release();
  if (paint_server_) paint_server_->Release();
  delete[] comment_;
}

// The absolute difference gives a positive size whichever way round the edges are stored: left 500
// and right 200 give a width of 300. The page rectangle is copied as it is.
void CKWDoc::TakeSheetFromSetup() {
  const tagORVPAGESETUP& setup = aggregate_->Document().PageSetup();
  sheet_.width = std::abs(setup.sheet.right - setup.sheet.left);
  sheet_.height = std::abs(setup.sheet.bottom - setup.sheet.top);
  sheet_.page = setup.page;
}

// Walks round the page, top, right, bottom, left, so that one line starts at the corner where the
// last one ended. Margins are added to their edges: a page right of 1000 with a right margin of
// -50 puts the line at 950. A document without a master page gets no lines.
void CKWDoc::PlaceMarginGuides() {
  const tagORVPAGESETUP& setup = aggregate_->Document().PageSetup();
  const RECT& p = setup.page;
  const RECT& m = setup.margins;
  CStdNode* master = GetMasterPage();
  if (!master) return;
  AddLimitedGuideLine(master, p.top + m.top, p.left + m.left, p.right + m.right, 1);
  AddLimitedGuideLine(master, p.right + m.right, p.top + m.top, p.bottom + m.bottom, 0);
  AddLimitedGuideLine(master, p.bottom + m.bottom, p.right + m.right, p.left + m.left, 1);
  AddLimitedGuideLine(master, p.left + m.left, p.bottom + m.bottom, p.top + m.top, 0);
}

// A nonzero call also ends the new state, while a zero clears only the dirty flag. A new,
// unchanged document therefore still answers yes to IsDirty(1) after SetDirty(0). The callback
// runs on each call, whether or not the state changed.
void CKWDoc::SetDirty(int dirty) {
  if (dirty) new_ = 0;
  dirty_ = static_cast<uint32_t>(dirty);
  if (dirty_callback_) dirty_callback_(dirty, callback_data_);
}

void CKWDoc::SetDirtyCallback(KvdDirtyCallback callback, void* data) {
  dirty_callback_ = callback;
  callback_data_ = data;
}

// Null leaves the old comment in place. The copy is finished before the old text is deleted, so a
// failed allocation loses nothing, and a pointer taken from GetComment may be passed in.
void CKWDoc::SetComment(const char* comment) {
  if (!comment) return;
  const size_t length = std::strlen(comment);
  char* copy = new (std::nothrow) char[length + 1];
  if (!copy) return;
  std::memcpy(copy, comment, length + 1);
  delete[] comment_;
  comment_ = copy;
}

// The reference added here is the caller's to release.
IUnknown* CKWDoc::GetKWDocIUnknown() {
  aggregate_->AddRef();
  return aggregate_;
}

POINT CKWDoc::GetOrigin() const { return aggregate_->Document().PageSetup().sheet_origin; }

// The origin is set through the page-setup property of the layer interface, not written into the
// setup here. The 64-bit value carries the address of the point, not its coordinates. The
// interface comes with a reference, which is released whether Properties succeeds or fails.
HRESULT CKWDoc::SetOrigin(const POINT& origin) {
  IOrvVirtualLayers* layers = nullptr;
  HRESULT result = aggregate_->Document().GetVirtualLayers(&layers);
  if (FAILED(result)) return result;
  const uint32_t id = kLayerSheetOrigin;
  int64_t value = reinterpret_cast<intptr_t>(&origin);
  result = layers->Properties(1, kLayerPageSetup, &id, &value, 1);
  layers->Release();
  return result;
}

// Copies into the existing unit, so pointers from GetUserUnit and the one given to the mapper stay
// valid.
void CKWDoc::SetUserUnit(const CUserUnit& unit) { *user_unit_ = unit; }

tagCOLORDATALITE* CKWDoc::GetPaperColor() { return &aggregate_->Document().PageSetup().paper; }
tagORVGRIDDATA* CKWDoc::GetGridData() { return &aggregate_->Document().PageSetup().grid; }

CStdNode* CKWDoc::GetMasterPage() { return GetPage(0); }

// The lock ends on return and no reference is added, so the node may be used only as long as the
// page is kept by its list or by another holder.
CStdNode* CKWDoc::GetPage(int index) {
  if (index < 0) return nullptr;
  ListLock lock(pages_, false);
  return pages_->GetNode(static_cast<uint32_t>(index));
}

int CKWDoc::GetPageNum(CStdNode* page) {
  ListLock lock(pages_, false);
  return static_cast<int>(pages_->GetAbsIndex(page));
}

// The master page sits at index 0, so the first ordinary page is the one after it.
CStdNode* CKWDoc::GetFirstPage() { return GetNextPage(GetMasterPage()); }
CStdNode* CKWDoc::GetLastPage() {
  ListLock lock(pages_, false);
  return pages_->GetLast();
}
CStdNode* CKWDoc::GetNextPage(CStdNode* page) {
  ListLock lock(pages_, false);
  return pages_->GetNext(page);
}
CStdNode* CKWDoc::GetPrevPage(CStdNode* page) {
  ListLock lock(pages_, false);
  return pages_->GetPrev(page);
}
int CKWDoc::GetPageCount() {
  ListLock lock(pages_, false);
  // The master page is not counted; an empty list gives -1.
  return static_cast<int>(pages_->GetCount()) - 1;
}

// The new page gets empty counterparts of the master's layers: name and layer bits are taken over,
// objects and `value` are not. The very first page finds no master and starts without layers. On
// success the node belongs to the page list, and the caller gets it without a reference.
CStdNode* CKWDoc::AddPage(CStdNode* ref, int after) {
  auto* page = new (std::nothrow) CKWPage;
  if (!page) return nullptr;
  page->SetParent(this);
  auto* node = new (std::nothrow) CStdNode(page);
  if (!node) {
    page->Release();
    return nullptr;
  }
  {
    ListLock new_layers(page->Layers(), true);
    // Held from reading the master's layers until the new page is attached, so no other writer can
    // change the page list in between.
    ListLock list(pages_, true);
    if (CKWPage* master = PageOf(pages_->GetFirst())) {
      ListLock master_layers(master->Layers(), false);
      for (CStdNode* at = master->Layers()->GetFirst(); at; at = master->Layers()->GetNext(at)) {
        const auto* source = static_cast<const CKWLayer*>(at->Data());
        auto* layer = new (std::nothrow) CKWLayer;
        auto* layer_node = layer ? new (std::nothrow) CStdNode(layer) : nullptr;
        if (!layer_node) {
          if (layer) layer->Release();
          node->Release();
          return nullptr;
        }
        layer->SetParent(this);
        layer->name = source->name;
        // The mask drops bits above 0x7: flags of 0x15 become 0x5.
        layer->flags = source->flags & kLayerBits;
        page->Layers()->Attach(layer_node, page->Layers()->GetLast());
      }
    }
    Insert(pages_, node, ref, after);
  }
  // GetPageNum takes a read lock on the page list, so the block above has to end first. The index
  // exists only once the node is attached, and both the event and the undo record need it.
  if (ui_manager_) aggregate_->Document().SendPageEvent(kEventPageAdded, GetPageNum(node));
  const UndoStepScope step(aggregate_, kUndoNameAddPage);
  KvdUndoRecord_AddDelPage(aggregate_, static_cast<unsigned long>(GetPageNum(node)), 1);
  return node;
}

BOOL CKWDoc::InsertPalette(CKWPalette* palette, int index) {
  if (!palette) return FALSE;
  ListLock lock(palettes_, true);
  const CKString own = palette->GetName();
  CKString candidate = own;
  // The number is put on the original name, not on the last candidate: with Ink and Ink1 taken,
  // the result is Ink2. A new candidate is compared from the head of the list again, since it may
  // match a palette already passed.
  for (int n = 0;; ++n) {
    bool taken = false;
    for (CStdNode* at = palettes_->GetFirst(); at && !taken; at = palettes_->GetNext(at)) {
      taken = std::strcmp(static_cast<CKWPalette*>(at->Data())->GetName(), candidate) == 0;
    }
    if (!taken) break;
    candidate.Format("%s%i", static_cast<const char*>(own), n + 1);
  }
  palette->ForceName(candidate);
  auto* node = new (std::nothrow) CStdNode(palette);
  if (!node) return FALSE;
  // The list needs a reference of its own, because the caller keeps the one it came with. Adding
  // it after the node exists means the failure above has no reference to give back.
  palette->AddRef();
  // A negative index, or one without a node, leaves this null and the palette goes to the end.
  CStdNode* before = index < 0 ? nullptr : palettes_->GetNode(static_cast<uint32_t>(index));
  Insert(palettes_, node, before, 0);
  return TRUE;
}

BOOL CKWDoc::AddColorToPalette(int palette, long index, CColor* color) {
  CKWPalette* target = GetPalette(palette);
  // Passes on `index` + 1, so 2 becomes 3 and -1 becomes 0.
  return target && color && target->InsertColor(index + 1, color);
}

BOOL CKWDoc::DeleteColorFromPalette(int palette, long index) {
  CKWPalette* target = GetPalette(palette);
  if (!target || !target->GetColor(index)) return FALSE;
  // The mark has to come first, while the index still names this colour.
  target->SetColorToDelete(index);
  return target->DeleteColor(index);
}

BOOL CKWDoc::DeletePaletteKW(int index) {
  CKWPalette* target = GetPalette(index);
  if (!target) return FALSE;
  // The colours are marked while the palette is still held by the list; releasing the node below
  // may free it.
  target->SetColorsToDeleted();
  ListLock lock(palettes_, true);
  CStdNode* node = palettes_->Detach(palettes_->GetNode(static_cast<uint32_t>(index)));
  if (node) node->Release();
  return node != nullptr;
}

// Takes a read lock itself, so a method that needs the write lock calls this first and locks
// afterwards, as DeletePaletteKW does. The palette comes back without an added reference.
CKWPalette* CKWDoc::GetPalette(int index) {
  if (index < 0) return nullptr;
  ListLock lock(palettes_, false);
  CStdNode* node = palettes_->GetNode(static_cast<uint32_t>(index));
  return node ? static_cast<CKWPalette*>(node->Data()) : nullptr;
}

int CKWDoc::GetNumPalettes() const { return static_cast<int>(palettes_->GetCount()); }

BOOL CKWDoc::SetActivePalette(int index) {
  if (index < 0 || index >= GetNumPalettes()) return FALSE;
  active_palette_ = index;
  return TRUE;
}

BOOL CKWDoc::SetActivePalette(CKWPalette* palette) {
  uint32_t index = 0xFFFFFFFFu;
  {
    ListLock lock(palettes_, false);
    index = palettes_->GetAbsIndex(palettes_->FindNode(palette));
  }
  // The value 0xFFFFFFFF means the palette is not in the list; the active palette then stays as it
  // was.
  return index != 0xFFFFFFFFu && SetActivePalette(static_cast<int>(index));
}

// The line is made only for an existing page, and Append releases it when no node can be made, so
// a null answer leaves nothing behind.
CStdNode* CKWDoc::AddGuideLine(CStdNode* page, int32_t position, int32_t horizontal) {
  CKWPage* target = PageOf(page);
  auto* line = target ? new (std::nothrow) CGuideLine(position, horizontal) : nullptr;
  return line ? Append(target->GuideLines(), line) : nullptr;
}

CStdNode* CKWDoc::AddLimitedGuideLine(CStdNode* page, int32_t position, int32_t start, int32_t end,
                                      int32_t horizontal) {
  CKWPage* target = PageOf(page);
  auto* line = target ? new (std::nothrow) CGuideLine(position, start, end, horizontal) : nullptr;
  return line ? Append(target->GuideLines(), line) : nullptr;
}

void CKWDoc::DeleteGuideLine(CStdNode* page, CStdNode* line) {
  CKWPage* target = PageOf(page);
  if (!target) return;
  ListLock lock(target->GuideLines(), true);
  // Detach takes the node off the list and leaves its reference to this method, which has to
  // release it to finish the removal.
  if (CStdNode* detached = target->GuideLines()->Detach(line)) detached->Release();
}

HRESULT CKWDoc::LoadGuideLines(CStdNode* page, const tagORVGUIDELINES_RT* record) {
  CKWPage* target = PageOf(page);
  if (!target || !record) return E_INVALIDARG;
  const auto* data = reinterpret_cast<const uint8_t*>(record) + sizeof(tagORVTRANSPORTHEADER_RT);
  // A size no larger than the header gives 0 instead of wrapping round. The test below divides the
  // space left rather than multiplying the count, which could overflow: with room 100, items at 20
  // and 16 bytes an item, up to 5 lines pass.
  const uint64_t room = record->header.size > sizeof(tagORVTRANSPORTHEADER_RT)
                            ? record->header.size - sizeof(tagORVTRANSPORTHEADER_RT) : 0;
  // Every item must lie inside the record.
  if (record->items > room || record->count > (room - record->items) / sizeof(tagGUIDELINEDATA)) return E_INVALIDARG;
  for (uint32_t i = 0; i < record->count; ++i) {
    tagGUIDELINEDATA item;
    // Copied out because the item's offset comes from the record and need not be aligned for the
    // struct.
    std::memcpy(&item, data + record->items + i * sizeof item, sizeof item);
    auto* line = new (std::nothrow) CGuideLine;
    if (!line) return E_OUTOFMEMORY;
    line->SetData(&item);
    // Append has already released the line when it answers null.
    if (!Append(target->GuideLines(), line)) return E_OUTOFMEMORY;
  }
  return S_OK;
}

void CKWDoc::ProvideMarginGuides(CStdNode* page) {
  CKWPage* target = PageOf(page);
  if (!target) return;
  CStdNode* first = target->GuideLines()->GetFirst();
  if (first && GuideOf(first)->IsLimited()) return;
  // The same order as in PlaceMarginGuides: top, right, bottom, left, with 1 for the horizontal
  // ones.
  for (int32_t horizontal : {1, 0, 1, 0}) AddLimitedGuideLine(page, 0, 0, 0, horizontal);
}

void CKWDoc::DrawGuideLines(CStdNode* page, HDC dc, IOrvMapper* mapper, const RECT* visible, int highlighted) {
  CKWPage* target = PageOf(page);
  if (!target) return;
  ListLock lock(target->GuideLines(), false);
  for (CStdNode* at = target->GuideLines()->GetFirst(); at; at = target->GuideLines()->GetNext(at)) {
    GuideOf(at)->Draw(dc, mapper, visible, highlighted);
  }
}

int CKWDoc::SnapToGuideLines(CStdNode* page, IOrvMapper* mapper, int range, const POINT& point, POINT* snapped,
                             int* best_x, int* best_y) {
  CKWPage* target = PageOf(page);
  if (!target || !mapper || !snapped || !best_x || !best_y) return 0;
  int tolerance = 0;
  // Converted once for the whole list; when the mapper fails, no line is tried and the point
  // counts as not moved.
  if (FAILED(mapper->ConvertCoords(&range, &tolerance, 1, kMapToDocument | kMapLengths))) return 0;
  ListLock lock(target->GuideLines(), false);
  int moved = 0;
  for (CStdNode* at = target->GuideLines()->GetFirst(); at; at = target->GuideLines()->GetNext(at)) {
    // The loop goes on after a hit, since a horizontal and a vertical line can each move one
    // coordinate. The caller's best values are handed from line to line.
    moved |= GuideOf(at)->Snap(&point, snapped, best_x, best_y, tolerance);
  }
  return moved;
}

// On equal distances the earlier line wins: 40, 12, 12 with a range of 15 gives the second line,
// and with a range of 10 null. Lines that answer kGuideNoDistance are passed over.
CStdNode* CKWDoc::FindGuideLine(CStdNode* page, const POINT& point, uint32_t range) {
  CKWPage* target = PageOf(page);
  if (!target) return nullptr;
  ListLock lock(target->GuideLines(), false);
  CStdNode* nearest = nullptr;
  uint32_t best = kGuideNoDistance;
  for (CStdNode* at = target->GuideLines()->GetFirst(); at; at = target->GuideLines()->GetNext(at)) {
    const uint32_t distance = GuideOf(at)->GetDistance(&point);
    if (distance == kGuideNoDistance || distance >= best) continue;
    best = distance;
    nearest = at;
  }
  return nearest && best <= range ? nearest : nullptr;
}

HRESULT CKWDoc::ActivatePage(CStdNode* page) {
  CKWPage* target = PageOf(page);
  if (!target) return E_INVALIDARG;
  // The first activation embeds the objects' images; the holders come with the object lists.
  ++target->activations;
  return S_OK;
}

HRESULT CKWDoc::DeactivatePage(CStdNode* page) {
  CKWPage* target = PageOf(page);
  if (!target) return E_INVALIDARG;
  // Stopping at 0 keeps an extra deactivation from cancelling a later activation.
  if (target->activations > 0) --target->activations;
  return S_OK;
}

HRESULT CKWDoc::WritePageRecord(CStdNode* page, IUnknown* transport, void* context) {
  CKWPage* target = PageOf(page);
  if (!target) return E_INVALIDARG;
  tagORVPAGE_RT record;
  FillHeader(record.header, sizeof record, kRecordPage);
  record.zoom_flags = target->zoom.flags;
  record.zoom = target->zoom.zoom;
  return SendToTransport(transport, &record.header, context);
}

HRESULT CKWDoc::WriteGuideLinesRecord(CStdNode* page, IUnknown* transport, void* context) {
  CKWPage* target = PageOf(page);
  if (!target) return E_INVALIDARG;
  CStdServer* lines = target->GuideLines();
  ListLock lock(lines, false);
  const uint32_t count = lines->GetCount();
  // S_FALSE says that no record was sent, yet it passes a SUCCEEDED test.
  if (count == 0) return S_FALSE;
  std::vector<uint8_t> block;
  try {
    block.resize(sizeof(tagORVGUIDELINES_RT) + count * sizeof(tagGUIDELINEDATA));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  auto* record = reinterpret_cast<tagORVGUIDELINES_RT*>(block.data());
  FillHeader(record->header, static_cast<uint32_t>(block.size()), kRecordGuideLines);
  record->count = count;
  // Counted from the end of the header, where LoadGuideLines starts, not from the start of the
  // record.
  record->items = sizeof(tagORVGUIDELINES_RT) - sizeof(tagORVTRANSPORTHEADER_RT);
  auto* item = reinterpret_cast<tagGUIDELINEDATA*>(block.data() + sizeof(tagORVGUIDELINES_RT));
  // Fills exactly `count` items, because the read lock has been held since GetCount; a list that
  // grew meanwhile would write past the block.
  for (CStdNode* at = lines->GetFirst(); at; at = lines->GetNext(at)) GuideOf(at)->GetData(item++);
  return SendToTransport(transport, &record->header, context);
}

HRESULT CKWDoc::WriteLayerRecord(CStdNode* layer, int32_t index, IUnknown* transport, void* context) {
  const auto* source = layer ? static_cast<const CKWLayer*>(layer->Data()) : nullptr;
  if (!source) return E_INVALIDARG;
  const size_t name_length = std::strlen(source->name);
  std::vector<uint8_t> block;
  try {
    // The name follows the fixed part with its terminating zero, so Ink adds 4 bytes.
    block.resize(sizeof(tagORVLAYER_RT) + name_length + 1);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  auto* record = reinterpret_cast<tagORVLAYER_RT*>(block.data());
  FillHeader(record->header, static_cast<uint32_t>(block.size()), kRecordLayer);
  record->flags = source->flags & kLayerBits;
  record->name = sizeof(tagORVLAYER_RT) - sizeof(tagORVTRANSPORTHEADER_RT);
  record->index = index;
  std::memcpy(block.data() + sizeof(tagORVLAYER_RT), static_cast<const char*>(source->name), name_length + 1);
  return SendToTransport(transport, &record->header, context);
}

// Events are dropped while the UI manager is null, the same test AddPage makes before its page
// event.
void CKWDoc::SendToolEvent(uint32_t code, const void* payload) {
  if (ui_manager_) aggregate_->Document().SendEvent(code, payload);
}
