// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/transport/export_side.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "kba/components.h"
#include "kba/orv_object.h"
#include "kba/orv_selection.h"
#include "kba/orv_undo.h"
#include "kba/orv_view.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/document/palette.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/model/color.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/objects/rect_union.h"
#include "kba/style_create.h"
#include "kba/vector/styles/style_records_layout.h"
#include "kba/vector/calendar/calendar_layout.h"
#include "kba/vector/transport/document_part.h"
#include "kba/vector/transport/record_check.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/com/com.h"

// What one transfer into the document has set and seen so far.
struct ExportContext {
  // Page that incoming objects, guide lines and drops go to. It starts at 1, an active-position
  // record overwrites it, and a page record that is taken replaces it with the number of the page
  // just inserted.
  uint32_t page = 1;
  // Counts page-end records, so it is the zero-based index of the source page now arriving. The
  // page filter compares it with wanted_page, which by default selects the records before the
  // first page end.
  uint32_t pages_seen = 0;
  uint32_t wanted_page = 0;
  uint32_t layer = 0;
  // Styles made by the transfer, each holding one use until the transfer ends.
  std::vector<uint32_t> created_styles;
  // The begin markers of the groups whose end has not come yet, innermost last.
  std::vector<tagOBJECTDATA> open_groups;
  // Begin's argument, stored untouched and handed as a pointer to the zoom storage when a zoom
  // record comes, so whatever it points to must still be valid then.
  intptr_t value = 0;
  // Both coordinates at -1 mean that no drop position was given, and colour and style drops then
  // answer S_FALSE.
  POINT drop{-1, -1};
  uint32_t tolerance = 0;
  // Zeroed at the start, so a setup record shorter than the structure leaves the remaining fields
  // at zero.
  tagORVPAGESETUP setup{};
  uint32_t flags = 0;
};

namespace {

// Bits of the context's flags.
constexpr uint32_t kTakeLayers = 0x1;
constexpr uint32_t kTakeAllPages = 0x2;
constexpr uint32_t kTakeWantedPages = 0x4;
constexpr uint32_t kTakeGuideLines = 0x8;
constexpr uint32_t kReservedOn = 0x10;
constexpr uint32_t kSelectReceived = 0x20;
constexpr uint32_t kSetupKept = 0x40;
constexpr uint32_t kTakeSetupAndPalettes = 0x80;
// Without any option set, a transfer takes layers and the wanted page. Guide lines, page setup and
// palettes are skipped until SetOption turns their bits on.
constexpr uint32_t kDefaultFlags = kTakeLayers | kTakeWantedPages | kReservedOn;

// A transport side that hands every record to the export side within one running transfer: the
// calendar layout sends its objects through it, as an import sends its records.
class ReturnSide final : public IOrvTransportSide {
 public:
  // Holds two plain pointers and no references, so both the side and the transfer's context must
  // outlive this object.
  ReturnSide(IOrvTransportSide* side, void* context) : side_(side), context_(context) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    // Hands out the pointer without counting a reference, which matches the constant AddRef and
    // Release below.
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvTransportSide)) return E_NOINTERFACE;
    *out = static_cast<IOrvTransportSide*>(this);
    return S_OK;
  }
  // Lives on the stack of one record's handling.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  // The context passed in is ignored and the stored one used, so the objects sent through here
  // land on the page, layer and open group of the running transfer.
  HRESULT Receive(tagORVTRANSPORTHEADER_RT* record, uint32_t flags, void*) override {
    return side_->Receive(record, flags, context_);
  }
  // The outer transfer is already begun and will be ended by its own sender, so a nested sender
  // can neither start nor finish one here.
  HRESULT Begin(void**, intptr_t) override { return E_NOTIMPL; }
  HRESULT End(void*, intptr_t) override { return E_NOTIMPL; }
  HRESULT SetOption(void*, uint32_t, intptr_t) override { return E_NOTIMPL; }

 private:
  IOrvTransportSide* const side_;
  void* const context_;
};

