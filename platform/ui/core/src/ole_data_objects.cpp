// SPDX-License-Identifier: GPL-3.0-or-later
// The data objects and the drag-image helper the core makes itself, and the release of media.
#include <cstring>
#include <new>
#include <string>

#include "platform/com/malloc.h"
#include "platform/com/object.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/global_blocks.h"
#include "platform/ui/core/src/metafile_pictures.h"
#include "platform/ui/ole.h"
#include "platform/win/global_memory.h"

namespace kp::ui {
namespace {

template <typename Interface, const IID& kId>
using Object = kp::ComObject<Interface, kId>;

class FormatEnumerator final : public Object<IEnumFORMATETC, IID_IEnumFORMATETC> {
 public:
  FormatEnumerator(std::vector<FORMATETC> formats, size_t position)
      : formats_(std::move(formats)), position_(position) {}
  HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) override {
    if (!formats || (!fetched && count != 1)) return E_POINTER;
    ULONG done = 0;
    for (; done < count && position_ < formats_.size(); ++done) formats[done] = formats_[position_++];
    if (fetched) *fetched = done;
    return done == count ? S_OK : S_FALSE;
  }
  // A skip past the end skips nothing.
  HRESULT Skip(ULONG count) override {
    if (count > formats_.size() - position_) return S_FALSE;
    position_ += count;
    return S_OK;
  }
  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumFORMATETC** clone) override {
    if (!clone) return E_POINTER;
    *clone = new (std::nothrow) FormatEnumerator(formats_, position_);
    if (!*clone) return E_OUTOFMEMORY;
    (*clone)->AddRef();
    return S_OK;
  }

 private:
  std::vector<FORMATETC> formats_;
  size_t position_;
};

class ItemsDataObject final : public Object<IDataObject, IID_IDataObject> {
 public:
  explicit ItemsDataObject(std::vector<ClipboardItem> items) : items_(std::move(items)) {
    for (ClipboardItem& item : items_) {
      if (!item.name.empty()) item.format = RegisterClipboardFormatW(item.name.c_str());
    }
  }
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!medium) return E_INVALIDARG;
    const ClipboardItem* item = Find(format);
    if (!item) return DV_E_FORMATETC;
    // A metafile picture goes out with a metafile of the reader's own.
    const bool picture = item->format == kMetafilePictureFormat;
    medium->tymed = MediumOf(item->format);
    medium->hGlobal = picture ? MetafilePictureOf(item->bytes) : BlockOf(item->bytes);
    medium->pUnkForRelease = nullptr;
    return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  HRESULT QueryGetData(FORMATETC* format) override { return Find(format) ? S_OK : DV_E_FORMATETC; }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out) out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
  }
  // Takes global memory only, as a copy; the object frees the block it was handed.
  HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override {
    if (!format || !medium || !release || medium->tymed != TYMED_HGLOBAL || medium->pUnkForRelease) return E_NOTIMPL;
    std::vector<uint8_t> bytes = BlockBytes(medium->hGlobal);
    for (ClipboardItem& item : items_) {
      if (item.format == format->cfFormat) {
        item.bytes = std::move(bytes);
        GlobalFree(medium->hGlobal);
        return S_OK;
      }
    }
    items_.push_back({format->cfFormat, {}, std::move(bytes)});
    GlobalFree(medium->hGlobal);
    return S_OK;
  }
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override {
    if (!enumerator) return E_INVALIDARG;
    *enumerator = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    std::vector<FORMATETC> formats;
    for (const ClipboardItem& item : items_) {
      formats.push_back({static_cast<CLIPFORMAT>(item.format), nullptr, DVASPECT_CONTENT, -1, MediumOf(item.format)});
    }
    return SHCreateStdEnumFmtEtc(static_cast<UINT>(formats.size()), formats.data(), enumerator);
  }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  static DWORD MediumOf(UINT format) { return format == kMetafilePictureFormat ? TYMED_MFPICT : TYMED_HGLOBAL; }
  const ClipboardItem* Find(const FORMATETC* format) const {
    if (!format || format->dwAspect != DVASPECT_CONTENT) return nullptr;
    for (const ClipboardItem& item : items_) {
      if (item.format == format->cfFormat && (format->tymed & MediumOf(item.format)) != 0) return &item;
    }
    return nullptr;
  }

  std::vector<ClipboardItem> items_;
};

UINT DragImageFormat() { return RegisterClipboardFormatW(kDragImageFormat); }

// The 32-bit pixels of a bitmap, top row first; empty when it cannot be read.
std::vector<uint32_t> BitmapPixels(HBITMAP bitmap, LONG width, LONG height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  if (GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS) != height) {
    return {};
  }
  return pixels;
}

