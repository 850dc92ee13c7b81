// SPDX-License-Identifier: GPL-3.0-or-later
// The control face's insertion of clipboard and drop data into a page.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "kba/kim_drawing.h"
#include "kba/kim_loading.h"
#include "kba/kstring.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"
#include "platform/ui/clipboard.h"
#include "vexport/model/document.h"
#include "vexport/model/color.h"
#include "vexport/model/document_face.h"
#include "vexport/model/document_views.h"
#include "vexport/model/objects_face.h"
#include "vexport/model/view_server_face.h"
#include "vexport/objects/art_text.h"
#include "vexport/objects/bmp_object.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/object_face.h"
#include "vexport/objects/style_undo.h"
#include "vexport/objects/wmf_object.h"
#include "vexport/plugins/bmp_plugin.h"
#include "vexport/plugins/document_control.h"
#include "vexport/plugins/hdrop_plugin.h"
#include "vexport/plugins/module_start.h"
#include "vexport/plugins/page_device_mapping.h"
#include "vexport/plugins/wmf_plugin.h"
#include "vexport/text/text_format.h"
#include "vexport/view/mapper.h"
#include "vexport/view/paint.h"
#include "vexport/view/paint_server.h"

namespace vexport {
namespace {

// The formats in the order they are tried, with the medium each comes in.
enum PasteKind { kPasteDocument, kPasteSymbol, kPasteFiles, kPasteMetafile, kPasteDib, kPasteBitmap, kPasteColor };
struct PasteFormat {
  PasteKind kind;
  CLIPFORMAT format;
  DWORD medium;
};

constexpr CLIPFORMAT kClipboardMetafilePicture = 3;
constexpr int32_t kPixelsPerInch = 96;
constexpr int32_t kUnitsPerInch = 25400;
constexpr size_t kMaxDroppedName = 260;

int PasteFormats(PasteFormat* formats) {
  const ModuleClipboardFormats& registered = ClipboardFormats();
  const PasteFormat all[] = {
      {kPasteDocument, static_cast<CLIPFORMAT>(registered.table[0]), TYMED_ISTORAGE},
      {kPasteSymbol, static_cast<CLIPFORMAT>(registered.table[1]), TYMED_HGLOBAL},
      {kPasteFiles, CF_HDROP, TYMED_HGLOBAL},
      {kPasteMetafile, kClipboardMetafilePicture, TYMED_MFPICT},
      {kPasteDib, CF_DIB, TYMED_HGLOBAL},
      {kPasteBitmap, CF_BITMAP, TYMED_GDI},
      {kPasteColor, static_cast<CLIPFORMAT>(registered.table[3]), TYMED_HGLOBAL},
  };
  std::copy(std::begin(all), std::end(all), formats);
  return static_cast<int>(std::size(all));
}

FORMATETC FormatEtc(const PasteFormat& format) {
  return FORMATETC{format.format, nullptr, DVASPECT_CONTENT, -1, format.medium};
}

bool Matches(const FORMATETC* filter, const PasteFormat& format) {
  return filter == nullptr || (filter->cfFormat == format.format && (filter->tymed & format.medium) != 0);
}

// What one paste works on: the document, its page and layer, and where the content goes in
// document units; for a colour drop also the caller's mapper, the anchor in its units and the view.
struct PastePlace {
  CDoc_IUnknown* owner;
  CKWDoc* document;
  CNode* page;
  CNode* layer;
  RECT destination;
  POINT anchor;
  bool has_anchor;
  int32_t page_index;
  view::CScrMapper* mapper;
  const double* user_anchor;
  view::IOrvaneView2* view;
  bool add_to_selection;  // set once the first of several dropped files is in
};

// Adds the object at the end of the layer's list and selects it (alone, unless it joins the
// other dropped files).
HRESULT Insert(PastePlace& place, CKWObject* object) {
  if (!place.add_to_selection) place.document->DeselectAll(0);
  CNode* node = place.document->AddObject(place.page, place.layer, object, nullptr, 0);
  if (node == nullptr) {
    object->Release();
    return E_OUTOFMEMORY;
  }
  place.document->SelectObject(place.page, node, place.layer, 0, 0);
  return S_OK;
}

// The object with its corners on the box, added as Insert adds it.
HRESULT InsertIn(PastePlace& place, CKWObject4P* object, const RECT& box) {
  const POINT corners[4] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
  object->SetCorners(corners, nullptr);
  return Insert(place, object);
}

// Where the content goes by the mode, from the destination and the anchor; false when nowhere.
bool Place(const PastePlace& place, const RECT& content, int32_t mode, RECT* at) {
  return PlaceInsertedContent(place.destination, place.has_anchor ? &place.anchor : nullptr, &content, mode, at) != 0;
}

// A bitmap object of the image (taken over) at its size of `units` document units for `pixels`
// pixels, by default 96 pixels an inch.
HRESULT InsertImage(PastePlace& place, HIMAGE image, int64_t units = kUnitsPerInch, int64_t pixels = kPixelsPerInch) {
  if (image == 0) return E_FAIL;
  const int64_t width = int64_t{KIMWidth(image)} * units / pixels;
  const int64_t height = int64_t{KIMHeight(image)} * units / pixels;
  const RECT size{0, 0, static_cast<LONG>(std::min<int64_t>(width, INT32_MAX)),
                  static_cast<LONG>(std::min<int64_t>(height, INT32_MAX))};
  RECT at{};
  if (width > INT32_MAX || height > INT32_MAX || !Place(place, size, kPlaceExactSize, &at)) {
    KIMDeleteImage(image);
    return E_FAIL;
  }
  auto* bitmap = new (std::nothrow) CBmpObj();
  if (bitmap == nullptr) {
    KIMDeleteImage(image);
    return E_OUTOFMEMORY;
  }
  bitmap->SetParent(place.document);
  if (bitmap->SetImage(image) == 0) {
    KIMDeleteImage(image);
    bitmap->Release();
    return E_FAIL;
  }
  return InsertIn(place, bitmap, at);
}

// A copy of the metafile, or null.
HMETAFILE CopyOfMetafile(HMETAFILE metafile) {
  const UINT size = GetMetaFileBitsEx(metafile, 0, nullptr);
  if (size == 0) return nullptr;
  std::vector<BYTE> bits(size);
  if (GetMetaFileBitsEx(metafile, size, bits.data()) != size) return nullptr;
  return SetMetaFileBitsEx(size, bits.data());
}

// How a metafile picture's extents place it: a positive extent of the scaled mapping modes is
// its size in hundredths of a millimetre, any other extent an aspect ratio; none, a quarter inset.
// -1 for a size beyond the document's coordinates.
int32_t PictureMode(const METAFILEPICT& picture, RECT* content) {
  if (picture.xExt == 0 || picture.yExt == 0) return kPlaceQuarterInset;
  const bool scaled = picture.mm == MM_ANISOTROPIC || picture.mm == MM_ISOTROPIC;
  const bool exact = scaled && picture.xExt > 0 && picture.yExt > 0;
  const int64_t scale = exact ? kUnitsPerInch : 2540;
  const int64_t width = std::llabs(int64_t{picture.xExt}) * scale / 2540;
  const int64_t height = std::llabs(int64_t{picture.yExt}) * scale / 2540;
  if (width > INT32_MAX || height > INT32_MAX) return -1;
  *content = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  return exact ? kPlaceExactSize : kPlaceAspect;
}

// A metafile object of the metafile (taken over) with the content's place by the mode.
HRESULT InsertMetafile(PastePlace& place, HMETAFILE metafile, const RECT& content, int32_t mode) {
  RECT at{};
  if (mode < 0 || !Place(place, content, mode, &at)) {
    DeleteMetaFile(metafile);
    return E_FAIL;
  }
  auto* object = new (std::nothrow) CWmfObj();
  if (object == nullptr) {
    DeleteMetaFile(metafile);
    return E_OUTOFMEMORY;
  }
  object->SetParent(place.document);
  const int32_t window[4] = {0, 0, 1000, 1000};
  object->SetMetafile(metafile, window);
  return InsertIn(place, object, at);
}

// A metafile object with a copy of the picture's metafile.
HRESULT InsertMetafilePicture(PastePlace& place, HGLOBAL block) {
  const auto* locked = static_cast<const METAFILEPICT*>(GlobalLock(block));
  if (locked == nullptr) return E_FAIL;
  const METAFILEPICT picture = GlobalSize(block) >= sizeof(METAFILEPICT) ? *locked : METAFILEPICT{};
  GlobalUnlock(block);
  HMETAFILE copy = picture.hMF != nullptr ? CopyOfMetafile(picture.hMF) : nullptr;
  if (copy == nullptr) return E_FAIL;
  RECT content{};
  const int32_t mode = PictureMode(picture, &content);
  return InsertMetafile(place, copy, content, mode);
}

// A Windows metafile of the import's metafile, taken from it or converted from the enhanced one.
HMETAFILE WindowsMetafileOf(WmfImport& import) {
  if (import.kind == kWindowsMetafile) {
    const auto metafile = reinterpret_cast<HMETAFILE>(import.metafile);
    import.metafile = nullptr;
    return metafile;
  }
  const auto enhanced = reinterpret_cast<HENHMETAFILE>(import.metafile);
  const UINT size = GetWinMetaFileBits(enhanced, 0, nullptr, MM_ANISOTROPIC, nullptr);
  if (size == 0) return nullptr;
  std::vector<BYTE> bits(size);
  if (GetWinMetaFileBits(enhanced, size, bits.data(), MM_ANISOTROPIC, nullptr) != size) return nullptr;
  return SetMetaFileBitsEx(size, bits.data());
}

// The dropped file imported by the filter that takes it, at its natural size: an image the
// bitmap library reads, else a metafile of either kind. S_FALSE for a file neither takes, and
// for a name that is no regular file (a pipe or device would be read without end).
HRESULT InsertFile(PastePlace& place, const std::wstring& name) {
  struct stat status {};
  if (stat(kp::WideToUtf8(name).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return S_FALSE;
  if (const HIMAGE image = KIMLoadImageW(nullptr, name.c_str(), nullptr, 0, 0)) {
    return InsertImage(place, image, kUnitsPerImagePixel, 1);
  }
  WmfImport import;
  if (!WmfLoadFile(name.c_str(), &import)) return S_FALSE;
  LONG width = 0;
  LONG height = 0;
  if (!WmfNaturalSize(import, &width, &height)) return E_FAIL;
  const HMETAFILE metafile = WindowsMetafileOf(import);
  if (metafile == nullptr) return E_FAIL;
  return InsertMetafile(place, metafile, RECT{0, 0, width, height}, kPlaceExactSize);
}

// Each dropped file imported where the anchor stands then; the anchor moves a twentieth of the
// destination right and down from one file to the next. S_OK when any was inserted.
HRESULT InsertFiles(PastePlace& place, HGLOBAL block) {
  const void* locked = GlobalLock(block);
  if (locked == nullptr) return E_FAIL;
  const std::vector<std::wstring> names = DroppedFileNames(locked, GlobalSize(block));
  GlobalUnlock(block);
  const LONG step_x = (place.destination.right - place.destination.left) / 20;
  const LONG step_y = (place.destination.bottom - place.destination.top) / 20;
  HRESULT result = S_FALSE;
  for (const std::wstring& name : names) {
    if (name.size() <= kMaxDroppedName && InsertFile(place, name) == S_OK) {
      result = S_OK;
      place.add_to_selection = true;
    }
    place.anchor.x += step_x;
    place.anchor.y += step_y;
  }
  return result;
}

// The document in the storage merged into the page and layer, its objects then moved to the
// place the destination and the anchor give their bounds.
HRESULT InsertDocument(PastePlace& place, IStorage* storage) {
  const tagORVPOSITION target{place.layer, place.page, nullptr, nullptr};
  place.document->DeselectAll(0);
  if (place.owner->ImportDocumentFromStorage(storage, &target, 1, nullptr, nullptr) == 0) return E_FAIL;
  if (place.document->GetSelectionCount(place.page) == 0) return S_OK;
  const tagBOUNDRECT& bounds = place.document->Selection().geometry;
  const RECT content{bounds.left, bounds.top, bounds.right, bounds.bottom};
  RECT at{};
  if (!Place(place, content, kPlaceGiven, &at)) return E_FAIL;
  place.document->MoveSelection(POINT{at.left - content.left, at.top - content.top}, 0, 0);
  return S_OK;
}

// A symbol record: the letter's logical font, then the letter, padded to the record's alignment.
struct SymbolRecord {
  LOGFONTA font;
  char letter;
};
constexpr size_t kSymbolLetterAt = offsetof(SymbolRecord, letter);
static_assert(kSymbolLetterAt == 60 && sizeof(SymbolRecord) == 64);
// A pasted symbol's size in points, and the length of its baseline in document units.
constexpr float kSymbolSize = 100;
constexpr LONG kSymbolLine = static_cast<LONG>(kSymbolSize * kUnitsPerInch / 72);
constexpr int32_t kAlignCentred = 0x8000;

// The record in the block: false for a block too short to hold the letter or longer than the
// record (another program's data under the name), and for no letter.
bool ReadSymbol(HGLOBAL block, SymbolRecord* symbol) {
  const void* locked = GlobalLock(block);
  if (locked == nullptr) return false;
  const size_t size = GlobalSize(block);
  const bool fits = size > kSymbolLetterAt && size <= sizeof(SymbolRecord);
  if (fits) std::memcpy(symbol, locked, kSymbolLetterAt + 1);
  GlobalUnlock(block);
  return fits && symbol->letter != '\0';
}

// The letter's format: the record's font, black, centred along the path, no indents or
// spacings, single line spacing, the symbol's size.
TextFormat SymbolFormat(const LOGFONTA& font) {
  static_assert(offsetof(TextFormat, face) + sizeof(TextFormat::face) == sizeof(LOGFONTA));
  TextFormat format{};
  std::memcpy(&format, &font, sizeof font);
  format.flags = kAlignCentred;
  format.line_spacing = 100;
  format.size = kSymbolSize;
  return format;
}

// The letter set in its format with a mapper in the document's own unit.
HRESULT SetSymbolText(PastePlace& place, CArtText* text, const SymbolRecord& symbol) {
  IOrvaneDocument2* faces = nullptr;
  HRESULT result = place.owner->QueryInterface(IID_IOrvaneDocument2, reinterpret_cast<void**>(&faces));
  if (result != S_OK) return result;
  view::CScrMapper* mapper = nullptr;
  result = faces->CreateMapper(&mapper, 0);
  if (result == S_OK) {
    const TextFormat format = SymbolFormat(symbol.font);
    const char letters[2] = {symbol.letter, '\0'};
    text->SetText(letters, mapper, &format, nullptr);
    faces->FreeMapper(mapper);
  }
  faces->Release();
  return result;
}

// An artistic text of the symbol's letter in its font, white with a black hairline, along a
// horizontal baseline of the symbol's size centred on the anchor, or on the destination.
HRESULT InsertSymbol(PastePlace& place, HGLOBAL block) {
  SymbolRecord symbol{};
  if (!ReadSymbol(block, &symbol)) return E_FAIL;
  auto* text = new (std::nothrow) CArtText();
  if (text == nullptr) return E_OUTOFMEMORY;
  text->SetParent(place.document);
  const RECT& d = place.destination;
  const POINT centre = place.has_anchor ? place.anchor
                                        : POINT{d.left + (d.right - d.left) / 2, d.top + (d.bottom - d.top) / 2};
  const LONG start = centre.x - kSymbolLine / 2;
  text->AppendNode(POINT{start, centre.y}, kNodeEnd, kNodeLine);
  text->AppendNode(POINT{start + kSymbolLine, centre.y}, kNodeLine, kNodeEnd);
  const HRESULT result = SetSymbolText(place, text, symbol);
  if (result != S_OK) {
    text->Release();
    return result;
  }
  CFillStyle fill;
  fill.SetStartingValues(CColor(RGB(255, 255, 255)));
  text->SetFillStyle(&fill, nullptr);
  CPenStyle pen;
  pen.SetKind(CPenStyle::kSolid);
  pen.SetColor(CColor(RGB(0, 0, 0)));
  text->SetPenStyle(&pen, nullptr);
  return Insert(place, text);
}

// The hit codes that name a part of an object, and the hit test's flags for a colour drop.
constexpr int32_t kHitInside = 0x01;
constexpr int32_t kHitShadow = 0x02;
constexpr int32_t kHitEdge = 0x08;
constexpr int32_t kHitFill = 0x80;
constexpr int32_t kHitPenStyle = 0x100;
constexpr uint32_t kColorHitFlags = 7;

// A style change of the hit object kept for undo while the document records.
void RecordStyleStep(CKWDoc* document, const tagORVPOSITION& hit, int16_t kind) {
  if (!document->IsRecordingUndo()) return;
  auto* record = new (std::nothrow) CUndoStyle();
  if (record == nullptr) return;
  record->Init(hit.node, hit.layer, hit.page);
  if (kind == kStyleUndoFill) {
    record->SetFill(kind, hit.object->GetFillStyle());
  } else {
    record->SetPen(hit.object->GetPenStyle());
  }
  document->AddUndoRecord(record);
}

int32_t FillTypeOf(IOrvaneObject* face) {
  IOrvaneFillStyle* fill = nullptr;
  int32_t type = CFillStyle::kNone;
  if (face->GetFillStyle(&fill, 0) == S_OK) {
    fill->GetFillType(&type);
    fill->Release();
  }
  return type;
}

int32_t PenKindOf(IOrvaneObject* face) {
  IOrvanePenStyle* pen = nullptr;
  int32_t kind = CPenStyle::kNoLine;
  if (face->GetPenStyle(&pen, 0) == S_OK) {
    pen->GetPenKind(&kind);
    pen->Release();
  }
  return kind;
}

// A colour record and whether it means none.
struct DroppedColor {
  const tagCOLORDATA* record;
  uint32_t size;
  bool none;
};

// The fill: "none" removes it only while the object keeps a line, a colour makes it solid.
bool ColorFill(PastePlace& place, const tagORVPOSITION& hit, IOrvaneObject* face, const DroppedColor& color) {
  if (color.none && PenKindOf(face) == CPenStyle::kNoLine) return false;
  IOrvaneFillStyle* fill = nullptr;
  if (face->GetFillStyle(&fill, 0) != S_OK) return false;
  RecordStyleStep(place.document, hit, kStyleUndoFill);
  if (color.none) {
    fill->SetFillType(CFillStyle::kNone);
  } else {
    fill->SetFillType(CFillStyle::kSolid);
    fill->SetColor(color.record, color.size);
  }
  fill->Release();
  return true;
}

// The pen (the one the face gives for the switch): "none" removes the line only while the object
// keeps a fill, a colour draws a line where there was none.
bool ColorPen(PastePlace& place, const tagORVPOSITION& hit, IOrvaneObject* face, const DroppedColor& color,
              int32_t flags) {
  if (color.none && FillTypeOf(face) == CFillStyle::kNone) return false;
  IOrvanePenStyle* pen = nullptr;
  if (face->GetPenStyle(&pen, flags) != S_OK) return false;
  RecordStyleStep(place.document, hit, kStyleUndoPen);
  int32_t kind = CPenStyle::kNoLine;
  pen->GetPenKind(&kind);
  if (color.none) {
    pen->SetPenKind(CPenStyle::kNoLine);
  } else {
    if (kind == CPenStyle::kNoLine) pen->SetPenKind(CPenStyle::kSolid);
    pen->SetColor(color.record, color.size);
  }
  pen->Release();
  return true;
}

bool ColorShadow(IOrvaneObject* face, const DroppedColor& color) {
  IOrvaneShadowStyle* shadow = nullptr;
  if (face->GetShadowStyle(&shadow, 0) != S_OK) return false;
  shadow->SetColor(color.record, color.size);
  shadow->Release();
  return true;
}

// The part of the object the hit code names coloured; whether anything changed.
bool ColorHitObject(PastePlace& place, const tagORVPOSITION& hit, int32_t code, const DroppedColor& color) {
  IOrvaneObject* face = hit.object->GetInterface();
  if (face == nullptr) return false;
  bool changed = false;
  if ((code & (kHitInside | kHitFill)) != 0) {
    changed = ColorFill(place, hit, face, color);
  } else if ((code & kHitEdge) != 0) {
    changed = ColorPen(place, hit, face, color, 0);
  } else if ((code & kHitShadow) != 0) {
    changed = ColorShadow(face, color);
  } else if ((code & kHitPenStyle) != 0) {
    changed = ColorPen(place, hit, face, color, 1);
  }
  face->Release();
  return changed;
}

// The object's bounding area repainted in every view.
void RepaintObject(PastePlace& place, const tagORVPOSITION& hit) {
  IOrvaneViewServer* views = nullptr;
  if (place.owner->QueryInterface(IID_IOrvaneViewServer, reinterpret_cast<void**>(&views)) != S_OK) return;
  IOrvaneObject* face = hit.object->GetInterface();
  double bounds[4] = {};
  if (face != nullptr && face->GetBoundingRect(place.mapper, bounds) == S_OK) {
    const tagORVRECTD area{bounds[0], bounds[2], bounds[1], bounds[3]};
    views->InvalidateViews(place.mapper, &area, 0, nullptr);
  }
  if (face != nullptr) face->Release();
  views->Release();
}

// A colour record dropped on the object under the anchor in the view: S_FALSE without an anchor,
// without a view of this document or without an object there, so nothing is coloured.
HRESULT DropColor(PastePlace& place, HGLOBAL block) {
  view::CPaintServer* server = place.document->ExistingPaintServer();
  view::CPaint* shown = server != nullptr && place.view != nullptr ? server->FindPaint(place.view) : nullptr;
  if (place.user_anchor == nullptr || shown == nullptr) return S_FALSE;
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
  if (bytes == nullptr) return E_FAIL;
  std::vector<uint8_t> record(bytes, bytes + GlobalSize(block));
  GlobalUnlock(block);
  if (record.size() < kColorDataNameAt) return E_FAIL;
  record.push_back(0);  // the name ends within the copy
  const auto* color = reinterpret_cast<const tagCOLORDATA*>(record.data());
  IOrvaneObjects2* objects = nullptr;
  if (place.owner->QueryInterface(IID_IOrvaneObjects2, reinterpret_cast<void**>(&objects)) != S_OK) return E_FAIL;
  tagORVPOSITION hit{};
  int32_t code = 0;
  const HRESULT found = objects->HitTestObject(shown, place.user_anchor[0], place.user_anchor[1], place.mapper,
                                               place.page_index, kColorHitFlags, &hit, &code);
  objects->Release();
  if (found != S_OK || hit.object == nullptr) return S_FALSE;
  const DroppedColor dropped{color, static_cast<uint32_t>(record.size()), color->kind == kColorNone};
  if (!ColorHitObject(place, hit, code, dropped)) return S_FALSE;
  place.document->DeselectAll(0);
  RepaintObject(place, hit);
  return S_OK;
}

// S_OK when the format was inserted, S_FALSE when it inserts nothing here, else the failure.
HRESULT PasteOne(PastePlace& place, IDataObject* data, const PasteFormat& format) {
  FORMATETC wanted = FormatEtc(format);
  if (data->QueryGetData(&wanted) != S_OK) return S_FALSE;
  STGMEDIUM medium{};
  HRESULT result = data->GetData(&wanted, &medium);
  if (FAILED(result)) return S_FALSE;
  switch (format.kind) {
    case kPasteDocument:
      result = medium.tymed == TYMED_ISTORAGE ? InsertDocument(place, medium.pstg) : E_FAIL;
      break;
    case kPasteMetafile:
      result = medium.tymed == TYMED_MFPICT ? InsertMetafilePicture(place, medium.hGlobal) : E_FAIL;
      break;
    case kPasteDib:
      result = medium.tymed == TYMED_HGLOBAL ? InsertImage(place, KIMCreateImageFromGlobal(medium.hGlobal)) : E_FAIL;
      break;
    case kPasteBitmap:
      result = medium.tymed == TYMED_GDI ? InsertImage(place, KIMCreateImageFromBitmap(medium.hBitmap)) : E_FAIL;
      break;
    case kPasteFiles:
      result = medium.tymed == TYMED_HGLOBAL ? InsertFiles(place, medium.hGlobal) : E_FAIL;
      break;
    case kPasteSymbol:
      result = medium.tymed == TYMED_HGLOBAL ? InsertSymbol(place, medium.hGlobal) : E_FAIL;
      break;
    case kPasteColor:
      result = medium.tymed == TYMED_HGLOBAL ? DropColor(place, medium.hGlobal) : E_FAIL;
      break;
  }
  ReleaseStgMedium(&medium);
  return result;
}

}  // namespace

HRESULT CDoc_IOrvaneControl::PasteData(IDataObject* data, int32_t page, const char* layer, view::CScrMapper* mapper,
                                       const tagORVRECTD* destination, const double* anchor, FORMATETC* filter) {
  return PasteDataEx(data, page, layer, mapper, destination, anchor, filter, nullptr);
}

HRESULT CDoc_IOrvaneControl::PasteDataEx(IDataObject* data, int32_t page, const char* layer,
                                         view::CScrMapper* mapper, const tagORVRECTD* destination,
                                         const double* anchor, FORMATETC* filter, view::IOrvaneView2* view) {
  if (data == nullptr) return E_INVALIDARG;
  PasteFormat formats[8];
  const int count = PasteFormats(formats);
  if (destination == nullptr || mapper == nullptr) {
    for (int i = 0; i < count; ++i) {
      FORMATETC wanted = FormatEtc(formats[i]);
      if (Matches(filter, formats[i]) && data->QueryGetData(&wanted) == S_OK) return S_OK;
    }
    // No embedded object can be made here: the system has no object servers.
    return S_FALSE;
  }
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  CNode* target_page = page >= 0 ? document->GetPage(static_cast<uint32_t>(page)) : nullptr;
  if (target_page == nullptr) return E_INVALIDARG;
  CNode* target_layer = nullptr;
  if (layer == nullptr || document->FindLayer(target_page, layer, &target_layer) != 0) {
    CKString active;
    document->GetActiveLayer(&active);
    document->FindLayer(target_page, active, &target_layer);
  }
  if (target_layer == nullptr) return E_INVALIDARG;
  PastePlace place{link_.Owner(), document, target_page, target_layer,
                   RECT{mapper->UStoDBx(destination->x1), mapper->UStoDBy(destination->y1),
                        mapper->UStoDBx(destination->x2), mapper->UStoDBy(destination->y2)},
                   anchor != nullptr ? POINT{mapper->UStoDBx(anchor[0]), mapper->UStoDBy(anchor[1])} : POINT{},
                   anchor != nullptr, page, mapper, anchor, view, false};
  const CViewsHandsOff views(document, CViewsHandsOff::kSelectionArea);
  for (int i = 0; i < count; ++i) {
    if (!Matches(filter, formats[i])) continue;
    const HRESULT result = PasteOne(place, data, formats[i]);
    if (result != S_FALSE) return result;
  }
  return E_FAIL;
}

}  // namespace vexport
