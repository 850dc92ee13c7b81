// SPDX-License-Identifier: GPL-3.0-or-later
// The OLE clipboard: data objects copied onto the process's clipboard and read back from it.
#include <mutex>
#include <vector>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/global_blocks.h"
#include "platform/ui/core/src/metafile_pictures.h"
#include "platform/ui/ole.h"

namespace {

// The object last set and the clipboard's sequence number once its data was there.
struct HeldObject {
  std::mutex lock;
  kp::ComPtr<IDataObject> data;
  DWORD sequence = 0;
};

HeldObject& Held() {
  static HeldObject held;
  return held;
}

// The object when the clipboard still holds what it put there.
kp::ComPtr<IDataObject> CurrentObject() {
  HeldObject& held = Held();
  const std::lock_guard guard(held.lock);
  if (held.data && held.sequence != GetClipboardSequenceNumber()) held.data = nullptr;
  return held.data;
}

// Copies of the clipboard's stored formats, a metafile picture with its metafile's bits; the
// calling thread has it open.
std::vector<kp::ui::ClipboardItem> ClipboardItems() {
  std::vector<kp::ui::ClipboardItem> items;
  for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
    const HANDLE block = GetClipboardData(format);
    if (!block) continue;
    if (format == kp::ui::kMetafilePictureFormat) {
      items.push_back({format, {}, kp::ui::MetafilePictureBytes(static_cast<HGLOBAL>(block))});
    } else if (!kp::ui::IsHandleFormat(format)) {
      items.push_back({format, {}, kp::ui::BlockBytes(static_cast<HGLOBAL>(block))});
    }
  }
  return items;
}

}  // namespace

HRESULT OleSetClipboard(IDataObject* data) {
  return kp::ui::RunGuarded<HRESULT>(E_UNEXPECTED, [&]() -> HRESULT {
    // Read before the clipboard is opened: the object may read the clipboard itself.
    const std::vector<kp::ui::ClipboardItem> items = kp::ui::DataObjectItems(data);
    if (!OpenClipboard(nullptr)) return CLIPBRD_E_CANT_OPEN;
    EmptyClipboard();
    HRESULT hr = S_OK;
    for (const kp::ui::ClipboardItem& item : items) {
      const HGLOBAL block = kp::ui::BlockOf(item.bytes);
      if (!block || !SetClipboardData(item.format, block)) {
        if (block) GlobalFree(block);
        hr = E_OUTOFMEMORY;
      }
    }
    HeldObject& held = Held();
    {
      const std::lock_guard guard(held.lock);
      held.data = SUCCEEDED(hr) ? kp::ComPtr<IDataObject>(data) : nullptr;
      held.sequence = GetClipboardSequenceNumber();
    }
    CloseClipboard();
    return hr;
  });
}

HRESULT OleGetClipboard(IDataObject** data) {
  return kp::ui::RunGuarded<HRESULT>(E_UNEXPECTED, [&]() -> HRESULT {
    if (!data) return E_INVALIDARG;
    *data = nullptr;
    if (!OpenClipboard(nullptr)) return CLIPBRD_E_CANT_OPEN;
    kp::ComPtr<IDataObject> object = CurrentObject();
    if (!object) object = kp::ui::MakeItemsDataObject(ClipboardItems());
    CloseClipboard();
    *data = object.Detach();
    return S_OK;
  });
}

HRESULT OleIsCurrentClipboard(IDataObject* data) {
  if (!data) return S_FALSE;
  if (OpenClipboard(nullptr)) CloseClipboard();  // takes in what another program put there
  return CurrentObject().Get() == data ? S_OK : S_FALSE;
}

HRESULT OleFlushClipboard() {
  HeldObject& held = Held();
  const std::lock_guard guard(held.lock);
  held.data = nullptr;
  return S_OK;
}
