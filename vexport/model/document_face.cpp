// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/document_face.h"

#include <atomic>
#include <cstring>
#include <new>

#include "vexport/model/color.h"
#include "vexport/model/document.h"
#include "vexport/model/document_print.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/objects_face.h"
#include "vexport/model/progress.h"
#include "vexport/objects/bound_rect.h"
#include "vexport/objects/document_identity.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {

// Callers reach the document through this face: a method typically fetches it from link_, answers
// E_UNEXPECTED when it is gone, checks the arguments and turns the document's own codes into
// HRESULTs. Drawing is not done here but passed to a table of functions held in this pointer, so
// SetPageDrawing has to run first or the drawing methods answer E_NOTIMPL. DrawPage and PrintPages
// only translate option arrays into flags and continue in their Ex forms. The drawing calls share
// DrawWith, which adds the background colour and the progress display.
std::atomic<const tagPAGEDRAWING*> g_drawing{nullptr};

// The name with its terminator when it fits the buffer.
HRESULT CopyName(const CKString& name, char* buffer, int32_t size) {
  const size_t length = std::strlen(name);
  // The negative test comes first because the cast would turn such a size into a huge one. "Layer"
  // needs 6 bytes; with 5 the buffer is left untouched.
  if (size < 0 || length + 1 > static_cast<size_t>(size)) return kBufferTooSmall;
  std::memcpy(buffer, static_cast<const char*>(name), length + 1);
  return S_OK;
}

// A neighbour's name: at the end of the list an empty string and S_FALSE.
HRESULT NeighbourName(int32_t code, const CKString& name, char* buffer, int32_t size) {
  if (code == kLayerNotFound) return kNoSuchLayer;
  // Even this answer needs room for the terminator, so a size of 0 gives kBufferTooSmall instead
  // of S_FALSE.
  if (code == kNoLayerAbove || code == kNoLayerBelow) return CopyName(CKString(""), buffer, size) == S_OK ? S_FALSE : kBufferTooSmall;
  if (!LayerCallSucceeded(code)) return E_FAIL;
  return CopyName(name, buffer, size);
}

// The objects of every layer of the page, and of the master page under it unless it is left out.
uint32_t PageObjects(CKWDoc* document, int32_t page, uint32_t content_flags) {
  if ((content_flags & kContentSelectedOnly) != 0) return document->GetSelectionCount(document->GetPage(page));
  uint32_t total = document->GetPageObjectCount(static_cast<uint32_t>(page));
  // Page 0 is the master itself, so it is not added a second time. With 10 objects on page 3 and 4
  // on the master, page 3 counts 14 and page 0 counts 4.
  if ((content_flags & kContentNoMaster) == 0 && page != 0) total += document->GetPageObjectCount(0);
  return total;
}

// A progress shown over a total while the face draws or prints, hidden and released after.
class ShownProgress {
 public:
  ShownProgress(const char* caption, uint32_t total) {
    // Without a caption, or when no progress can be created, link_ keeps a null pointer; Step and
    // Data then both return null and the destructor does nothing.
    if (caption == nullptr) return;
    link_.total = total;
    link_.progress = CreateProgress();
    if (link_.progress == nullptr) return;
    link_.progress->SetText(caption);
    link_.progress->SetRange(0, static_cast<int32_t>(total));
    link_.progress->Show(1);
  }
  ~ShownProgress() {
    if (link_.progress == nullptr) return;
    link_.progress->Show(0);
    link_.progress->Release();
  }
  // Copying is ruled out because Data hands out the address of link_ and the destructor releases
  // the progress, which a second object would release again.
  ShownProgress(const ShownProgress&) = delete;
  ShownProgress& operator=(const ShownProgress&) = delete;
  // Step and Data belong together: the callback is given only when there is a link for it to work
  // on. Both are valid only while this object lives.
  void (*Step() const)(void*) { return link_.progress != nullptr ? ProgressStepCallback : nullptr; }
  void* Data() { return link_.progress != nullptr ? &link_ : nullptr; }

 private:
  tagORVPROGRESSLINK link_{0, nullptr};
};

// The sign is tested before the cast, which would otherwise turn -1 into a very large page index.
bool HasPage(CKWDoc* document, int32_t page) { return page >= 0 && document->GetPage(static_cast<uint32_t>(page)) != nullptr; }

}  // namespace