// Indexed by option number: option 1 selects what is received, 3 takes layers, 4 the wanted page,
// 5 guide lines, 6 all pages and 10 setup and palettes. A zero entry means that SetOption ignores
// the number unless it has its own case there.
constexpr uint32_t kFlagOfOption[] = {0, kSelectReceived, 0, kTakeLayers, kTakeWantedPages, kTakeGuideLines,
                                      kTakeAllPages, 0, 0, 0, kTakeSetupAndPalettes};

// The undo step of styles and colours applied to objects.
constexpr uint32_t kUndoNameApplyStyles = 2243;
// The hit test of a drop: the topmost object, through groups, within the tolerance.
constexpr int32_t kDropFindFlags = 121;
constexpr uint32_t kPageSetupKept = sizeof(tagORVPAGESETUP);
// What an applied colour becomes, in the low byte of its record's first word.
constexpr uint8_t kColorToPen = 1;
constexpr uint8_t kColorToFill = 2;

DEFINE_GUID(CLSID_BitmapObj, 0x1BE7FFDA, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_TextObj, 0x1BE7FFD1, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_TableObj, 0x1BE7FFDF, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);

// The class of the style a style record makes.
const CLSID* StyleClass(uint32_t type) {
  // A null answer is how Handle learns that the record is not a style, so a new style record type
  // needs its case here to be accepted.
  switch (type) {
    case kRecordFill: return &CLSID_ObjFillStyle;
    case kRecordTransparency: return &CLSID_ObjTranspStyle;
    case kRecordPen: return &CLSID_ObjPenStyle;
    case kRecordShadow: return &CLSID_ObjShadowStyle;
    case kRecordBitmap: return &CLSID_BitmapStyle;
    case kRecordArrow: return &CLSID_ArrowStyle;
    case kRecordFont: return &CLSID_TTFontStyle;
    case kRecordParagraph: return &CLSID_ParStyle;
    case kRecordText: return &CLSID_TextStyle;
    default: return nullptr;
  }
}

// The class of the drawing object an object record makes.
const CLSID* ObjectClass(uint32_t type) {
  // Older and newer record types share one class where both describe the same kind of object; the
  // object's ApplyRecord receives the record as it came and has to tell the forms apart.
  switch (type) {
    case kRecordRectangle: return &CLSID_RectObj;
    case kRecordEllipse: return &CLSID_EllipseObj;
    case kRecordStar:
    case kRecordStarOlder: return &CLSID_StarObj;
    case kRecordCurve:
    case kRecordIntegerCurve: return &CLSID_CurveObj;
    case kRecordBitmapObject: return &CLSID_BitmapObj;
    case kRecordTextFrame:
    case kRecordTextFrameOlder: return &CLSID_TextObj;
    case kRecordTable: return &CLSID_TableObj;
    default: return nullptr;
  }
}

bool PageFilterPasses(const ExportContext& context) {
  // With wanted_page at 2, records pass only after two page ends have been counted and before the
  // third. Taking all pages makes the index irrelevant.
  return (context.flags & kTakeAllPages) || context.wanted_page == context.pages_seen;
}


// The selection's changes between its hold and release codes, which send one pair of events.
class SelectionChange {
 public:
  // A null selection is accepted and makes the whole guard do nothing. The pointer is not counted,
  // so declare the guard after the smart pointer that owns the selection; it is then destroyed
  // first.
  explicit SelectionChange(IOrvSelection* selection) : selection_(selection) {
    if (selection_) selection_->Control(kSelectionHold);
  }
  ~SelectionChange() {
    if (selection_) selection_->Control(kSelectionRelease);
  }
  SelectionChange(const SelectionChange&) = delete;
  SelectionChange& operator=(const SelectionChange&) = delete;

 private:
  IOrvSelection* const selection_;
};

}  // namespace

COrvExportSide::COrvExportSide(CDocUnknown* aggregate)
    : COrvUnknownNested<IOrvTransportSide>(aggregate), aggregate_(aggregate) {}

