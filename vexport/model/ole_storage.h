// SPDX-License-Identifier: GPL-3.0-or-later
// The pack's wrappers over structured storage: `COleStorage` holds a storage, `COleStream` is a
// stream over a named stream of one. Names are narrow strings in the ANSI code page.
#pragma once

#include <string>

#include "platform/com/storage.h"
#include "vexport/model/stream.h"

namespace vexport {

// A narrow name in the ANSI code page as a wide one (with its terminator); false when it
// cannot be converted.
bool WideName(const char* name, std::wstring& wide);

class COleStorage : public CObjBase {
 public:
  // Holds `storage` (may be null) with a reference.
  explicit COleStorage(IStorage* storage = nullptr);
  ~COleStorage() override;

  // STG_E_INVALIDPOINTER for null.
  HRESULT Attach(IStorage* storage);
  // On the lock-bytes object when one is given, else on the named file.
  HRESULT CreateDocfile(const char* name, DWORD mode, ILockBytes* bytes = nullptr);
  HRESULT OpenSubStorage(const char* name, DWORD mode, COleStorage* parent);
  HRESULT CreateSubStorage(const char* name, DWORD mode, COleStorage* parent);
  // E_UNEXPECTED when nothing is held.
  HRESULT Commit(DWORD flags);
  // The storage with a reference added (the caller releases it), or null.
  IStorage* GetIStorage();
  void Close();
  int32_t IsOpen() const { return storage_ != nullptr ? 1 : 0; }

 private:
  void Hold(IStorage* storage);
  // Replaces the storage held with one that `call` opens or makes in the parent's.
  template <typename Call>
  HRESULT FromParent(const char* name, COleStorage* parent, Call call);

  IStorage* storage_ = nullptr;
};

// A stream over a structured-storage stream; made closed, filled by OpenStream or CreateStream
// and emptied by Close, so one object serves many loads and saves.
class COleStream : public CStream {
 public:
  COleStream();
  // Releases the stream held.
  void Close() override;
  HRESULT OpenStream(COleStorage* storage, const char* name, DWORD mode);
  HRESULT CreateStream(COleStorage* storage, const char* name, DWORD mode);
  // The stream with a reference added (the caller releases it), or null.
  IStream* GetIStream();

 private:
  // Holds the stream that `call` opens or makes in the storage, under the converted name.
  template <typename Call>
  HRESULT FromStorage(COleStorage* storage, const char* name, Call call);
  COleMedium* OleMedium() const { return static_cast<COleMedium*>(Medium()); }
};

}  // namespace vexport