// Only the pointer is kept, so the table must outlive its use. Passing null turns the drawing
// methods off again.
void SetPageDrawing(const tagPAGEDRAWING* drawing) { g_drawing = drawing; }
const tagPAGEDRAWING* PageDrawing() { return g_drawing; }

// The values go in as left, right, top, bottom, unlike RECT, which holds left, top, right, bottom.
tagORVRECTD ToUserRect(const view::CScrMapper* mapper, const RECT& rect) {
  return {mapper->DBtoUSx(rect.left), mapper->DBtoUSx(rect.right), mapper->DBtoUSy(rect.top),
          mapper->DBtoUSy(rect.bottom)};
}

// The count itself travels in the HRESULT, so a positive value is a number of pages and -1 means
// there is no document.
HRESULT CDoc_IOrvaneDocument::CountPages() {
  CKWDoc* document = link_.Document();
  return document != nullptr ? document->GetPageCount() : -1;
}

HRESULT CDoc_IOrvaneDocument::InsertPage(int32_t page) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (!HasPage(document, page)) return E_INVALIDARG;
  return document->AddPage(document->GetPage(static_cast<uint32_t>(page)), 1) != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CDoc_IOrvaneDocument::DeletePage(int32_t page) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (!HasPage(document, page)) return E_INVALIDARG;
  return document->DeletePage(document->GetPage(static_cast<uint32_t>(page))) != 0 ? S_OK : E_FAIL;
}

HRESULT CDoc_IOrvaneDocument::AddLayer(const char* name, const char* reference) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (name == nullptr) return E_INVALIDARG;
  // The reference is optional: with one, the layer is inserted relative to that named layer; null
  // takes the plain AddLayer path.
  const int32_t code = reference != nullptr ? document->InsertLayer(name, 1, 0, 1, reference, 1, 0)
                                            : document->AddLayer(name, 1, 0, 1, 1, 0);
  if (LayerCallSucceeded(code)) return S_OK;
  if (code == kLayerNameUsed) return kLayerExists;
  if (code == kLayerNotFound) return kNoSuchLayer;
  return E_FAIL;
}

HRESULT CDoc_IOrvaneDocument::DeleteLayer(const char* name) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (name == nullptr) return E_INVALIDARG;
  const int32_t code = document->DeleteLayer(name, 0);
  if (LayerCallSucceeded(code)) return S_OK;
  if (code == kLayerNotFound) return kNoSuchLayer;
  // The document refuses to delete its only layer, and the caller gets a code of its own for that
  // case.
  if (code == kLayerIsTheOnlyOne) return kLastLayer;
  return E_FAIL;
}

HRESULT CDoc_IOrvaneDocument::GetLayerInfo(const char* name, int32_t* info) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (name == nullptr || info == nullptr) return E_INVALIDARG;
  // The state is read into locals first, so info is left unchanged on failure. It must have room
  // for three values, stored as visible, locked, printable, which is not the argument order of
  // GetLayerState.
  int32_t visible = 0, printable = 0, locked = 0;
  if (document->GetLayerState(name, &visible, &printable, &locked, nullptr) == 0) return E_FAIL;
  info[0] = visible;
  info[1] = locked;
  info[2] = printable;
  return S_OK;
}

HRESULT CDoc_IOrvaneDocument::SetLayerInfo(const char* name, const int32_t* info) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (name == nullptr || info == nullptr) return E_INVALIDARG;
  // The three values are taken in the order GetLayerInfo stores them, so a caller can read them,
  // change one and write the array back. The same name is given twice, so the layer keeps its
  // name.
  const int32_t code = document->ModifyLayer(name, name, info[0], info[1], info[2], 0, 1, 0);
  if (LayerCallSucceeded(code)) return S_OK;
  return code == kLayerNotFound ? kNoSuchLayer : E_FAIL;
}

HRESULT CDoc_IOrvaneDocument::GetFirstLayerName(char* buffer, int32_t size) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (buffer == nullptr) return E_INVALIDARG;
  CKString name;
  document->GetFirstLayerName(&name);
  return CopyName(name, buffer, size);
}