HRESULT COrvExportSide::Begin(void** context, intptr_t value) {
  if (!context) return E_INVALIDARG;
  *context = nullptr;
  auto* made = new (std::nothrow) ExportContext;
  if (!made) return E_INVALIDARG;
  made->value = value;
  made->flags = kDefaultFlags;
  // Layers made by this transfer are told apart from the document's own by their value.
  if (auto layers = KvdDocumentPart(&IOrvDocument::GetVirtualLayers, aggregate_->Document())) {
    // A last layer of -1 makes the loop below run zero times, so a document that reports no layers
    // is left alone. The loop starts at 0 whatever the lowest layer is.
    int32_t lowest = 0, last = -1;
    if (SUCCEEDED(layers->GetLayerRange(&lowest, &last))) {
      const uint32_t id = kLayerValue;
      for (int32_t layer = 0; layer <= last; ++layer) {
        int64_t none = -1;
        layers->Properties(1, layer, &id, &none, 1);
      }
    }
  }
  *context = made;
  return S_OK;
}

HRESULT COrvExportSide::End(void* context, intptr_t) {
  auto* transfer = static_cast<ExportContext*>(context);
  if (!transfer) return E_INVALIDARG;
  IOrvDocument& document = aggregate_->Document();
  // The page setup is only stored while records arrive and is applied here, once, so when several
  // setup records come the document sees their final state.
  if (transfer->flags & kSetupKept) {
    if (auto layers = KvdDocumentPart(&IOrvDocument::GetVirtualLayers, document)) layers->SetPageSetup(&transfer->setup);
  }
  if (auto styles = KvdDocumentPart(&IOrvDocument::GetStyleManager, document)) {
    // Gives back the one use per style that the transfer held. Styles that received objects do use
    // are kept alive by those objects' own uses.
    for (uint32_t id : transfer->created_styles) styles->ReleaseUse(id);
  }
  // A transfer that stops inside groups would leave the document's undo recording suspended
  // for good: it is resumed once for every group left open.
  for (size_t open = 0; open < transfer->open_groups.size(); ++open) KvdUndoEnableTracking(&document);
  // The context is gone after this, so the caller must not pass it to any further call.
  delete transfer;
  return S_OK;
}

HRESULT COrvExportSide::SetOption(void* context, uint32_t option, intptr_t value) {
  auto* transfer = static_cast<ExportContext*>(context);
  // A missing context is not an error here, unlike in Receive and End: the option is simply
  // dropped.
  if (!transfer) return S_OK;
  switch (option) {
    case kSideOptionClearSelection:
      // This option acts at once and ignores its value; the others only change the context for
      // later records.
      if (auto selection = KvdDocumentPart(&IOrvDocument::GetSelection, aggregate_->Document())) selection->DeselectAll();
      break;
    case kSideOptionWantedPage: transfer->wanted_page = static_cast<uint32_t>(value); break;
    case kSideOptionDropPosition:
      // The value is the address of a POINT, copied now so that the caller need not keep it. A
      // null address leaves the earlier position in force.
      if (value) std::memcpy(&transfer->drop, reinterpret_cast<const void*>(value), sizeof transfer->drop);
      break;
    case kSideOptionHitTolerance: transfer->tolerance = static_cast<uint32_t>(value); break;
    default:
      if (option < std::size(kFlagOfOption) && kFlagOfOption[option]) {
        // Only bit 0 of the value counts: 1 sets the flag and 0 clears it, but so does 2. Clearing
        // option 4, for example, turns off the default taking of the wanted page.
        transfer->flags = (value & 1) ? transfer->flags | kFlagOfOption[option] : transfer->flags & ~kFlagOfOption[option];
      }
      break;
  }
  return S_OK;
}

HRESULT COrvExportSide::Receive(tagORVTRANSPORTHEADER_RT* record, uint32_t flags, void* context) {
  if (!record || !context) return E_INVALIDARG;
  // Whatever the sender, the record is read only once it is known to be sound, and a raw handle
  // of a preview image or a metafile is never taken from it.
  const HRESULT checked = CheckTransportRecord(record, record->size, RecordOrigin::kOutside);
  if (FAILED(checked)) return checked;
  // The upper half of the type carries modifiers and the lower half the record type. A type of
  // 0x00010051 is handled as 0x51, that is 81, with 0x00010000 set aside.
  const uint32_t high = record->type & 0xFFFF0000;
  record->type &= 0xFFFF;
  // Records for the selection bypass the context entirely: page filter, layer and open groups play
  // no part.
  const HRESULT result = (flags & kReceiveApplyToSelection)
                             ? ApplyToSelection(record)
                             : Handle(record, flags, *static_cast<ExportContext*>(context));
  // The type was trimmed in the sender's own record, so the upper half is put back on success and
  // failure alike.
  record->type |= high;
  // Hides the handler's answer, S_FALSE included. Bad arguments and a record that fails the check
  // have already returned above and are still reported.
  return (high & kRecordIgnoreFailure) ? S_OK : result;
}

