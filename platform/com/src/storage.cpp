// SPDX-License-Identifier: GPL-3.0-or-later
// The storage, element stream and enumerator objects over a compound file, and the Stg
// functions that open one.
#include "platform/com/storage.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/com/malloc.h"
#include "platform/com/src/compound_file.h"
#include "platform/com/src/storage_media.h"
#include "platform/com/src/stream_base.h"
#include "platform/win/text.h"

namespace kp::com::cfb {
namespace {

// STGM_READ is zero and has no bit to test, so a mode is read-only when neither of these bits is
// set. Both bits together are not a valid access mode, and the mode checks refuse them.
constexpr DWORD kAccessBits = STGM_WRITE | STGM_READWRITE;
constexpr DWORD kShareBits = 0x70;
// A directory entry of a compound file has room for 32 UTF-16 units, the last being the
// terminator.
constexpr size_t kNameUnits = 31;

// One open compound file: what every storage and stream object of it shares. The lock is
// recursive so that a copy between two storages of the same file can call back into it.
struct OpenFile {
  std::recursive_mutex lock;
  std::unique_ptr<CompoundFile> file;
  std::wstring path;  // empty for a lock-bytes file
};
using SharedFile = std::shared_ptr<OpenFile>;

// True for STGM_WRITE as well as STGM_READWRITE.
bool Writes(DWORD mode) { return (mode & kAccessBits) != 0; }

// Element names cross the interface as wide text and are kept as UTF-16.
HRESULT ElementName(LPCWSTR text, std::u16string& name) {
  if (!text) return STG_E_INVALIDPOINTER;
  name.clear();
  for (const wchar_t* c = text; *c; ++c) {
    const auto point = static_cast<char32_t>(*c);
    // These four characters are not allowed in the name of an element.
    if (point == '/' || point == '\\' || point == ':' || point == '!') return STG_E_INVALIDNAME;
    if (point >= 0x10000) {
      // A code point above 0xFFFF becomes a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
      // upper bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
      name.push_back(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
      name.push_back(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
    } else {
      name.push_back(static_cast<char16_t>(point));
    }
    // Counted in UTF-16 units, so a surrogate pair uses two of the 31. Checking inside the loop
    // ends the work early on overlong text.
    if (name.size() > kNameUnits) return STG_E_INVALIDNAME;
  }
  return name.empty() ? STG_E_INVALIDNAME : S_OK;
}

// The reverse of ElementName: 0xD83D followed by 0xDE00 becomes 0x1F600 again. A surrogate without
// its partner is passed on as it is, so a malformed name in a file does not stop a listing.
std::wstring WideName(std::u16string_view name) {
  std::wstring wide;
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t unit = name[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] < 0xE000) {
      wide.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (name[i + 1] - 0xDC00)));
      ++i;
    } else {
      wide.push_back(static_cast<wchar_t>(unit));
    }
  }
  return wide;
}

// The copy comes from the task allocator because it is handed out through STATSTG, where the
// receiver frees it with CoTaskMemFree. The size includes the terminator.
HRESULT CopyName(const std::wstring& name, LPOLESTR& out) {
  const size_t bytes = (name.size() + 1) * sizeof(wchar_t);
  out = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
  if (!out) return STG_E_INSUFFICIENTMEMORY;
  std::memcpy(out, name.c_str(), bytes);
  return S_OK;
}