HRESULT CDoc_IOrvaneDocument::GetLastLayerName(char* buffer, int32_t size) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (buffer == nullptr) return E_INVALIDARG;
  CKString name;
  document->GetLastLayerName(&name);
  return CopyName(name, buffer, size);
}

// No position is kept between calls: the neighbour is looked up from the given name. To walk the
// layers, start with GetFirstLayerName and feed each returned name back in until S_FALSE arrives
// with an empty string.
HRESULT CDoc_IOrvaneDocument::GetNextLayerName(char* buffer, int32_t size, const char* name) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (buffer == nullptr || name == nullptr) return E_INVALIDARG;
  CKString next;
  return NeighbourName(document->GetNextLayerName(name, &next), next, buffer, size);
}

HRESULT CDoc_IOrvaneDocument::GetPrevLayerName(char* buffer, int32_t size, const char* name) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (buffer == nullptr || name == nullptr) return E_INVALIDARG;
  CKString previous;
  return NeighbourName(document->GetPrevLayerName(name, &previous), previous, buffer, size);
}

HRESULT CDoc_IOrvaneDocument::CreateMapper(view::CScrMapper** mapper, int32_t unit_index) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (mapper == nullptr) return E_INVALIDARG;
  *mapper = nullptr;
  // Index 0 selects the document's own user unit. It is copied because FreeMapper later frees the
  // mapper's unit, which must not be the one the document uses.
  tagUNIT* unit = unit_index != 0 ? NewUnit(unit_index) : CopyUnit(document->GetUserUnit());
  // A unit with a zero numerator is refused here, before any mapper is built on it.
  if (unit == nullptr || unit->numerator == 0) {
    FreeUnit(unit);
    return E_FAIL;
  }
  auto* made = new (std::nothrow) view::CScrMapper;
  if (made == nullptr) {
    FreeUnit(unit);
    return E_OUTOFMEMORY;
  }
  // From here the unit goes with the mapper and is no longer freed in this method; FreeMapper does
  // that.
  made->OInit(document->GetAttachedData(), unit, nullptr);
  const POINT origin = document->GetOrigin();
  made->SetOrigin(&origin);
  *mapper = made;
  return S_OK;
}

HRESULT CDoc_IOrvaneDocument::FreeMapper(view::CScrMapper* mapper) {
  if (mapper == nullptr) return E_INVALIDARG;
  // The unit is freed separately because releasing the mapper does not take care of it, and it is
  // fetched first because the mapper may be gone after Release. Mappers from CreateMapper should
  // therefore end here and not with a bare Release.
  FreeUnit(const_cast<tagUNIT*>(mapper->GetUserUnit()));
  mapper->Release();
  return S_OK;
}

HRESULT CDoc_IOrvaneDocument::GetLayerPosition(tagORVPOSITION* position, int32_t page, const char* name) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (position == nullptr || name == nullptr) return E_INVALIDARG;
  // Cleared before the page and layer are looked up, so a failed search leaves two nulls and no
  // stale nodes.
  position->layer = nullptr;
  position->page = nullptr;
  if (!HasPage(document, page)) return E_INVALIDARG;
  CNode* sheet = document->GetPage(static_cast<uint32_t>(page));
  CNode* layer = nullptr;
  if (!LayerCallSucceeded(document->FindLayer(sheet, name, &layer)) || layer == nullptr) return E_INVALIDARG;
  position->layer = layer;
  position->page = sheet;
  return S_OK;
}

HRESULT CDoc_IOrvaneDocument::GetPaperRect(view::CScrMapper* mapper, tagORVRECTD* rect) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (mapper == nullptr || rect == nullptr) return E_INVALIDARG;
  *rect = ToUserRect(mapper, document->GetAttachedData()->page);
  return S_OK;
}

HRESULT CDoc_IOrvaneDocument::GetPageContentRect(view::CScrMapper* mapper, tagORVRECTD* rect, int32_t page) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (mapper == nullptr || rect == nullptr || !HasPage(document, page)) return E_INVALIDARG;
  tagBOUNDRECT bounds;
  // A page without object bounds is no error: the answer is S_FALSE and rect keeps its old
  // contents.
  if (document->GetObjectsBounds(document->GetPage(static_cast<uint32_t>(page)), 0, &bounds) == 0) return S_FALSE;
  *rect = ToUserRect(mapper, RECT{bounds.left, bounds.top, bounds.right, bounds.bottom});
  return S_OK;
}