class DragSourceHelper final : public Object<IDragSourceHelper, IID_IDragSourceHelper> {
 public:
  HRESULT InitializeFromBitmap(SHDRAGIMAGE* image, IDataObject* data) override {
    if (!image || !data || !image->hbmpDragImage) return E_INVALIDARG;
    const LONG width = image->sizeDragImage.cx;
    const LONG height = image->sizeDragImage.cy;
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return E_INVALIDARG;
    const std::vector<uint32_t> pixels = BitmapPixels(image->hbmpDragImage, width, height);
    if (pixels.empty()) return E_FAIL;
    const DragImageHeader header{image->sizeDragImage, image->ptOffset, image->crColorKey};
    std::vector<uint8_t> bytes(sizeof header + pixels.size() * 4);
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, pixels.data(), pixels.size() * 4);
    FORMATETC format{static_cast<CLIPFORMAT>(DragImageFormat()), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = BlockOf(bytes);
    if (!medium.hGlobal) return E_OUTOFMEMORY;
    const HRESULT hr = data->SetData(&format, &medium, TRUE);
    if (FAILED(hr)) GlobalFree(medium.hGlobal);
    return hr;
  }
  HRESULT InitializeFromWindow(HWND, POINT*, IDataObject*) override { return E_NOTIMPL; }
};

}  // namespace

ComPtr<IDataObject> MakeItemsDataObject(std::vector<ClipboardItem> items) {
  return ComPtr<IDataObject>(new ItemsDataObject(std::move(items)));
}

bool ReadDragImage(IDataObject* data, DragImageHeader* header, std::vector<uint32_t>* pixels) {
  if (!data || !header || !pixels) return false;
  FORMATETC format{static_cast<CLIPFORMAT>(DragImageFormat()), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (data->GetData(&format, &medium) != S_OK) return false;
  const std::vector<uint8_t> bytes = medium.tymed == TYMED_HGLOBAL ? BlockBytes(medium.hGlobal) : std::vector<uint8_t>{};
  ReleaseStgMedium(&medium);
  if (bytes.size() < sizeof *header) return false;
  std::memcpy(header, bytes.data(), sizeof *header);
  const auto count = static_cast<uint64_t>(header->size.cx) * static_cast<uint64_t>(header->size.cy);
  if (header->size.cx <= 0 || header->size.cy <= 0 || bytes.size() - sizeof *header != count * 4) return false;
  pixels->resize(count);
  std::memcpy(pixels->data(), bytes.data() + sizeof *header, count * 4);
  return true;
}

std::vector<ClipboardItem> DataObjectItems(IDataObject* data) {
  std::vector<ClipboardItem> items;
  ComPtr<IEnumFORMATETC> formats;
  if (!data || FAILED(data->EnumFormatEtc(DATADIR_GET, formats.Put())) || !formats) return items;
  const UINT drag_image = DragImageFormat();
  FORMATETC format{};
  while (formats->Next(1, &format, nullptr) == S_OK) {
    if ((format.tymed & TYMED_HGLOBAL) == 0 || format.cfFormat == drag_image) continue;
    format.tymed = TYMED_HGLOBAL;
    STGMEDIUM medium{};
    if (data->GetData(&format, &medium) != S_OK) continue;
    if (medium.tymed == TYMED_HGLOBAL) {
      ClipboardItem item{format.cfFormat, {}, BlockBytes(medium.hGlobal)};
      wchar_t name[256];
      if (format.cfFormat >= 0xC000 && GetClipboardFormatNameW(format.cfFormat, name, 256) > 0) item.name = name;
      items.push_back(std::move(item));
    }
    ReleaseStgMedium(&medium);
  }
  return items;
}

}  // namespace kp::ui

void ReleaseStgMedium(STGMEDIUM* medium) {
  if (!medium) return;
  // Interfaces are always released; memory, bitmaps, metafiles and names only without a
  // release object.
  if (medium->tymed == TYMED_ISTREAM && medium->pstm) medium->pstm->Release();
  if (medium->tymed == TYMED_ISTORAGE && medium->pstg) medium->pstg->Release();
  if (medium->pUnkForRelease) {
    medium->pUnkForRelease->Release();
  } else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal) {
    GlobalFree(medium->hGlobal);
  } else if (medium->tymed == TYMED_GDI && medium->hBitmap) {
    DeleteObject(medium->hBitmap);
  } else if (medium->tymed == TYMED_MFPICT && medium->hGlobal) {
    kp::ui::FreeMetafilePicture(medium->hGlobal);
  } else if (medium->tymed == TYMED_ENHMF && medium->hGlobal) {
    DeleteEnhMetaFile(static_cast<HENHMETAFILE>(static_cast<void*>(medium->hGlobal)));
  } else if (medium->tymed == TYMED_FILE && medium->lpszFileName) {
    CoTaskMemFree(medium->lpszFileName);
  }
  *medium = STGMEDIUM{};
}

HRESULT SHCreateStdEnumFmtEtc(UINT count, const FORMATETC* formats, IEnumFORMATETC** enumerator) {
  if (!enumerator || (count > 0 && !formats)) return E_INVALIDARG;
  *enumerator = nullptr;
  try {
    *enumerator = new kp::ui::FormatEnumerator(std::vector<FORMATETC>(formats, formats + count), 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  (*enumerator)->AddRef();
  return S_OK;
}

HRESULT CreateDragSourceHelper(IDragSourceHelper** helper) {
  if (!helper) return E_INVALIDARG;
  *helper = new (std::nothrow) kp::ui::DragSourceHelper();
  if (!*helper) return E_OUTOFMEMORY;
  (*helper)->AddRef();
  return S_OK;
}