HRESULT COrvExportSide::Handle(tagORVTRANSPORTHEADER_RT* record, uint32_t flags, ExportContext& context) {
  const uint32_t type = record->type;
  if (const CLSID* clsid = ObjectClass(type)) {
    // Objects of other pages are skipped with S_FALSE, a success code, so a sender that tests only
    // for failure carries on with the next record.
    return PageFilterPasses(context) ? ReceiveObject(*clsid, record, flags, context) : S_FALSE;
  }
  // Styles are not subject to the page filter: they are created even while the records of an
  // unwanted page go by.
  if (StyleClass(type)) return ReceiveStyle(record, context);
  switch (type) {
    case kRecordActivePosition: {
      const auto* position = reinterpret_cast<const tagORVACTIVEPOSITION_RT*>(record);
      context.page = position->page;
      context.layer = position->layer;
      return S_OK;
    }
    case kRecordPreviewImage:
    case kRecordLayerEnd: return S_OK;
    case kRecordPage: return ReceivePage(record, context);
    case kRecordGuideLines: return ReceiveGuideLines(record, context);
    case kRecordPageEnd: return ReceivePageEnd(context);
    case kRecordLayer: return ReceiveLayer(record, context);
    case kRecordZoomState: return ReceiveZoomState(context);
    case kRecordPageSetup: {
      if (!(context.flags & kTakeSetupAndPalettes)) return S_FALSE;
      // The setup begins with its own length, which is copied along with it. A length above the
      // structure's size is cut to that size, so the copy never runs past context.setup; a shorter
      // one overwrites only the leading bytes.
      const uint32_t length = std::min(RecordGet<uint32_t>(record, kTransportHeaderSize), kPageSetupKept);
      std::memcpy(&context.setup, reinterpret_cast<const uint8_t*>(record) + kTransportHeaderSize, length);
      context.flags |= kSetupKept;
      return S_OK;
    }
    case kRecordPalette: return ReceivePalette(record, context);
    // Groups and blends differ only in the class of their begin marker; both are closed by the
    // same group-end record.
    case kRecordGroupBegin: return ReceiveGroupBegin(CLSID_BeginGroupObj, record, context);
    case kRecordBlendBegin: return ReceiveGroupBegin(CLSID_BeginGroupBlend, record, context);
    case kRecordGroupEnd: return ReceiveGroupEnd(record, flags, context);
    case kRecordApplyColor:
    case kRecordApplyStyles: return ReceiveDrop(record, flags, context);
    case 0:
    case 56: return E_NOTIMPL;
    case 62:
    case 63:
    case 64:
    case 82: return S_FALSE;
    case 80: return PageFilterPasses(context) ? ReceiveCalendarLayout(record, flags, context) : S_FALSE;
    // Names (81) and data (83) go into calendar_, which belongs to this side and not to the
    // transfer's context. The layout record (80) draws on it, and End does not reset it.
    case 81: return calendarNamesRecord(calendar_, record);
    case 83: return calendarDataRecord(calendar_, record);
    default: return E_INVALIDARG;
  }
}

HRESULT COrvExportSide::ReceiveCalendarLayout(const tagORVTRANSPORTHEADER_RT* record, uint32_t flags,
                                              ExportContext& context) {
  // The calendar's objects come back to this side within the same transfer.
  ReturnSide back(this, &context);
  // Objects sent through `back` re-enter Receive, so they are checked and filtered like any other
  // record.
  return calendarLayoutRecord(calendar_, record, &back, &context, flags, &aggregate_->Document());
}