HRESULT CDoc_IOrvaneDocument::GetSelectionRect(view::CScrMapper* mapper, tagORVRECTD* rect, int32_t page) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  IOrvaneObjects2* objects = nullptr;
  if (link_.QueryInterface(IID_IOrvaneObjects2, reinterpret_cast<void**>(&objects)) != S_OK) return E_FAIL;
  int32_t selection_page = -1;
  const HRESULT result = objects->GetSelectionInfo(&selection_page, nullptr, nullptr, mapper, nullptr, rect);
  // Released before the result is examined, so every path below has already given the interface
  // back.
  objects->Release();
  if (result != S_OK) return result;
  // The rectangle was passed straight to the query, so it may be filled even when the selection
  // lies on another page. Callers have to tell S_OK from S_FALSE before using it.
  return selection_page == page ? S_OK : S_FALSE;
}

HRESULT CDoc_IOrvaneDocument::DrawPage(HDC dc, const RECT* device, tagORVRENDERINFO* info, int32_t page,
                                       view::CScrMapper* mapper, const tagORVRECTD* source,
                                       const tagORVDRAWOPTIONS* options, int32_t selection_only,
                                       const tagORVRECTD* clip, HRGN region) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  if (options == nullptr) return E_INVALIDARG;
  const int32_t* o = options->option;
  uint32_t flags = 0;
  if (o[0] != 0) flags |= 0xC000;
  if (o[1] != 0) flags |= 0x0010;
  // The entries stand for options 2 to 8 in order, so their positions matter. Options 0 and 2
  // together give 0xC000 | 0x0020 = 0xC020, and option 7 sets the two bits of 0x1800.
  const uint32_t switched[] = {0x0020, 0x0040, 0x0080, 0x0100, 0x0200, 0x1800, 0x2000};
  for (int i = 0; i < 7; ++i)
    if (o[2 + i] != 0) flags |= switched[i];
  // This form has no mask, background or caption, so no progress is shown. The remaining pointers
  // are checked by the called method.
  return DrawPageEx(dc, nullptr, device, page, mapper, source, clip, region, info, flags,
                    selection_only != 0 ? kContentSelectedOnly : 0, nullptr, 0, nullptr);
}

HRESULT CDoc_IOrvaneDocument::PrintPages(HDC dc, tagORVRENDERINFO* info, const tagORVPRINTOPTIONS* options,
                                         const char* document_name) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  if (dc == nullptr || info == nullptr || options == nullptr) return E_INVALIDARG;
  tagORVPRINTRECORD record{};
  record.scale = options->scale;
  // The position in this table is the option's index, and the bits do not rise with it: options 0
  // and 3 set 0x20 | 0x01 = 0x21.
  const int32_t switched[] = {0x20, 0x40, 0x80, 0x01, 0x02, 0x04, 0x08, 0x10, 0x100, 0x200, 0x400, 0x800};
  for (int i = 0; i < 12; ++i)
    if (options->option[i] != 0) record.flags |= switched[i];
  // Two numbers share one word, copies in the upper half and the first page in the lower:
  // 0x00020005 means 2 copies starting at page 5.
  record.copies = static_cast<int32_t>(options->copies_and_first >> 16);
  record.first_page = static_cast<int32_t>(options->copies_and_first & 0xFFFFu);
  record.last_page = options->last_page;
  return PrintPagesEx(dc, info, &record, document_name, nullptr);
}

HRESULT CDoc_IOrvaneDocument::GetDocInfo(tagORVDOCINFO* info) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (info == nullptr) return E_INVALIDARG;
  document->GetPageSetup(info);
  return S_OK;
}

HRESULT CDoc_IOrvaneDocument::SetDocInfo(uint32_t mask, const tagORVDOCINFO* info) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (info == nullptr) return E_INVALIDARG;
  document->SetPageSetup(mask, info);
  return S_OK;
}