// The low 32 bits go first, then the high 32 bits; ValueOf puts them back together.
FILETIME TimeOf(uint64_t value) {
  return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined. The
// shift binds tighter than the bitwise or.
uint64_t ValueOf(const FILETIME& time) { return time.dwLowDateTime | uint64_t{time.dwHighDateTime} << 32; }

// The list ends with a null pointer, and a null list excludes nothing. A listed name that
// ElementName refuses cannot belong to an element, so it is passed over.
bool Excluded(SNB names, const std::u16string& name) {
  for (SNB n = names; n && *n; ++n) {
    std::u16string other;
    if (SUCCEEDED(ElementName(*n, other)) && CompareNames(other, name) == 0) return true;
  }
  return false;
}

// An element of a file as an open object sees it: gone once the entry is destroyed.
struct Element {
  SharedFile shared;
  uint32_t id;
  // Recorded when the object is opened and compared by alive().
  uint32_t generation;
  // The mode this object was opened with; it is checked on writes and reported by Stat, and may be
  // narrower than that of the parent storage.
  DWORD mode;

  // An entry in use is not enough: if the id now carries another generation, it stands for a
  // different element and this object must not touch it. Call it with the shared lock held,
  // because the entry can change through any other object of the file.
  bool alive() const {
    const Entry& entry = shared->file->entry(id);
    return entry.type != EntryType::kUnused && entry.generation == generation;
  }
};

// A position over one stream element; the bytes themselves stay in the shared CompoundFile. Each
// operation takes the file's lock, then checks that the element is still alive, then checks the
// mode if it writes. Since the element holds a share of the open file, a stream keeps the file
// open after its storage has been released.
class ElementStream final : public StreamBase {
 public:
  explicit ElementStream(Element element, uint64_t position = 0) : element_(std::move(element)), position_(position) {}

  HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override {
    std::lock_guard hold(element_.shared->lock);
    if (!element_.alive()) return STG_E_REVERTED;
    LONGLONG base = 0;
    switch (dwOrigin) {
      case STREAM_SEEK_SET:
        break;
      case STREAM_SEEK_CUR:
        base = static_cast<LONGLONG>(position_);
        break;
      case STREAM_SEEK_END:
        // The size is looked up at each call, since another stream object on the same element may
        // have changed it.
        base = static_cast<LONGLONG>(Entry().size);
        break;
      default:
        return STG_E_INVALIDFUNCTION;
    }
    const LONGLONG target = base + dlibMove.QuadPart;
    // A target before the start is refused and leaves the position as it was; one past the end is
    // accepted.
    if (target < 0) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<uint64_t>(target);
    if (plibNewPosition) plibNewPosition->QuadPart = position_;
    return S_OK;
  }

  HRESULT SetSize(ULARGE_INTEGER libNewSize) override {
    std::lock_guard hold(element_.shared->lock);
    if (!element_.alive()) return STG_E_REVERTED;
    if (!Writes(element_.mode)) return STG_E_ACCESSDENIED;
    // The position is not moved, so after a shrink it can lie past the new end.
    return element_.shared->file->Resize(element_.id, libNewSize.QuadPart);
  }

  // The clone refers to the same element, so both see each other's writes, but each has its own
  // position from here on.
  HRESULT Clone(IStream** ppstm) override {
    if (!ppstm) return STG_E_INVALIDPOINTER;
    std::lock_guard hold(element_.shared->lock);
    *ppstm = nullptr;
    if (!element_.alive()) return STG_E_REVERTED;
    *ppstm = new (std::nothrow) ElementStream(element_, position_);
    return *ppstm ? S_OK : STG_E_INSUFFICIENTMEMORY;
  }

 protected:
  HRESULT ReadBytes(void* buffer, ULONG count, ULONG& moved) override {
    std::lock_guard hold(element_.shared->lock);
    if (!element_.alive()) return STG_E_REVERTED;
    size_t got = 0;
    const HRESULT result = element_.shared->file->Read(element_.id, position_, buffer, count, got);
    if (FAILED(result)) return result;
    // Advances by what was really read, which may be less than count. On a failure above neither
    // the position nor moved changes.
    position_ += got;
    moved = static_cast<ULONG>(got);
    return S_OK;
  }

  HRESULT WriteBytes(const void* buffer, ULONG count, ULONG& moved) override {
    std::lock_guard hold(element_.shared->lock);
    if (!element_.alive()) return STG_E_REVERTED;
    if (!Writes(element_.mode)) return STG_E_ACCESSDENIED;
    // Keeps a stream within what 32 bits can count: at position 0xFFFFFFF0 a write of 15 bytes
    // passes and one of 16 is refused.
    if (position_ + count > 0xFFFFFFFFu) return STG_E_MEDIUMFULL;
    const HRESULT result = element_.shared->file->Write(element_.id, position_, buffer, count);
    if (FAILED(result)) return result;
    position_ += count;
    moved = count;
    return S_OK;
  }

  HRESULT Describe(STATSTG& stat, bool with_name) override {
    std::lock_guard hold(element_.shared->lock);
    if (!element_.alive()) return STG_E_REVERTED;
    // Inside this class the plain name Entry means the method below, so the type needs its
    // namespace.
    const cfb::Entry& entry = Entry();
    stat.cbSize.QuadPart = entry.size;
    stat.grfMode = element_.mode;
    stat.mtime = TimeOf(entry.modified);
    stat.ctime = TimeOf(entry.created);
    // The name is allocated only when asked for, because the caller then has to free it.
    return with_name ? CopyName(WideName(entry.name), stat.pwcsName) : S_OK;
  }

 private:
  const cfb::Entry& Entry() const { return element_.shared->file->entry(element_.id); }

  const Element element_;
  uint64_t position_;
};

// A snapshot of a storage's elements, taken when the enumerator is made.
class StatEnum final : public IEnumSTATSTG {
 public:
  // The name is kept apart from stat, whose pwcsName stays null here: Next gives every caller its
  // own allocated copy, so the snapshot never shares a pointer that someone else frees.
  struct Record {
    std::wstring name;
    STATSTG stat;
  };
  explicit StatEnum(std::shared_ptr<const std::vector<Record>> records, size_t next = 0)
      : records_(std::move(records)), next_(next) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IEnumSTATSTG) {
      *object = static_cast<IEnumSTATSTG*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The count starts at one, which is the reference handed to whoever made the enumerator.
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) override {
    if (pceltFetched) *pceltFetched = 0;
    // A caller asking for more than one element must pass pceltFetched, or it could not tell how
    // many entries of rgelt were filled.
    if (!rgelt || (celt > 1 && !pceltFetched)) return STG_E_INVALIDPOINTER;
    ULONG fetched = 0;
    while (fetched < celt && next_ < records_->size()) {
      const Record& record = (*records_)[next_];
      rgelt[fetched] = record.stat;
      if (FAILED(CopyName(record.name, rgelt[fetched].pwcsName))) {
        // On failure the names already handed out in this call are freed, as the caller gets a
        // count of zero and would not free them.
        for (ULONG i = 0; i < fetched; ++i) CoTaskMemFree(rgelt[i].pwcsName);
        return STG_E_INSUFFICIENTMEMORY;
      }
      ++fetched;
      ++next_;
    }
    if (pceltFetched) *pceltFetched = fetched;
    // S_FALSE says that the end came before celt elements were found; those that were found are
    // still valid.
    return fetched == celt ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG celt) override {
    // Cannot wrap, because next_ never passes the number of records.
    const size_t left = records_->size() - next_;
    // With 5 records and next_ at 3, skipping 4 moves to 5 and returns S_FALSE.
    next_ += std::min<size_t>(celt, left);
    return celt <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    next_ = 0;
    return S_OK;
  }
  // Both enumerators share the same constant records, so a clone costs no copy and lists the same
  // snapshot from the same place.
  HRESULT Clone(IEnumSTATSTG** ppenum) override {
    if (!ppenum) return STG_E_INVALIDPOINTER;
    *ppenum = new (std::nothrow) StatEnum(records_, next_);
    return *ppenum ? S_OK : STG_E_INSUFFICIENTMEMORY;
  }

 private:
  ~StatEnum() = default;

  std::atomic<ULONG> references_{1};
  const std::shared_ptr<const std::vector<Record>> records_;
  size_t next_;
};