HRESULT COrvExportSide::ReceiveStyle(tagORVTRANSPORTHEADER_RT* record, ExportContext& context) {
  try {
    // Room is made before the style exists, so the push_back below cannot throw and leave a style
    // whose use nobody would release.
    context.created_styles.reserve(context.created_styles.size() + 1);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  uint32_t id = kNoStyle;
  const HRESULT created = styleCreate(&id, aggregate_, *StyleClass(record->type), record);
  if (FAILED(created)) return created;
  // The new id is written into the sender's record, which is how the sender learns which style its
  // record became.
  record->id = id;
  context.created_styles.push_back(id);
  return S_OK;
}

HRESULT COrvExportSide::ReceivePage(const tagORVTRANSPORTHEADER_RT* record, ExportContext& context) {
  // Stricter than the filter for objects: with both page options off, no page is inserted, yet
  // objects of the wanted index still pass and land on the current page.
  const bool takes = (context.flags & kTakeAllPages) || ((context.flags & kTakeWantedPages) && PageFilterPasses(context));
  if (!takes) return S_OK;
  IOrvDocument& document = aggregate_->Document();
  if (auto selection = KvdDocumentPart(&IOrvDocument::GetSelection, document)) selection->DeselectAll();
  int32_t added = 0;
  const HRESULT inserted = document.InsertPage(static_cast<int32_t>(context.page), &added,
                                               reinterpret_cast<const tagORVPAGE_RT*>(record));
  if (FAILED(inserted)) return inserted;
  // Later objects and guide lines now go to the inserted page, and the next page record is
  // inserted relative to it.
  context.page = static_cast<uint32_t>(added);
  return inserted;
}

HRESULT COrvExportSide::ReceiveGuideLines(const tagORVTRANSPORTHEADER_RT* record, const ExportContext& context) {
  if (!(context.flags & kTakeGuideLines)) return S_OK;
  return aggregate_->Document().LoadGuideLines(static_cast<int32_t>(context.page),
                                               reinterpret_cast<const tagORVGUIDELINES_RT*>(record));
}

HRESULT COrvExportSide::ReceivePageEnd(ExportContext& context) {
  CKWDoc* data = aggregate_->Data();
  if (!data) return E_INVALIDARG;
  // Done at the first page end only, whichever page is wanted, and before the count moves on.
  if (context.pages_seen == 0) data->ProvideMarginGuides(data->GetMasterPage());
  ++context.pages_seen;
  return S_OK;
}

HRESULT COrvExportSide::ReceiveLayer(tagORVTRANSPORTHEADER_RT* record, ExportContext& context) {
  if (!(context.flags & kTakeLayers)) return S_OK;
  auto layers = KvdDocumentPart(&IOrvDocument::GetVirtualLayers, aggregate_->Document());
  if (!layers) return E_UNEXPECTED;
  int32_t lowest = 0, last = -1;
  HRESULT result = layers->GetLayerRange(&lowest, &last);
  int32_t added = 0;
  // The new layer is added relative to the last existing one and then becomes the target of the
  // objects that follow. When layers are not taken, context.layer keeps the value of the latest
  // position record.
  if (SUCCEEDED(result)) result = layers->AddLayerFromRecord(last, &added, reinterpret_cast<tagORVLAYER_RT*>(record));
  if (SUCCEEDED(result)) context.layer = static_cast<uint32_t>(added);
  return result;
}

HRESULT COrvExportSide::ReceiveZoomState(ExportContext& context) {
  auto zooms = KvdDocumentPart(&IOrvDocument::GetZoomStorage, aggregate_->Document());
  if (!zooms) return E_UNEXPECTED;
  return zooms->Load(aggregate_, reinterpret_cast<void*>(context.value));
}

HRESULT COrvExportSide::ReceivePalette(const tagORVTRANSPORTHEADER_RT* record, const ExportContext& context) {
  if (!(context.flags & kTakeSetupAndPalettes)) return S_FALSE;
  CKWDoc* data = aggregate_->Data();
  if (!data) return S_FALSE;
  const auto* bytes = reinterpret_cast<const uint8_t*>(record);
  const auto* head = reinterpret_cast<const tagORVPALETTE_RT*>(record);
  auto* palette = new (std::nothrow) CKWPalette;
  if (!palette) return S_FALSE;
  // The name's offset counts from the end of the transport header, whereas the colours start right
  // after the whole palette head.
  palette->Create(CKString(reinterpret_cast<const char*>(bytes + kTransportHeaderSize + head->name)), 0, 1);
  for (uint32_t i = 0; i < head->count; ++i) {
    tagCOLORDATALITE lite;
    // Copied out rather than read in place, since an entry's position in the record need not suit
    // the structure's alignment. Entry 2 starts 2 * kPaletteColorSize bytes after the head.
    std::memcpy(&lite, bytes + sizeof *head + kPaletteColorSize * i, sizeof lite);
    const CColor color(&lite);
    palette->AddColor(&color);
  }
  const BOOL inserted = data->InsertPalette(palette, -1);
  palette->Release();
  return inserted ? S_OK : S_FALSE;
}

HRESULT COrvExportSide::InsertFromRecord(REFCLSID clsid, const tagORVTRANSPORTHEADER_RT* record,
                                         const ExportContext& context, tagOBJECTDATA* placed) {
  void* made = nullptr;
  HRESULT result = KgiCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made);
  // A creation that reports success but yields no object becomes E_FAIL, so callers never see
  // success without an object.
  if (FAILED(result) || !made) return FAILED(result) ? result : E_FAIL;
  auto* object = static_cast<IOrvObject*>(made);
  IOrvDocument& document = aggregate_->Document();
  result = object->SetDocument(&document);
  // The object knows its document before it reads the record, and it enters the document only
  // after the record was accepted. A rejected record therefore leaves no half-made object in the
  // document.
  if (SUCCEEDED(result)) result = object->ApplyRecord(record);
  if (SUCCEEDED(result)) {
    result = document.InsertObject(object, static_cast<int32_t>(context.page), static_cast<int32_t>(context.layer),
                                   placed);
  }
  object->Release();
  if (SUCCEEDED(result) && !context.open_groups.empty() && placed->holder) {
    // Links the new object to the innermost open group. A nested begin marker links to the outer
    // group because it is pushed only after its insertion; an end marker links to its own begin
    // because it is inserted before the pop.
    placed->holder->group_link = context.open_groups.back().object;
  }
  return result;
}

