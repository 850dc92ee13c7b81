// SPDX-License-Identifier: GPL-3.0-or-later
// COM objects kept in settings: the object's class id and saved state as one binary value,
// written and read through the object persistence of the media services.
#include "kba/object_persistence.h"
#include "kba/registry.h"
#include "kba/runtime/registry_access.h"
#include "platform/win/global_memory.h"

using kba::registry::NoThrow;
using kba::registry::RegKey;

namespace {

// Saves a COM object by serialising it into a global memory block and storing the block's bytes as
// one binary value; loading copies the value into a new block and rebuilds the object from it. The
// exported functions check their arguments and clear the output pointer before the helpers touch
// the registry. A value that is absent, empty or unreadable gives S_FALSE with a null object, so
// callers must test the pointer as well as the result.
bool IsEmpty(const wchar_t* text) { return !text || !*text; }

// A movable block that is freed when the holder goes away.
class Block {
 public:
  explicit Block(HGLOBAL block = nullptr) : block_(block) {}
  // Two holders of one handle would free it twice, so copying is ruled out.
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  ~Block() {
    if (block_) GlobalFree(block_);
  }
  HGLOBAL get() const { return block_; }
  // Does not free a block already held, so it is meant for an empty holder that a callee fills.
  HGLOBAL* Put() { return &block_; }

 private:
  HGLOBAL block_;
};

HRESULT StoreObject(const wchar_t* key, const wchar_t* name, IUnknown* object, int machine) {
  // A null object passes no data, so a failure here concerns only the registry and gives E_FAIL.
  if (!object) return kba::registry::StoreOrDelete(key, name, REG_BINARY, nullptr, 0, machine) ? S_OK : E_FAIL;
  Block block;
  uint64_t length = 0;
  const HRESULT saved = KluSaveObjectToMemory(object, block.Put(), &length);
  if (FAILED(saved)) return saved;
  // The registry takes a 32-bit size. Without this check the cast below would cut a length of
  // 0x100000001 to 1.
  if (length > 0xFFFFFFFFu) return E_OUTOFMEMORY;
  // A movable block has a usable address only while locked, so the lock spans the whole store.
  const void* bytes = GlobalLock(block.get());
  const bool stored = kba::registry::StoreOrDelete(key, name, REG_BINARY, bytes, static_cast<DWORD>(length), machine);
  GlobalUnlock(block.get());
  return stored ? S_OK : E_FAIL;
}

HRESULT LoadObject(const wchar_t* key, const wchar_t* name, IUnknown** object, int machine) {
  const RegKey settings = kba::registry::OpenSettingsForReading(key, machine);
  DWORD size = 0;
  if (!settings || kba::registry::QueryValue(settings.get(), name, nullptr, nullptr, &size) != ERROR_SUCCESS ||
      size == 0) {
    return S_FALSE;
  }
  Block block(GlobalAlloc(GMEM_MOVEABLE, size));
  if (!block.get()) return E_OUTOFMEMORY;
  void* bytes = GlobalLock(block.get());
  const LSTATUS read = kba::registry::QueryValue(settings.get(), name, nullptr, bytes, &size);
  // Unlocks before the read result is tested, so both the failure path and the loader get an
  // unlocked block.
  GlobalUnlock(block.get());
  if (read != ERROR_SUCCESS) return S_FALSE;
  return KluLoadObjectFromMemory(block.get(), object);
}

}  // namespace

HRESULT KbaSaveRegObjectW(const wchar_t* key, const wchar_t* name, IUnknown* object, int machine) {
  if (IsEmpty(key) || IsEmpty(name)) return E_INVALIDARG;
  return NoThrow(E_OUTOFMEMORY, [&] { return StoreObject(key, name, object, machine); });
}

HRESULT KbaLoadRegObjectW(const wchar_t* key, const wchar_t* name, IUnknown** object, int machine) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (IsEmpty(name)) return E_INVALIDARG;
  return NoThrow(E_OUTOFMEMORY, [&] { return LoadObject(key, name, object, machine); });
}

HRESULT KbaLoadRegObjectInterfaceW(const wchar_t* key, const wchar_t* name, REFIID iid, void** out, int machine) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  IUnknown* object = nullptr;
  const HRESULT loaded = KbaLoadRegObjectW(key, name, &object, machine);
  // Also passes on S_FALSE when nothing is stored; *out is then still null although the result is
  // a success code.
  if (FAILED(loaded) || !object) return loaded;
  const HRESULT result = object->QueryInterface(iid, out);
  // A successful QueryInterface holds its own reference, so the loaded one is released whether or
  // not the interface was found.
  object->Release();
  return result;
}