// A storage object holds no content of its own, just an Element naming its entry in the shared
// file. Operations take the file's lock and work on the CompoundFile directly, so a change is at
// once visible to the other objects open on that file. Elements opened from here get their own
// Element through Child, and outlive this object if need be.
class Storage final : public IStorage {
 public:
  explicit Storage(Element element) : element_(std::move(element)) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IStorage) {
      *object = static_cast<IStorage*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override {
    const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

  HRESULT CreateStream(LPCWSTR pwcsName, DWORD grfMode, DWORD /*reserved1*/, DWORD /*reserved2*/,
                       IStream** ppstm) override {
    if (!ppstm) return STG_E_INVALIDPOINTER;
    *ppstm = nullptr;
    uint32_t id = 0;
    // Held until the new object exists, so that the entry cannot be removed between its creation
    // and the moment Child reads its generation.
    std::lock_guard hold(shared().lock);
    const HRESULT result = CreateElement(pwcsName, grfMode, EntryType::kStream, id);
    if (FAILED(result)) return result;
    *ppstm = new (std::nothrow) ElementStream(Child(id, grfMode));
    return *ppstm ? S_OK : STG_E_INSUFFICIENTMEMORY;
  }

  HRESULT OpenStream(LPCWSTR pwcsName, void* /*reserved1*/, DWORD grfMode, DWORD /*reserved2*/,
                     IStream** ppstm) override {
    if (!ppstm) return STG_E_INVALIDPOINTER;
    *ppstm = nullptr;
    uint32_t id = 0;
    std::lock_guard hold(shared().lock);
    // The parent must be alive, the mode allowed and the entry a stream; a storage of that name
    // counts as not found.
    const HRESULT result = OpenElement(pwcsName, grfMode, EntryType::kStream, id);
    if (FAILED(result)) return result;
    *ppstm = new (std::nothrow) ElementStream(Child(id, grfMode));
    return *ppstm ? S_OK : STG_E_INSUFFICIENTMEMORY;
  }

  HRESULT CreateStorage(LPCWSTR pwcsName, DWORD grfMode, DWORD /*reserved1*/, DWORD /*reserved2*/,
                        IStorage** ppstg) override {
    if (!ppstg) return STG_E_INVALIDPOINTER;
    *ppstg = nullptr;
    uint32_t id = 0;
    std::lock_guard hold(shared().lock);
    // Follows the same path as CreateStream, so STGM_CREATE replaces a stream of that name too,
    // not just a storage.
    const HRESULT result = CreateElement(pwcsName, grfMode, EntryType::kStorage, id);
    if (FAILED(result)) return result;
    *ppstg = new (std::nothrow) Storage(Child(id, grfMode));
    return *ppstg ? S_OK : STG_E_INSUFFICIENTMEMORY;
  }

  HRESULT OpenStorage(LPCWSTR pwcsName, IStorage* /*pstgPriority*/, DWORD grfMode, SNB snbExclude,
                      DWORD /*reserved*/, IStorage** ppstg) override {
    if (!ppstg) return STG_E_INVALIDPOINTER;
    *ppstg = nullptr;
    // Opening with some elements left out is not supported, so a list is refused rather than
    // ignored.
    if (snbExclude) return STG_E_INVALIDFUNCTION;
    uint32_t id = 0;
    std::lock_guard hold(shared().lock);
    const HRESULT result = OpenElement(pwcsName, grfMode, EntryType::kStorage, id);
    if (FAILED(result)) return result;
    *ppstg = new (std::nothrow) Storage(Child(id, grfMode));
    return *ppstg ? S_OK : STG_E_INSUFFICIENTMEMORY;
  }

  // Copies the children one by one through the target's public interface, so the target may be any
  // IStorage. Elements it already has under other names are kept. The exclusions apply to direct
  // children only, since CopyStorage passes none on. The first failure ends the copy, and what was
  // copied by then remains.
  HRESULT CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude, IStorage* pstgDest) override {
    if (!pstgDest || (ciidExclude && !rgiidExclude)) return STG_E_INVALIDPOINTER;
    bool skip_streams = false;
    bool skip_storages = false;
    for (DWORD i = 0; i < ciidExclude; ++i) {
      skip_streams = skip_streams || rgiidExclude[i] == IID_IStream;
      skip_storages = skip_storages || rgiidExclude[i] == IID_IStorage;
    }
    std::lock_guard hold(shared().lock);
    if (!element_.alive()) return STG_E_REVERTED;
    try {
      // A copy of the list, because the target may lie in the same file, and adding elements there
      // could change the entries while this loop runs.
      const std::vector<uint32_t> children = entry().children;
      for (uint32_t child : children) {
        const Entry& item = file().entry(child);
        if (Excluded(snbExclude, item.name)) continue;
        const bool stream = item.type == EntryType::kStream;
        if (stream ? skip_streams : skip_storages) continue;
        const HRESULT result = stream ? CopyStream(child, pstgDest) : CopyStorage(child, pstgDest);
        if (FAILED(result)) return result;
      }
      HRESULT result = pstgDest->SetClass(entry().clsid);
      // The full mask replaces all state bits of the target rather than merging them.
      if (SUCCEEDED(result)) result = pstgDest->SetStateBits(entry().state_bits, 0xFFFFFFFF);
      return result;
    } catch (const std::bad_alloc&) {
      return STG_E_INSUFFICIENTMEMORY;
    }
  }

  HRESULT MoveElementTo(LPCWSTR /*pwcsName*/, IStorage* /*pstgDest*/, LPCWSTR /*pwcsNewName*/,
                        DWORD /*grfFlags*/) override {
    return STG_E_UNIMPLEMENTEDFUNCTION;
  }

  HRESULT Commit(DWORD /*grfCommitFlags*/) override {
    std::lock_guard hold(shared().lock);
    if (!element_.alive()) return STG_E_REVERTED;
    // Goes to the file as a whole, so it covers changes made through other objects too. The commit
    // flags have no effect.
    return file().Flush(true);
  }

  // Changes are never held back, so a direct storage has nothing to revert and a transacted
  // one cannot take its changes back.
  HRESULT Revert() override {
    return (element_.mode & STGM_TRANSACTED) ? STG_E_UNIMPLEMENTEDFUNCTION : S_OK;
  }

  HRESULT EnumElements(DWORD /*reserved1*/, void* /*reserved2*/, DWORD /*reserved3*/, IEnumSTATSTG** ppenum) override {
    if (!ppenum) return STG_E_INVALIDPOINTER;
    *ppenum = nullptr;
    std::lock_guard hold(shared().lock);
    if (!element_.alive()) return STG_E_REVERTED;
    try {
      // The records are built under the lock and are never changed afterwards, which lets the
      // enumerator run without the lock and be unaffected by later changes to the storage.
      auto records = std::make_shared<std::vector<StatEnum::Record>>();
      for (uint32_t child : entry().children) {
        const Entry& item = file().entry(child);
        StatEnum::Record record{WideName(item.name), Describe(item)};
        records->push_back(std::move(record));
      }
      *ppenum = new StatEnum(std::move(records));
      return S_OK;
    } catch (const std::bad_alloc&) {
      return STG_E_INSUFFICIENTMEMORY;
    }
  }

  HRESULT DestroyElement(LPCWSTR pwcsName) override {
    uint32_t id = 0;
    std::lock_guard hold(shared().lock);
    // The lookup comes before the mode check, so a missing name gives STG_E_FILENOTFOUND even in a
    // read-only storage.
    const HRESULT result = FindChild(pwcsName, id);
    if (FAILED(result)) return result;
    if (!Writes(element_.mode)) return STG_E_ACCESSDENIED;
    // Objects still open on the element are not closed; their next call finds it gone and returns
    // STG_E_REVERTED.
    return file().Remove(element_.id, id);
  }

  HRESULT RenameElement(LPCWSTR pwcsOldName, LPCWSTR pwcsNewName) override {
    uint32_t id = 0;
    std::u16string name;
    std::lock_guard hold(shared().lock);
    HRESULT result = FindChild(pwcsOldName, id);
    if (SUCCEEDED(result)) result = ElementName(pwcsNewName, name);
    if (FAILED(result)) return result;
    // A new name that is already taken is refused; unlike creation with STGM_CREATE, renaming
    // never replaces an element.
    if (!Writes(element_.mode) || file().Find(element_.id, name) != kNoEntry) return STG_E_ACCESSDENIED;
    return file().Rename(element_.id, id, std::move(name));
  }

  HRESULT SetElementTimes(LPCWSTR pwcsName, const FILETIME* pctime, const FILETIME* /*patime*/,
                          const FILETIME* pmtime) override {
    // Without a name the times of this storage itself are set, so the id starts as its own.
    uint32_t id = element_.id;
    std::lock_guard hold(shared().lock);
    // Checked here as well as in FindChild, which is not reached when the name is null.
    if (!element_.alive()) return STG_E_REVERTED;
    if (pwcsName) {
      const HRESULT result = FindChild(pwcsName, id);
      if (FAILED(result)) return result;
    }
    if (!Writes(element_.mode)) return STG_E_ACCESSDENIED;
    Entry& item = file().mutable_entry(id);
    // A null time leaves the stored one as it is. Access times are not kept.
    if (pctime) item.created = ValueOf(*pctime);
    if (pmtime) item.modified = ValueOf(*pmtime);
    return S_OK;
  }

  HRESULT SetClass(REFCLSID clsid) override {
    std::lock_guard hold(shared().lock);
    if (!element_.alive()) return STG_E_REVERTED;
    if (!Writes(element_.mode)) return STG_E_ACCESSDENIED;
    file().mutable_entry(element_.id).clsid = clsid;
    return S_OK;
  }

  HRESULT SetStateBits(DWORD grfStateBits, DWORD grfMask) override {
    std::lock_guard hold(shared().lock);
    if (!element_.alive()) return STG_E_REVERTED;
    if (!Writes(element_.mode)) return STG_E_ACCESSDENIED;
    Entry& item = file().mutable_entry(element_.id);
    // Only bits in the mask change: 0xF0 with new bits 0x0A and mask 0x0F becomes 0xFA.
    item.state_bits = (item.state_bits & ~grfMask) | (grfStateBits & grfMask);
    return S_OK;
  }

  HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override {
    if (!pstatstg) return STG_E_INVALIDPOINTER;
    std::lock_guard hold(shared().lock);
    *pstatstg = STATSTG{};
    if (!element_.alive()) return STG_E_REVERTED;
    *pstatstg = Describe(entry());
    // Describe knows the entry but not how it was opened, so the mode is filled in here.
    pstatstg->grfMode = element_.mode;
    if (grfStatFlag & STATFLAG_NONAME) return S_OK;
    // The root of a file on disk is named by its path. A root on lock bytes has no path and falls
    // back to the name in its entry, as nested storages do.
    const bool root = element_.id == kRootEntry && !shared().path.empty();
    return CopyName(root ? shared().path : WideName(entry().name), pstatstg->pwcsName);
  }

 private:
  ~Storage() = default;

  OpenFile& shared() const { return *element_.shared; }
  CompoundFile& file() const { return *element_.shared->file; }
  const Entry& entry() const { return file().entry(element_.id); }
  // Takes the generation as it is now, which ties the new object to this very element. The id must
  // be valid and the lock held.
  Element Child(uint32_t id, DWORD mode) const { return Element{element_.shared, id, file().entry(id).generation, mode}; }

  // Leaves pwcsName null and grfMode zero for the caller to fill in. Storages report a size of
  // zero whatever their entry holds.
  static STATSTG Describe(const Entry& item) {
    STATSTG stat{};
    stat.type = item.type == EntryType::kStream ? STGTY_STREAM : STGTY_STORAGE;
    stat.cbSize.QuadPart = item.type == EntryType::kStream ? item.size : 0;
    stat.ctime = TimeOf(item.created);
    stat.mtime = TimeOf(item.modified);
    stat.clsid = item.clsid;
    stat.grfStateBits = item.state_bits;
    return stat;
  }

  // The shared start of operations on a named child. It checks that this storage is alive before
  // searching, so callers need no check of their own, but they must hold the lock.
  HRESULT FindChild(LPCWSTR text, uint32_t& id) const {
    if (!element_.alive()) return STG_E_REVERTED;
    std::u16string name;
    const HRESULT result = ElementName(text, name);
    if (FAILED(result)) return result;
    id = file().Find(element_.id, name);
    return id == kNoEntry ? STG_E_FILENOTFOUND : S_OK;
  }

  // Elements are opened share-exclusive, and for writing only in a storage that writes.
  HRESULT CheckElementMode(DWORD mode) const {
    // The first test compares the whole share field, so a mode that leaves it out is refused as
    // well.
    if ((mode & kShareBits) != STGM_SHARE_EXCLUSIVE || (mode & kAccessBits) == kAccessBits) return STG_E_INVALIDFLAG;
    if (Writes(mode) && !Writes(element_.mode)) return STG_E_ACCESSDENIED;
    return S_OK;
  }

  HRESULT OpenElement(LPCWSTR text, DWORD mode, EntryType type, uint32_t& id) const {
    HRESULT result = CheckElementMode(mode);
    if (SUCCEEDED(result)) result = FindChild(text, id);
    if (FAILED(result)) return result;
    // An entry of the other type is reported as missing, which CopyStorage relies on to replace a
    // stream by a storage.
    return file().entry(id).type == type ? S_OK : STG_E_FILENOTFOUND;
  }

  // A new element; with STGM_CREATE one of the same name is replaced.
  HRESULT CreateElement(LPCWSTR text, DWORD mode, EntryType type, uint32_t& id) {
    if (!element_.alive()) return STG_E_REVERTED;
    std::u16string name;
    HRESULT result = CheckElementMode(mode);
    if (SUCCEEDED(result)) result = ElementName(text, name);
    // A new element has to be opened for writing, so creating with STGM_READ is an invalid flag
    // and not a denied access.
    if (SUCCEEDED(result) && !Writes(mode)) result = STG_E_INVALIDFLAG;
    if (FAILED(result)) return result;
    const uint32_t existing = file().Find(element_.id, name);
    if (existing != kNoEntry) {
      if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
      // Reached only after the mode and the name have passed their checks, so a bad argument never
      // costs the existing element. Its type does not matter here.
      result = file().Remove(element_.id, existing);
      if (FAILED(result)) return result;
    }
    return file().Add(element_.id, std::move(name), type, id);
  }

  HRESULT CopyStream(uint32_t id, IStorage* target) {
    const std::wstring name = WideName(file().entry(id).name);
    IStream* copy = nullptr;
    // STGM_CREATE makes the copy replace an element of that name in the target instead of failing.
    HRESULT result = target->CreateStream(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &copy);
    if (FAILED(result)) return result;
    std::vector<uint8_t> chunk(1 << 16);
    for (uint64_t offset = 0; SUCCEEDED(result);) {
      size_t got = 0;
      result = file().Read(id, offset, chunk.data(), chunk.size(), got);
      // A read that succeeds with no bytes marks the end. With full chunks, a stream of 150000
      // bytes is read as 65536, 65536 and 18928 before that.
      if (FAILED(result) || got == 0) break;
      ULONG written = 0;
      result = copy->Write(chunk.data(), static_cast<ULONG>(got), &written);
      offset += got;
    }
    copy->Release();
    return result;
  }

  // Copies into the target's storage of that name, made when it has none.
  HRESULT CopyStorage(uint32_t id, IStorage* target) {
    const std::wstring name = WideName(file().entry(id).name);
    constexpr DWORD kMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    IStorage* copy = nullptr;
    HRESULT result = target->OpenStorage(name.c_str(), nullptr, kMode, nullptr, 0, &copy);
    // In a target of this class, a stream of that name makes the open fail and is then replaced
    // because of STGM_CREATE. An existing storage is opened and merged into.
    if (FAILED(result)) result = target->CreateStorage(name.c_str(), kMode | STGM_CREATE, 0, 0, &copy);
    if (FAILED(result)) return result;
    // A temporary storage object on the child lets CopyTo handle any depth. That inner call locks
    // the file again on the same thread, which works because the lock is recursive.
    Storage* source = new (std::nothrow) Storage(Child(id, STGM_READ | STGM_SHARE_EXCLUSIVE));
    result = source ? source->CopyTo(0, nullptr, nullptr, copy) : STG_E_INSUFFICIENTMEMORY;
    if (source) source->Release();
    copy->Release();
    return result;
  }

  std::atomic<ULONG> references_{1};
  // Constant, so the storage stays bound to one entry and one mode for its whole life.
  const Element element_;
};

