// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector_store.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kba/engine_services.h"
#include "kba/media/kvl_library.h"
#include "kba/media/preview_files.h"
#include "kba/media/runtime_bindings.h"
#include "kba/orv_device_type.h"
#include "kba/orv_document.h"
#include "kba/orv_global.h"
#include "kba/orv_unknown.h"
#include "kba/runtime.h"
#include "kba/vector_documents.h"
#include "kba/vector_formats.h"
#include "platform/com/com.h"
#include "platform/win/debug_output.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kIdMetafile = 1010;
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableHeader = 22;
constexpr int kDefaultSide = 299;
constexpr uint16_t kMetafileVersion = 0x0300;
constexpr auto kLockWait = std::chrono::seconds(5);

// Targets narrower and lower than this many pixels are drawn with the small-target options.
constexpr LONG kSmallTarget = 150;
// The engine's drawing options: a window's output in composite colour, quality class 4; small
// targets without clipping of fills and supersampled by 4.
constexpr tagDEVICETYPE kPageDrawing{1, 1, 4, 0};
constexpr tagDEVICETYPE kSmallPageDrawing{1, 1, 6, 0x20004};

// A drawing of the store: a metafile's records, or a document of the vector engine.
struct Drawing {
  Drawing() = default;
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;
  // The document goes while acting for the engine's main thread, as every call into it.
  ~Drawing() {
    if (!document) return;
    const int token = KvdImpersonateMainThread();
    document->Release();
    KvdRevertImpersonation(token);
  }

  UINT format = 0;
  int width = kDefaultSide;
  int height = kDefaultSide;
  std::vector<uint8_t> records;  // a metafile's records without a placeable header
  IUnknown* document = nullptr;  // the engine's document, one reference
};
using DrawingRef = std::shared_ptr<const Drawing>;

// The store; loads are serialised by the load lock, the entries guarded by the entry lock. A
// drawing being drawn stays alive when another thread deletes its entry meanwhile.
struct Store {
  std::timed_mutex loading;
  std::mutex entries;
  std::map<int, DrawingRef> drawings;
};

Store& TheStore() {
  static Store store;
  return store;
}

int16_t Le16(const uint8_t* bytes) { return static_cast<int16_t>(bytes[0] | bytes[1] << 8); }

// A metafile's size and records: placeable (the box's extent) or plain (299 x 299).
std::shared_ptr<Drawing> LoadMetafile(const std::string& path) {
  const PreviewFile file = OpenPreviewFile(path);
  uint8_t header[kPlaceableHeader];
  if (!file || std::fread(header, 1, sizeof header, file.get()) != sizeof header) return nullptr;
  auto made = std::make_shared<Drawing>();
  Drawing& drawing = *made;
  drawing.format = kIdMetafile;
  size_t skip = 0;
  if (ReadLe32(header) == kPlaceableKey) {
    drawing.width = std::abs(Le16(header + 10) - Le16(header + 6));
    drawing.height = std::abs(Le16(header + 12) - Le16(header + 8));
    skip = kPlaceableHeader;
  } else if (Le16(header) != 1 || static_cast<uint16_t>(Le16(header + 4)) != kMetafileVersion) {
    return nullptr;
  }
  std::fseek(file.get(), 0, SEEK_END);
  const long size = std::ftell(file.get());
  if (size < static_cast<long>(skip) || std::fseek(file.get(), static_cast<long>(skip), SEEK_SET) != 0) {
    return nullptr;
  }
  drawing.records.resize(static_cast<size_t>(size) - skip);
  if (std::fread(drawing.records.data(), 1, drawing.records.size(), file.get()) != drawing.records.size()) {
    return nullptr;
  }
  return made;
}

// The engine's globals object, made through the library's class objects; null without it.
COrvSmartPtr<IOrvGlobal> EngineGlobal() {
  void* made = nullptr;
  if (FAILED(DllGetClassObject(CLSID_OrvGlobal, IID_IClassFactory, &made))) return {};
  auto* factory = static_cast<IClassFactory*>(made);
  void* instance = nullptr;
  const HRESULT created = factory->CreateInstance(nullptr, IID_IUnknown, &instance);
  factory->Release();
  COrvSmartPtr<IOrvGlobal> global;
  if (FAILED(created)) return global;
  auto* object = static_cast<IUnknown*>(instance);
  if (SUCCEEDED(object->QueryInterface(IID_IOrvGlobal, &made))) global.Attach(static_cast<IOrvGlobal*>(made));
  object->Release();
  return global;
}

