// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/bmp_plugin.h"

#include <cstdlib>
#include <new>

#include "kba/kim_drawing.h"
#include "kba/kim_loading.h"
#include "kba/registry.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/ole.h"
#include "vexport/plugins/placed_record.h"

namespace vexport {
namespace {

// Turns a raster file or a data object's CF_DIB into two records for the receiver: a style that
// carries the image, then an object that refers to the style by its id. BeginImport loads the
// image and returns a heap-allocated BmpImport as the job number, RunImport sends both records
// from it, and EndImport deletes it. Sending the style uses up the image and zeroes its handle, so
// a second RunImport on the same job answers E_FAIL.
constexpr uint32_t kBitmapStyleType = 14;
constexpr uint32_t kBitmapObjectType = 55;
constexpr uint32_t kBitmapReferenceKind = 5;

// How the receiver pastes the bitmap, as the user set it (0 to 2).
int32_t PasteMode() { return KbaLoadRegIntW(L"Preferences", L"IeBmp_PasteMode", 1, 0, 2, 0); }

// Zero with a succeeding `result` means that the data was delivered but gave no image; BeginImport
// turns that into E_FAIL, while a failed GetData keeps its own code.
HIMAGE ImageOfDataObject(IDataObject* data, HRESULT* result) {
  FORMATETC format{CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  *result = data->GetData(&format, &medium);
  if (FAILED(*result)) return 0;
  const HIMAGE image = KIMCreateImageFromGlobal(medium.hGlobal);
  ReleaseStgMedium(&medium);
  return image;
}

// The style carrying the image; the id the receiver gave it. The receiver holds its own
// reference to the image, so the import's is given up whatever the answer.
HRESULT SendBitmapStyle(BmpImport& import, IOrvTransportCore* core, void* channel, uint32_t* id) {
  // If memory runs out here, the handle is still in the import and its destructor deletes the
  // image.
  PlacedRecord style = NewPlacedRecord(kBitmapStyleType, 52, 0, 0, 0);
  PutField<uint64_t>(style, 44, import.image);
  const HRESULT sent = core->SendRecord(HeaderOf(style), 0, channel);
  *id = HeaderOf(style)->id;
  KIMDeleteImage(import.image);
  import.image = 0;
  return sent;
}

}  // namespace

BmpImport::~BmpImport() {
  if (image) KIMDeleteImage(image);
}

HRESULT CIEBmpPlugin::BeginImport(IUnknown* document, IUnknown*, tagORVIESOURCE* source, uint32_t, uint32_t* state,
                                  uint64_t* job) {
  if (!document || !source || !state || !job) return E_INVALIDARG;
  const bool file = source->kind == kEndpointPath && source->path;
  if (!file && !(source->kind == kEndpointDataObject && source->data_object)) return E_INVALIDARG;
  auto* import = new (std::nothrow) BmpImport;
  if (!import) return E_OUTOFMEMORY;
  HRESULT result = S_OK;
  try {
    if (file) {
      import->path = source->path;
      import->image = KIMLoadImageW(nullptr, source->path, nullptr, 0, 0);
    } else {
      import->image = ImageOfDataObject(source->data_object, &result);
    }
  } catch (const std::bad_alloc&) {
    result = E_OUTOFMEMORY;
  }
  // Deleting the import also frees an image it may hold. No job number is written on failure, so
  // the caller has nothing to end.
  if (FAILED(result) || !import->image) {
    delete import;
    return FAILED(result) ? result : E_FAIL;
  }
  *job = reinterpret_cast<uintptr_t>(import);
  return S_OK;
}

HRESULT CIEBmpPlugin::RunImport(IOrvTransportCore* core, void* channel, const RECT* insertion, void*, const SIZE*,
                                uint32_t, uint64_t job) {
  if (!core || !insertion || !job) return E_INVALIDARG;
  BmpImport& import = *reinterpret_cast<BmpImport*>(static_cast<uintptr_t>(job));
  if (!import.image) return E_FAIL;
  RECT r = *insertion;
  // At 264 units per pixel, an image of 100 by 50 pixels placed at a point covers 26400 by 13200
  // units.
  if (IsPointRect(r)) {
    r.right = r.left + KIMWidth(import.image) * kUnitsPerImagePixel;
    r.bottom = r.top + KIMHeight(import.image) * kUnitsPerImagePixel;
  }
  try {
    uint32_t id = kNoStyleId;
    const HRESULT styled = SendBitmapStyle(import, core, channel, &id);
    if (FAILED(styled)) return styled;
    if (id == kNoStyleId) return E_FAIL;
    PlacedRecord object = NewPlacedRecord(kBitmapObjectType, 88, 1, 1, 80);
    // The insertion rectangle may run right to left or bottom to top: its corners are passed as
    // given, the extents as positive amounts.
    PutRectangle(object, r, std::abs(r.right - r.left), std::abs(r.bottom - r.top));
    PutField<int32_t>(object, 76, PasteMode());
    PutField<uint32_t>(object, 80, id);
    PutField<uint32_t>(object, 84, kBitmapReferenceKind);
    const HRESULT sent = core->SendRecord(HeaderOf(object), 0, channel);
    return FAILED(sent) ? sent : S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CIEBmpPlugin::EndImport(uint32_t, uint64_t job) {
  if (!job) return E_INVALIDARG;
  delete reinterpret_cast<BmpImport*>(static_cast<uintptr_t>(job));
  return S_OK;
}

}  // namespace vexport