// Takes over the file and wraps it in the shared state that later objects hold on to; the file
// closes when the last of them is gone. The root is given generation 0. If memory runs out, the
// file is released here and out is not set.
HRESULT RootStorage(std::unique_ptr<CompoundFile> file, std::wstring path, DWORD mode, IStorage** out) {
  try {
    auto shared = std::make_shared<OpenFile>();
    shared->file = std::move(file);
    shared->path = std::move(path);
    *out = new Storage(Element{std::move(shared), kRootEntry, 0, mode});
    return S_OK;
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

HRESULT CheckRootMode(DWORD mode) {
  // Looser than the check for elements: a root may use any share mode up to STGM_SHARE_DENY_NONE,
  // or none at all.
  if ((mode & kAccessBits) == kAccessBits || (mode & kShareBits) > STGM_SHARE_DENY_NONE) return STG_E_INVALIDFLAG;
  return S_OK;
}

// A new temporary file in $TMPDIR, removed with the storage.
HRESULT TemporaryPath(std::string& path) {
  const char* folder = std::getenv("TMPDIR");
  // An empty TMPDIR is treated like an unset one. mkostemp replaces the six X characters in place,
  // which is why it needs a writable string.
  std::string name = std::string(folder && *folder ? folder : "/tmp") + "/kstgXXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return STG_E_ACCESSDENIED;
  // The file stays behind, empty, to reserve its name; it is opened again by path later.
  close(fd);
  path = std::move(name);
  return S_OK;
}

}  // namespace
}  // namespace kp::com::cfb