// The record arrives by value, so the background and the progress callback can be filled in
// without changing the caller's. A kind of 0 leaves the render info alone; any other needs a
// non-null info, which the calling methods check beforehand.
template <typename Draw>
HRESULT CDoc_IOrvaneDocument::DrawWith(tagPAGEDRAW draw, const tagCOLORDATA* background, const char* caption,
                                       uint16_t kind, Draw call) {
  if (kind != 0) SetRenderKind(draw.info, kind);
  CColor* paper = nullptr;
  if (background != nullptr) {
    // Colour data has a variable length, given by the name's offset, its characters and the
    // terminator: the name "Red" adds 4 bytes to the offset.
    paper = new (std::nothrow) CColor(background, kColorDataNameAt + std::strlen(background->name) + 1);
    if (paper == nullptr) return E_OUTOFMEMORY;
  }
  draw.background = paper;
  HRESULT result;
  {
    // Objects are counted only when a caption asks for progress. The inner block hides and
    // releases the progress as soon as drawing ends, while the background is still held.
    ShownProgress progress(caption, caption != nullptr ? PageObjects(draw.document, draw.page, draw.content_flags) : 0);
    draw.step = progress.Step();
    draw.step_data = progress.Data();
    result = call(draw);
  }
  // The drawing call uses this colour through draw.background, so it can be released only after
  // the call has returned.
  if (paper != nullptr) paper->Release();
  return result;
}

HRESULT CDoc_IOrvaneDocument::DrawPageEx(HDC dc, HDC mask_dc, const RECT* device, int32_t page,
                                         view::CScrMapper* mapper, const tagORVRECTD* source,
                                         const tagORVRECTD* clip, HRGN region, tagORVRENDERINFO* info,
                                         uint32_t draw_flags, uint32_t content_flags,
                                         const tagCOLORDATA* background, int32_t extra,
                                         const char* progress_caption) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (dc == nullptr || device == nullptr || mapper == nullptr || source == nullptr || info == nullptr)
    return E_INVALIDARG;
  // Read once into a local, so the null test and the later call use the same table even if another
  // is set in between. The render methods below do the same.
  const tagPAGEDRAWING* drawing = g_drawing;
  if (drawing == nullptr || drawing->to_dc == nullptr) return E_NOTIMPL;
  // The null background and the two null step fields are placeholders that DrawWith replaces in
  // its own copy.
  const tagPAGEDRAW draw{document, nullptr, page, mapper, source, clip, region, info,
                         draw_flags, content_flags, extra, nullptr, nullptr};
  return DrawWith(draw, background, progress_caption, 0,
                  [&](const tagPAGEDRAW& d) { return drawing->to_dc(d, dc, mask_dc, device); });
}

HRESULT CDoc_IOrvaneDocument::RenderPageToBitmap(HBITMAP bitmap, HBITMAP mask, const RECT* device, int32_t page,
                                                 view::CScrMapper* mapper, const tagORVRECTD* source,
                                                 const tagORVRECTD* clip, HRGN region, tagORVRENDERINFO* info,
                                                 uint32_t draw_flags, uint32_t content_flags,
                                                 const tagCOLORDATA* background, const char* progress_caption) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (bitmap == nullptr || device == nullptr || mapper == nullptr || source == nullptr || info == nullptr ||
      !HasPage(document, page))
    return E_INVALIDARG;
  const tagPAGEDRAWING* drawing = g_drawing;
  // Each entry of the table is optional: a missing bitmap function disables only this method and
  // leaves the other kinds of output usable.
  if (drawing == nullptr || drawing->to_bitmaps == nullptr) return E_NOTIMPL;
  const tagPAGEDRAW draw{document, nullptr, page, mapper, source, clip, region, info,
                         draw_flags, content_flags, 0, nullptr, nullptr};
  return DrawWith(draw, background, progress_caption, kRenderBitmap,
                  [&](const tagPAGEDRAW& d) { return drawing->to_bitmaps(d, bitmap, mask, device); });
}

