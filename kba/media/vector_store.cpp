// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector_store.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kba/media/kvl_library.h"
#include "kba/media/preview_files.h"
#include "kba/vector_documents.h"
#include "kba/vector_formats.h"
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

struct Drawing {
  UINT format = 0;
  int width = kDefaultSide;
  int height = kDefaultSide;
  std::vector<uint8_t> records;  // a metafile's records without a placeable header
};

// The store; loads are serialised by the load lock, the entries guarded by the entry lock.
struct Store {
  std::timed_mutex loading;
  std::mutex entries;
  std::map<int, Drawing> drawings;
};

Store& TheStore() {
  static Store store;
  return store;
}

int16_t Le16(const uint8_t* bytes) { return static_cast<int16_t>(bytes[0] | bytes[1] << 8); }

// A metafile's size and records: placeable (the box's extent) or plain (299 x 299).
std::optional<Drawing> LoadMetafile(const std::string& path) {
  const PreviewFile file = OpenPreviewFile(path);
  uint8_t header[kPlaceableHeader];
  if (!file || std::fread(header, 1, sizeof header, file.get()) != sizeof header) return std::nullopt;
  Drawing drawing;
  drawing.format = kIdMetafile;
  size_t skip = 0;
  if (ReadLe32(header) == kPlaceableKey) {
    drawing.width = std::abs(Le16(header + 10) - Le16(header + 6));
    drawing.height = std::abs(Le16(header + 12) - Le16(header + 8));
    skip = kPlaceableHeader;
  } else if (Le16(header) != 1 || static_cast<uint16_t>(Le16(header + 4)) != kMetafileVersion) {
    return std::nullopt;
  }
  std::fseek(file.get(), 0, SEEK_END);
  const long size = std::ftell(file.get());
  if (size < static_cast<long>(skip) || std::fseek(file.get(), static_cast<long>(skip), SEEK_SET) != 0) {
    return std::nullopt;
  }
  drawing.records.resize(static_cast<size_t>(size) - skip);
  if (std::fread(drawing.records.data(), 1, drawing.records.size(), file.get()) != drawing.records.size()) {
    return std::nullopt;
  }
  return drawing;
}

int FreeHandle(const std::map<int, Drawing>& drawings) {
  int handle = 1;
  for (const auto& [used, drawing] : drawings) {
    if (used != handle) break;
    ++handle;
  }
  return handle;
}

std::optional<Drawing> Find(int handle) {
  Store& store = TheStore();
  const std::lock_guard lock(store.entries);
  const auto found = store.drawings.find(handle);
  if (found == store.drawings.end()) return std::nullopt;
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
  store.drawings.clear();
}

extern "C" KBA_API int KVLLoadImageOffset(const char* path, int, int) {
  if (!path) return 0;
  Store& store = TheStore();
  std::unique_lock loading(store.loading, std::defer_lock);
  if (!loading.try_lock_for(kLockWait)) return 0;
  // Other vector formats load into the vector engine's documents, which do not exist yet.
  if (KVLGetFormatFileNDAW(kp::Utf8ToWide(path).c_str()) != kIdMetafile) return 0;
  std::optional<Drawing> drawing = LoadMetafile(path);
  if (!drawing) return 0;
  const std::lock_guard lock(store.entries);
  const int handle = FreeHandle(store.drawings);
  store.drawings.emplace(handle, std::move(*drawing));
  return handle;
}

extern "C" KBA_API int KVLWidth(int handle) {
  const std::optional<Drawing> drawing = Find(handle);
  return drawing ? drawing->width : 0;
}

extern "C" KBA_API int KVLHeight(int handle) {
  const std::optional<Drawing> drawing = Find(handle);
  return drawing ? drawing->height : 0;
}

// Metafile records are replayed by a metafile player, which the drawing layer does not have
// yet: nothing is drawn.
extern "C" KBA_API int KVLStretchDraw(HDC, const RECT*, int) { return 0; }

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