using namespace kp::com::cfb;

HRESULT StgCreateDocfile(LPCWSTR pwcsName, DWORD grfMode, DWORD /*reserved*/, IStorage** ppstgOpen) {
  if (!ppstgOpen) return STG_E_INVALIDPOINTER;
  *ppstgOpen = nullptr;
  HRESULT result = CheckRootMode(grfMode);
  // A new file has to be written at once, so a read-only mode makes no sense here.
  if (SUCCEEDED(result) && !Writes(grfMode)) result = STG_E_INVALIDFLAG;
  if (FAILED(result)) return result;
  try {
    FileOpen open;
    open.write = true;
    open.share = grfMode & kShareBits;
    open.create = true;
    // Without STGM_CREATE an existing file is not to be replaced.
    open.replace = (grfMode & STGM_CREATE) != 0;
    open.delete_on_release = (grfMode & STGM_DELETEONRELEASE) != 0;
    if (pwcsName) {
      open.path = kp::WideToUtf8(pwcsName);
    } else {
      result = TemporaryPath(open.path);
      if (FAILED(result)) return result;
      // TemporaryPath has already created the file, so opening it must accept one that exists.
      open.replace = true;
      open.delete_on_release = true;
    }
    std::unique_ptr<Medium> medium;
    result = OpenFileMedium(open, medium);
    if (FAILED(result)) {
      // If the open failed there is no medium to delete the temporary file later, so it is removed
      // here. A file named by the caller is left alone.
      if (!pwcsName) unlink(open.path.c_str());
      return result;
    }
    std::unique_ptr<CompoundFile> file;
    result = CompoundFile::Create(std::move(medium), file);
    if (FAILED(result)) return result;
    // Uses open.path and not pwcsName, so Stat can report the generated name of a temporary file.
    return RootStorage(std::move(file), kp::Utf8ToWide(open.path), grfMode, ppstgOpen);
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

HRESULT StgOpenStorage(LPCWSTR pwcsName, IStorage* /*pstgPriority*/, DWORD grfMode, SNB snbExclude,
                       DWORD /*reserved*/, IStorage** ppstgOpen) {
  if (!ppstgOpen) return STG_E_INVALIDPOINTER;
  *ppstgOpen = nullptr;
  if (!pwcsName) return STG_E_INVALIDNAME;
  if (snbExclude) return E_INVALIDARG;
  HRESULT result = CheckRootMode(grfMode);
  // These flags belong to creating a file, so opening refuses them rather than ignoring them.
  if (SUCCEEDED(result) && (grfMode & (STGM_CREATE | STGM_DELETEONRELEASE | STGM_CONVERT))) result = STG_E_INVALIDFLAG;
  if (FAILED(result)) return result;
  try {
    FileOpen open;
    open.path = kp::WideToUtf8(pwcsName);
    open.write = Writes(grfMode);
    open.share = grfMode & kShareBits;
    std::unique_ptr<Medium> medium;
    result = OpenFileMedium(open, medium);
    if (FAILED(result)) return result;
    std::unique_ptr<CompoundFile> file;
    // The write flag here matches the one the medium was opened with, since both come from
    // grfMode.
    result = CompoundFile::Open(std::move(medium), open.write, file);
    if (FAILED(result)) return result;
    return RootStorage(std::move(file), pwcsName, grfMode, ppstgOpen);
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

HRESULT StgIsStorageFile(LPCWSTR pwcsName) {
  if (!pwcsName) return STG_E_INVALIDNAME;
  try {
    FileOpen open;
    open.path = kp::WideToUtf8(pwcsName);
    // Denies nothing to others, so a check does not get in the way of a program that has the file
    // open.
    open.share = STGM_SHARE_DENY_NONE;
    std::unique_ptr<Medium> medium;
    const HRESULT result = OpenFileMedium(open, medium);
    if (FAILED(result)) return result;
    static constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    uint8_t start[sizeof(kSignature)] = {};
    size_t got = 0;
    if (FAILED(medium->ReadAt(0, start, sizeof(start), got))) return STG_E_READFAULT;
    // A file shorter than the signature, even an empty one, gives S_FALSE. Failures are kept for
    // files that cannot be opened or read.
    return got == sizeof(start) && std::memcmp(start, kSignature, sizeof(start)) == 0 ? S_OK : S_FALSE;
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

HRESULT StgCreateDocfileOnILockBytes(ILockBytes* plkbyt, DWORD grfMode, DWORD /*reserved*/, IStorage** ppstgOpen) {
  if (!ppstgOpen) return STG_E_INVALIDPOINTER;
  *ppstgOpen = nullptr;
  if (!plkbyt) return STG_E_INVALIDPOINTER;
  HRESULT result = CheckRootMode(grfMode);
  if (SUCCEEDED(result) && !Writes(grfMode)) result = STG_E_INVALIDFLAG;
  if (FAILED(result)) return result;
  STATSTG stat{};
  // STATFLAG_NONAME avoids a name that would have to be freed here.
  result = plkbyt->Stat(&stat, STATFLAG_NONAME);
  if (FAILED(result)) return result;
  // Bytes already present are overwritten only if the caller agrees with STGM_CREATE; an empty
  // object needs no such flag.
  if (stat.cbSize.QuadPart > 0 && !(grfMode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
  try {
    std::unique_ptr<CompoundFile> file;
    result = CompoundFile::Create(LockBytesMedium(plkbyt), file);
    if (FAILED(result)) return result;
    // The empty path marks a lock-bytes file, which Stat checks when it names the root.
    return RootStorage(std::move(file), std::wstring(), grfMode, ppstgOpen);
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

HRESULT StgOpenStorageOnILockBytes(ILockBytes* plkbyt, IStorage* /*pstgPriority*/, DWORD grfMode, SNB snbExclude,
                                   DWORD /*reserved*/, IStorage** ppstgOpen) {
  if (!ppstgOpen) return STG_E_INVALIDPOINTER;
  *ppstgOpen = nullptr;
  if (!plkbyt) return STG_E_INVALIDPOINTER;
  if (snbExclude) return E_INVALIDARG;
  HRESULT result = CheckRootMode(grfMode);
  if (FAILED(result)) return result;
  try {
    std::unique_ptr<CompoundFile> file;
    // The access bits of the mode decide whether the file is opened for writing; nothing is
    // created here, so the content must already be a compound file.
    result = CompoundFile::Open(LockBytesMedium(plkbyt), Writes(grfMode), file);
    if (FAILED(result)) return result;
    return RootStorage(std::move(file), std::wstring(), grfMode, ppstgOpen);
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

HRESULT WriteClassStg(IStorage* pStg, REFCLSID rclsid) {
  if (!pStg) return STG_E_INVALIDPOINTER;
  // The storage applies its own rules, so this fails on one that is read-only or whose element is
  // gone.
  return pStg->SetClass(rclsid);
}