// Any other vector format, read into a document of the vector engine while acting for its main
// thread; null when the engine refuses the file.
std::shared_ptr<Drawing> LoadThroughEngine(const std::string& path, UINT format) {
  const std::wstring wide = kp::Utf8ToWide(path);
  const int token = KvdImpersonateMainThread();
  IUnknown* document = nullptr;
  if (const COrvSmartPtr<IOrvGlobal> global = EngineGlobal()) document = KdaReadVectorFile(global.get(), wide.c_str());
  KvdRevertImpersonation(token);
  if (!document) return nullptr;
  auto drawing = std::make_shared<Drawing>();
  drawing->format = format;
  drawing->document = document;
  return drawing;
}

// The engine document's first page drawn into the target, while acting for the engine's main
// thread: 1 when it was drawn.
int DrawFirstPage(IUnknown* object, HDC dc, const RECT& target) {
  const bool small = target.right - target.left < kSmallTarget && target.bottom - target.top < kSmallTarget;
  const int token = KvdImpersonateMainThread();
  HRESULT drawn = E_NOINTERFACE;
  void* found = nullptr;
  if (SUCCEEDED(object->QueryInterface(IID_IOrvDocument, &found))) {
    auto* document = static_cast<IOrvDocument*>(found);
    RECT page{};
    document->GetPageRect(&page);
    drawn = document->DrawPage(dc, nullptr, &target, 1, &page, nullptr, nullptr, small ? &kSmallPageDrawing : &kPageDrawing,
                               0, 0, nullptr, 0, nullptr);
    document->Release();
  }
  KvdRevertImpersonation(token);
  return drawn == S_OK ? 1 : 0;
}

int FreeHandle(const std::map<int, DrawingRef>& drawings) {
  int handle = 1;
  for (const auto& [used, drawing] : drawings) {
    if (used != handle) break;
    ++handle;
  }
  return handle;
}

DrawingRef Find(int handle) {
  Store& store = TheStore();
  const std::lock_guard lock(store.entries);
  const auto found = store.drawings.find(handle);
  if (found == store.drawings.end()) return nullptr;
  return found->second;
}

}  // namespace

void KvlFreeStore() {
  Store& store = TheStore();
  const std::lock_guard lock(store.entries);
  if (store.drawings.empty()) return;
  wchar_t line[64];
  std::swprintf(line, 64, L"KVL32: Free %d images !\n", static_cast<int>(store.drawings.size()));
  OutputDebugStringW(line);
  while (!store.drawings.empty()) store.drawings.erase(std::prev(store.drawings.end()));
}

extern "C" KBA_API int KVLLoadImageOffset(const char* path, int, int) {
  if (!path) return 0;
  Store& store = TheStore();
  std::unique_lock loading(store.loading, std::defer_lock);
  if (!loading.try_lock_for(kLockWait)) return 0;
  const UINT format = KVLGetFormatFileNDAW(kp::Utf8ToWide(path).c_str());
  if (format == 0) return 0;
  std::shared_ptr<Drawing> drawing = format == kIdMetafile ? LoadMetafile(path) : LoadThroughEngine(path, format);
  if (!drawing) return 0;
  const std::lock_guard lock(store.entries);
  const int handle = FreeHandle(store.drawings);
  store.drawings.emplace(handle, std::move(drawing));
  return handle;
}

extern "C" KBA_API int KVLWidth(int handle) {
  const DrawingRef drawing = Find(handle);
  return drawing ? drawing->width : 0;
}

extern "C" KBA_API int KVLHeight(int handle) {
  const DrawingRef drawing = Find(handle);
  return drawing ? drawing->height : 0;
}

// Documents of the vector engine draw their first page. Metafile records are replayed by a
// metafile player, which the drawing layer does not have yet: nothing is drawn for them.
extern "C" KBA_API int KVLStretchDraw(HDC dc, const RECT* target, int handle) {
  const DrawingRef drawing = Find(handle);
  if (!drawing || !drawing->document || !target) return 0;
  return DrawFirstPage(drawing->document, dc, *target);
}

extern "C" KBA_API BOOL KVLDeleteImage(int handle) {
  if (handle == 0) return FALSE;
  Store& store = TheStore();
  const std::lock_guard lock(store.entries);
  store.drawings.erase(handle);
  return TRUE;
}

extern "C" KBA_API HGLOBAL KvlLoadKvd4xHeader(const wchar_t* path) { return Kvd4xLoadHeader(path); }

extern "C" KBA_API int KvlGetKvdMajorVersion(const wchar_t* path) {
  const HGLOBAL header = Kvd4xLoadHeader(path);
  if (!header) return 0;
  const uint32_t version = ReadLe32(static_cast<const uint8_t*>(GlobalLock(header)) + 12);
  GlobalUnlock(header);
  GlobalFree(header);
  return version == 0 ? 4 : version == 1 ? 5 : 0;
}

// The document-data record is a packet that only the packet walk reaches.
extern "C" KBA_API BOOL KvlGetKvd4xDocumentData(const wchar_t* path, void* data) {
  if (!path || !path[0] || !data) return FALSE;
  std::memset(data, 0, 144);
  return FALSE;
}