HRESULT CDoc_IOrvaneDocument::RenderPageToMetafile(HMETAFILE* metafile, HMETAFILE* mask, int32_t page,
                                                   view::CScrMapper* mapper, const tagORVRECTD* source,
                                                   const tagORVRECTD* clip, HRGN region, tagORVRENDERINFO* info,
                                                   uint32_t draw_flags, uint32_t content_flags,
                                                   const tagCOLORDATA* background, int32_t extra,
                                                   const char* progress_caption) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (metafile == nullptr || mapper == nullptr || source == nullptr || info == nullptr || !HasPage(document, page))
    return E_INVALIDARG;
  const tagPAGEDRAWING* drawing = g_drawing;
  if (drawing == nullptr || drawing->to_metafiles == nullptr) return E_NOTIMPL;
  const tagPAGEDRAW draw{document, nullptr, page, mapper, source, clip, region, info,
                         draw_flags, content_flags, extra, nullptr, nullptr};
  // The lambda captures by reference, which holds because DrawWith runs it before returning. The
  // mask may be null, as only the metafile pointer is checked.
  return DrawWith(draw, background, progress_caption, kRenderMetafile,
                  [&](const tagPAGEDRAW& d) { return drawing->to_metafiles(d, metafile, mask); });
}

HRESULT CDoc_IOrvaneDocument::RenderPageToEnhMetafile(HENHMETAFILE* metafile, HENHMETAFILE* mask, int32_t page,
                                                      view::CScrMapper* mapper, const tagORVRECTD* source,
                                                      const tagORVRECTD* clip, HRGN region,
                                                      tagORVRENDERINFO* info, uint32_t draw_flags,
                                                      uint32_t content_flags, const tagCOLORDATA* background,
                                                      int32_t size_switch, const char* progress_caption) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (metafile == nullptr || mapper == nullptr || source == nullptr || info == nullptr || !HasPage(document, page))
    return E_INVALIDARG;
  const tagPAGEDRAWING* drawing = g_drawing;
  if (drawing == nullptr || drawing->to_enh_metafiles == nullptr) return E_NOTIMPL;
  const tagPAGEDRAW draw{document, nullptr, page, mapper, source, clip, region, info,
                         draw_flags, content_flags, 0, nullptr, nullptr};
  // Here size_switch goes directly to the drawing function, and the record's extra value stays 0,
  // unlike in the plain metafile method.
  return DrawWith(draw, background, progress_caption, kRenderEnhMetafile,
                  [&](const tagPAGEDRAW& d) { return drawing->to_enh_metafiles(d, metafile, mask, size_switch); });
}

HRESULT CDoc_IOrvaneDocument::PrintPagesEx(HDC dc, tagORVRENDERINFO* info, tagORVPRINTRECORD* record,
                                           const char* document_name, const char* progress_caption) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  // A null info is accepted only for a counting run, which the caller requests with
  // kPrintCounting.
  if (dc == nullptr || record == nullptr || (info == nullptr && (record->flags & kPrintCounting) == 0))
    return E_INVALIDARG;
  uint32_t total = 0;
  if (progress_caption != nullptr) {
    if ((record->flags & kPrintSelectedOnly) != 0) {
      total = document->GetSelectionCount(document->GetSelectionPage());
    } else {
      // Both ends are included and the master is added once for each page. Pages 1 and 2 with 10
      // and 20 objects over a master with 3 give 13 + 23 = 36.
      for (int32_t page = record->first_page; page <= record->last_page; ++page)
        total += document->GetPageObjectCount(static_cast<uint32_t>(page)) + document->GetPageObjectCount(0);
    }
    // A trial run on a copy finds the number of sheets, so the caller's flags and fields are not
    // changed by it. If it reports 2 sheets, a total of 36 becomes 72; if it fails, the total
    // stays as counted. Without a caption this run is skipped.
    tagORVPRINTRECORD counting = *record;
    counting.flags |= kPrintCounting | kPrintCountSheets;
    if (PrintDocument(document, dc, info, &counting, document_name, nullptr, nullptr) >= 0)
      total *= static_cast<uint32_t>(counting.sheet_count);
  }
  ShownProgress progress(progress_caption, total);
  // The result is computed before progress is destroyed, so the callback and its data stay valid
  // for the whole print run.
  return PrintDocument(document, dc, info, record, document_name, progress.Step(), progress.Data());
}

HRESULT CDoc_IOrvaneDocument::SetChangeCallback(DocumentChangeCallback callback, intptr_t user) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  document->SetModifiedCallback(callback, user);
  return S_OK;
}

}  // namespace vexport