void COrvExportSide::SelectReceived(const tagOBJECTDATA& placed, uint32_t flags, const ExportContext& context) {
  const bool select = (flags & kReceiveSelect) || (context.flags & kSelectReceived);
  // Clearing works without selecting: with only the clear flag, the selection ends up empty.
  if (!select && !(flags & kReceiveClearSelection)) return;
  auto selection = KvdDocumentPart(&IOrvDocument::GetSelection, aggregate_->Document());
  if (!selection) return;
  const SelectionChange change(selection.get());
  if (flags & kReceiveClearSelection) selection->DeselectAll();
  if (select) selection->Select(&placed);
}

HRESULT COrvExportSide::ReceiveObject(REFCLSID clsid, const tagORVTRANSPORTHEADER_RT* record, uint32_t flags,
                                      ExportContext& context) {
  tagOBJECTDATA placed{};
  const HRESULT inserted = InsertFromRecord(clsid, record, context, &placed);
  if (FAILED(inserted)) return inserted;
  // Members of an open group are not selected one by one; the outermost group is selected as a
  // whole when it ends.
  if (context.open_groups.empty()) SelectReceived(placed, flags, context);
  return inserted;
}

HRESULT COrvExportSide::ReceiveGroupBegin(REFCLSID clsid, const tagORVTRANSPORTHEADER_RT* record,
                                          ExportContext& context) {
  if (!PageFilterPasses(context)) return S_FALSE;
  try {
    // Reserved before recording is suspended, so running out of memory returns with nothing to
    // undo.
    context.open_groups.reserve(context.open_groups.size() + 1);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  IUnknown* document = &aggregate_->Document();
  // One suspension per entry in open_groups: the group's end resumes it, and End does so for
  // entries still open. Keep the two in step.
  KvdUndoDisableTracking(document);
  // Stays zeroed if the marker cannot be made, and the null holder later tells ReceiveGroupEnd not
  // to finish this group.
  tagOBJECTDATA begin{};
  const HRESULT inserted = InsertFromRecord(clsid, record, context, &begin);
  // The group is open whatever became of its marker, so that its end record closes it.
  context.open_groups.push_back(begin);
  return inserted;
}

HRESULT COrvExportSide::ReceiveGroupEnd(const tagORVTRANSPORTHEADER_RT* record, uint32_t flags,
                                        ExportContext& context) {
  if (!PageFilterPasses(context)) return S_FALSE;
  // An end without its begin would close no group and resume a recording that was never
  // suspended: it is refused and changes nothing.
  if (context.open_groups.empty()) return E_UNEXPECTED;
  tagOBJECTDATA end{};
  const HRESULT inserted = InsertFromRecord(CLSID_EndGroupObj, record, context, &end);
  tagOBJECTDATA begin = context.open_groups.back();
  context.open_groups.pop_back();
  if (SUCCEEDED(inserted) && begin.holder) begin.holder->group_end = end.object;
  IUnknown* document = &aggregate_->Document();
  tagOBJECTDATA result{};
  // Only the outermost group is finished. For begin A, begin B, end B, end A, the end of B finds A
  // still open and does no more than link its markers; the end of A yields the single undo step
  // for everything.
  const bool has_result = SUCCEEDED(inserted) && begin.holder && context.open_groups.empty() &&
                          FinishGroup(begin, flags, context, &result);
  // Recording must be resumed before the step below is written, and after FinishGroup, whose
  // dissolving of small groups is not to be recorded on its own.
  KvdUndoEnableTracking(document);
  if (has_result) {
    const UndoStepScope step(document, kUndoNameInsertObject);
    KvdUndoRecord_AddDelObject(document, &result, 1, 1);
  }
  return inserted;
}

bool COrvExportSide::FinishGroup(tagOBJECTDATA& begin, uint32_t flags, const ExportContext& context,
                                 tagOBJECTDATA* result) {
  IOrvDocument& document = aggregate_->Document();
  auto selection = KvdDocumentPart(&IOrvDocument::GetSelection, document);
  if (!selection) return false;
  const SelectionChange change(selection.get());
  // Clearing comes before the selection is saved, so the objects cleared here are not brought back
  // by the restore at the end.
  if (flags & kReceiveClearSelection) selection->DeselectAll();
  // The selection as it was is set aside while the group alone is selected and checked.
  tagOBJECTLIST* kept = nullptr;
  if (FAILED(selection->CreateObjectList(0, &kept))) return false;
  selection->GetObjectList(kept, 1);
  selection->DeselectAll();
  selection->Select(&begin);
  // The object right behind the begin marker: the member, when the group has one.
  tagOBJECTDATA member = begin;
  // Fetched before the group can be dissolved, since its begin marker may then be gone. In an
  // empty group the neighbour is the end marker, which is why `member` is used below only when the
  // count is 1.
  member.object = begin.object->Server()->GetNext(begin.object);
  member.holder = CKWDoc::HolderOf(member.object);
  uint32_t members = 0;
  bool has_result = true;
  // S_OK alone means that the group was dissolved; any other answer keeps the begin marker as the
  // result.
  if (document.DissolveSmallGroup(&begin, &members) == S_OK) {
    // A group of one member or none is no group: what is left selected stands for it. The
    // selection lets a dissolved group's member go with its markers, and the member, which came
    // while recording was suspended, must still be recorded: then the member itself stands.
    const tagSELECTIONINFO* info = nullptr;
    has_result = selection->GetInfo(&info) == S_OK && selection->GetObjectData(selection->GetFirst(), result) == S_OK;
    if (!has_result && members == 1) {
      *result = member;
      has_result = true;
    }
  } else {
    *result = begin;
  }
  selection->DeselectAll();
  // The earlier selection returns first and the result is added to it, so receiving a group
  // extends the selection unless clearing was asked for.
  selection->SelectObjectList(kept, 0);
  if (has_result && ((flags & kReceiveSelect) || (context.flags & kSelectReceived))) selection->Select(result);
  selection->FreeObjectList(kept);
  return has_result;
}

HRESULT COrvExportSide::ReceiveDrop(tagORVTRANSPORTHEADER_RT* record, uint32_t flags, const ExportContext& context) {
  // Only the pair (-1, -1) means no drop; a point such as (-1, 40) is still tested.
  if (context.drop.x == -1 && context.drop.y == -1) return S_FALSE;
  IOrvDocument& document = aggregate_->Document();
  tagOBJECTDATA hit{};
  int32_t code = 0;
  if (document.FindObjectAtPoint(&context.drop, static_cast<int32_t>(context.tolerance),
                                 static_cast<int32_t>(context.page), kDropFindFlags, &hit, &code) != S_OK) {
    return S_FALSE;
  }
  void* found = nullptr;
  if (FAILED(document.GetObjectInterface(&hit, &found)) || !found) return S_FALSE;
  auto* unknown = static_cast<IUnknown*>(found);
  void* as_object = nullptr;
  const bool is_object = SUCCEEDED(unknown->QueryInterface(IID_IOrvObject, &as_object)) && as_object;
  // The object interface obtained above holds its own reference, so this one can go whether or not
  // the query succeeded.
  unknown->Release();
  if (!is_object) return S_FALSE;
  auto* object = static_cast<IOrvObject*>(as_object);
  if (record->type == kRecordApplyColor) {
    // Where the drop landed decides what the colour becomes: the fill inside the object, the
    // pen on its outline.
    const bool on_fill = (code & 0x1) || (code & 0x2) || !(code & 0x8);
    reinterpret_cast<uint8_t*>(record)[kTransportHeaderSize] = on_fill ? kColorToFill : kColorToPen;
  }
  RECT before{}, after{};
  // Measured before the record is applied, because a new style can change the object's extent.
  document.GetObjectRects(&hit, &before, nullptr, nullptr);
  HRESULT applied;
  {
    const UndoStepScope step(&document, kUndoNameApplyStyles);
    applied = object->ApplyRecord(record);
  }
  object->Release();
  if (record->type == kRecordApplyStyles) {
    document.GetObjectRects(&hit, &after, nullptr, nullptr);
    RECT area = before;
    // The joined area covers the old and the new extent, so an object that shrinks leaves no stale
    // pixels around it.
    JoinRect(&area, after);
    if (!IsEmptyRect(area)) {
      aggregate_->Views().InvalidatePage(static_cast<int32_t>(context.page), &area);
    }
  }
  if ((flags & kReceiveSelect) || (context.flags & kSelectReceived)) {
    if (auto selection = KvdDocumentPart(&IOrvDocument::GetSelection, document)) selection->Select(&hit);
  }
  return applied;
}

HRESULT COrvExportSide::ApplyToSelection(const tagORVTRANSPORTHEADER_RT* record) {
  IOrvDocument& document = aggregate_->Document();
  auto selection = KvdDocumentPart(&IOrvDocument::GetSelection, document);
  if (!selection) return E_UNEXPECTED;
  std::optional<UndoStepScope> step;
  // Only a styles record opens an undo step here. The step is declared before the selection guard,
  // so it closes after the selection's release code is sent.
  if (record->type == kRecordApplyStyles) step.emplace(&document, kUndoNameApplyStyles);
  // Stays S_FALSE when nothing is selected or nothing selected offers the object interface.
  // Otherwise it is the answer of the last object reached, so a failure followed by a success
  // reads as success.
  HRESULT result = S_FALSE;
  const SelectionChange change(selection.get());
  selection->Control(kSelectionDeferStatistics);
  for (SelectionPosition at = selection->GetFirst(); at; at = selection->GetNext(at, 1)) {
    IUnknown* found = nullptr;
    // Skips to the next object instead of returning, so the statistics deferred above are always
    // resumed after the loop.
    if (FAILED(selection->GetObject(at, &found)) || !found) continue;
    void* object = nullptr;
    if (SUCCEEDED(found->QueryInterface(IID_IOrvObject, &object)) && object) {
      result = static_cast<IOrvObject*>(object)->ApplyRecord(record);
      static_cast<IOrvObject*>(object)->Release();
    }
    found->Release();
  }
  selection->Control(kSelectionResumeStatistics);
  return result;
}
