// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/document_control.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <string_view>
#include <vector>

#include "kba/components.h"
#include "platform/com/malloc.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "vexport/model/document.h"
#include "vexport/model/view_server_face.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/document_storage.h"
#include "vexport/objects/module_registers.h"
#include "vexport/plugins/module_controls.h"
#include "vexport/plugins/module_start.h"
#include "vexport/plugins/temporary_file.h"

namespace vexport {
namespace {

// Keeps an open document in a private working file, so that its own file is only read on opening
// and replaced on saving. OpenNative, BeginNew and OpenFromStorage each prepare such a file and
// pass it to StartOn, which attaches it to the document's storage face. SaveDocument writes into
// the working storage, closes it, copies the file over the target and reopens it. The working
// file's path, the open mark and the remembered name carry the state between calls, and the
// destructor removes the last working file.
constexpr DWORD kExclusive = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr char kWorkingPrefix[] = "~KO";
constexpr char kWorkingCopyEnding[] = "~kv";

// "plan.kvd" becomes "plan.~kv"; a name of three characters or fewer becomes just "~kv".
// IsNativeDocumentName accepts the result, so a working copy can be opened like a document.
std::string WorkingCopyName(std::string_view name) {
  const size_t kept = name.size() < 3 ? 0 : name.size() - 3;
  return std::string(name.substr(0, kept)) + kWorkingCopyEnding;
}

// A progress sink that answers a cancel request while the event is signalled stands in for the
// installed one for the time of one call.
class CancelSinkScope {
 public:
  // Without an event the installed sink stays in place. Otherwise it is taken out together with
  // its reference, which saved_ holds until the destructor, even when the new sink cannot be
  // allocated.
  explicit CancelSinkScope(HANDLE cancel) : active_(cancel != nullptr) {
    if (!active_) return;
    saved_ = TakeModuleProgressCtrl();
    auto* sink = new (std::nothrow) CCancelProgressCtrl(cancel);
    if (sink == nullptr) return;
    sink->AddRef();
    SetModuleProgressCtrl(sink);
    sink->Release();
  }
  ~CancelSinkScope() {
    if (!active_) return;
    // The old sink is installed again before the reference from the constructor is released, so it
    // cannot vanish in between. A null saved_ restores the state without a sink.
    SetModuleProgressCtrl(saved_);
    if (saved_ != nullptr) saved_->Release();
  }
  CancelSinkScope(const CancelSinkScope&) = delete;
  CancelSinkScope& operator=(const CancelSinkScope&) = delete;

 private:
  bool active_;
  IUnknown* saved_ = nullptr;
};

// The process's file-creation mask, without changing it.
mode_t CreationMask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  return 022;
}

// Writes the bytes of `from` into the open file and makes them durable.
bool CopyInto(const std::string& from, int to) {
  const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  std::vector<char> buffer(1 << 16);
  bool whole = true;
  for (;;) {
    const ssize_t got = read(source, buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0) {
      whole = false;
      break;
    }
    // write may accept only part of the buffer, so the loop continues from the first byte not yet
    // written.
    for (ssize_t done = 0; whole && done < got;) {
      const ssize_t put = write(to, buffer.data() + done, static_cast<size_t>(got - done));
      whole = put > 0;
      if (whole) done += put;
    }
    if (!whole) break;
  }
  close(source);
  // Some write errors show up only when the data is flushed, so the copy counts as whole only
  // after fsync succeeds.
  return whole && fsync(to) == 0;
}

// Puts a compacted copy of the file `from` in the target's place: the copy is written to a new
// file in the target's folder and renamed over the target only when whole, keeping the target's
// permissions (a new target gets the usual ones).
bool ReplaceWithCopy(const std::string& from, const std::string& target) {
  const std::filesystem::path path(target);
  // The copy must lie on the target's file system, because rename cannot move a file to another
  // one. A bare file name has no parent path and means the current folder.
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
  TemporaryFile copy(folder, "." + path.filename().string() + ".");
  if (copy.Path().empty()) return false;
  const int file = open(copy.Path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (file < 0) return false;
  struct stat old {};
  // The mask 07777 drops the file type and keeps the permission bits. A new target gets 0666
  // without the masked bits, which is 0644 for a mask of 022.
  const mode_t mode = stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~CreationMask());
  const bool written = CopyInto(from, file) && fchmod(file, mode) == 0;
  // close comes first in the condition so that the descriptor is closed even when the copy failed.
  if (close(file) != 0 || !written) return false;
  // A copy that cannot be compacted is still whole.
  CompactStorageFile(copy.Path().c_str());
  if (std::rename(copy.Path().c_str(), target.c_str()) != 0) return false;
  // Only after the rename is the temporary file given up; on every earlier return it still belongs
  // to `copy`.
  copy.Keep();
  return true;
}

HRESULT CreateStorageFile(const std::string& name, IStorage** storage) {
  *storage = nullptr;
  // The temporary file already exists at this path, so STGM_CREATE is needed to replace it;
  // without it the call would fail.
  return StgCreateDocfile(kp::Utf8ToWide(name).c_str(), kExclusive | STGM_CREATE, 0, storage);
}

HRESULT OpenStorageFile(const std::string& name, IStorage** storage) {
  *storage = nullptr;
  return StgOpenStorage(kp::Utf8ToWide(name).c_str(), nullptr, kExclusive, nullptr, 0, storage);
}

// Uses up the caller's reference: it goes to `out` or, when nobody asked for the storage, is
// released.
void Hand(IStorage* storage, IStorage** out) {
  if (out != nullptr) {
    *out = storage;
  } else if (storage != nullptr) {
    storage->Release();
  }
}

// A new working file "~KO..." in the temporary folder, a copy of `source` when given.
bool MakeWorkingFile(const char* source, TemporaryFile* file) {
  if (file->Path().empty()) return false;
  if (source == nullptr) return true;
  const int to = open(file->Path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (to < 0) return false;
  const bool copied = CopyInto(source, to);
  return close(to) == 0 && copied;
}

// Destroys every element of the storage.
HRESULT EmptyStorage(IStorage* storage) {
  IEnumSTATSTG* elements = nullptr;
  HRESULT result = storage->EnumElements(0, nullptr, 0, &elements);
  if (FAILED(result)) return result;
  // The names are collected before anything is destroyed, so that the enumeration does not run
  // over a storage that is changing. Each name is allocated for the caller, hence the
  // CoTaskMemFree.
  std::vector<std::wstring> names;
  STATSTG element{};
  while (elements->Next(1, &element, nullptr) == S_OK) {
    if (element.pwcsName != nullptr) names.emplace_back(element.pwcsName);
    CoTaskMemFree(element.pwcsName);
  }
  elements->Release();
  for (const std::wstring& name : names) {
    result = storage->DestroyElement(name.c_str());
    if (FAILED(result)) return result;
  }
  return S_OK;
}

// Whether the storage holds at least two elements.
HRESULT HoldsTwoElements(IStorage* storage, bool* two) {
  IEnumSTATSTG* elements = nullptr;
  const HRESULT result = storage->EnumElements(0, nullptr, 0, &elements);
  if (FAILED(result)) return result;
  *two = elements->Skip(2) == S_OK;
  elements->Release();
  return S_OK;
}

}  // namespace

bool IsNativeDocumentName(const char* name) {
  if (name == nullptr) return false;
  const std::string_view text(name);
  if (text.size() < 3) return false;
  std::string ending(text.substr(text.size() - 3));
  // tolower is undefined for negative values, which bytes of a UTF-8 name can be as plain char, so
  // each is made unsigned first. "PLAN.KVD" is accepted; the dot is not examined.
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending == "kvd" || ending == "kwg" || ending == "~kv";
}

CDoc_IOrvaneControl::~CDoc_IOrvaneControl() {
  if (!working_.empty()) unlink(working_.c_str());
}

HRESULT CDoc_IOrvaneControl::SetStatusCtrl(IOrvaneStatusCtrl* control) {
  SetModuleStatusCtrl(control);
  return S_OK;
}

HRESULT CDoc_IOrvaneControl::ClearStatusCtrl() {
  SetModuleStatusCtrl(nullptr);
  return S_OK;
}

HRESULT CDoc_IOrvaneControl::CreateStatus(IOrvaneStatusCtrl** status) {
  if (status == nullptr) return E_INVALIDARG;
  *status = vexport::CreateStatus();
  return *status != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CDoc_IOrvaneControl::SetProgressCtrl(IOrvaneProgressCtrl* control) {
  SetModuleProgressCtrl(control);
  return S_OK;
}

HRESULT CDoc_IOrvaneControl::TakeProgressCtrl(IOrvaneProgressCtrl** control) {
  if (control != nullptr) *control = nullptr;
  // The module's reference passes to the caller, or is released here when the caller gave no place
  // for it.
  IUnknown* taken = TakeModuleProgressCtrl();
  if (taken == nullptr) return E_FAIL;
  if (control != nullptr) {
    *control = static_cast<IOrvaneProgressCtrl*>(taken);
  } else {
    taken->Release();
  }
  return S_OK;
}

HRESULT CDoc_IOrvaneControl::CreateProgress(IOrvaneProgress** progress) {
  if (progress == nullptr) return E_INVALIDARG;
  *progress = vexport::CreateProgress();
  return *progress != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CDoc_IOrvaneControl::CreateView(view::IOrvaneView2** view, HWND window, int32_t reserved) {
  IOrvaneViewServer* server = nullptr;
  HRESULT result = link_.Owner()->QueryInterface(IID_IOrvaneViewServer, reinterpret_cast<void**>(&server));
  if (FAILED(result)) return result;
  result = server->CreateView(view, window, reserved);
  server->Release();
  return result;
}

HRESULT CDoc_IOrvaneControl::OpenDocument(const char* name, uint32_t flags, IStorage** storage, HANDLE cancel,
                                          view::CScrMapper*) {
  const CancelSinkScope sink(cancel);
  if (storage != nullptr) *storage = nullptr;
  const HRESULT result = Open(name, flags, storage);
  // A test answered with S_FALSE is no failure and does not get here.
  if (FAILED(result) && GetCurrentThreadId() == LoadingThread()) KgiFreeUnusedLibraries();
  return result;
}

// The first matching flag decides, in the order new, existing, test. A test judges the name's
// ending alone and does not touch the file.
HRESULT CDoc_IOrvaneControl::Open(const char* name, uint32_t flags, IStorage** storage) {
  if (flags & kOpenNew) {
    const HRESULT result = BeginNew(storage);
    if (SUCCEEDED(result)) Remember(name);
    return result;
  }
  if (flags & kOpenExisting) {
    if (name == nullptr) return E_INVALIDARG;
    if (IsNativeDocumentName(name)) return OpenNative(name, flags, storage);
    if (flags & kOpenRefuseForeign) return E_FAIL;
    FindImportFilter(nullptr, nullptr, name, 0, nullptr);
    return E_FAIL;
  }
  if (flags & kOpenTest) {
    if (name == nullptr) return E_INVALIDARG;
    if (IsNativeDocumentName(name)) return (flags & kOpenRefuseNative) ? S_FALSE : S_OK;
    return (flags & kOpenRefuseForeign) ? S_FALSE : E_NOTIMPL;
  }
  return E_NOTIMPL;
}

// A null name clears the memory, after which a save to the remembered name answers
// kNoRememberedName.
void CDoc_IOrvaneControl::Remember(const char* name) {
  has_remembered_ = name != nullptr;
  remembered_ = name != nullptr ? name : "";
}

template <typename Begin>
HRESULT CDoc_IOrvaneControl::StartOn(TemporaryFile& working, IStorage* opened, IStorage** handed, Begin begin) {
  // Takes over the reference to `opened` on every path: it is released on failure and passed to
  // Hand on success. `working` must be the file under that storage.
  CDoc_IPersistStorage* face = link_.Owner()->Storage();
  if (face == nullptr) {
    opened->Release();
    return E_OUTOFMEMORY;
  }
  face->HandsOffStorage();
  const HRESULT result = begin(face, opened);
  if (FAILED(result)) {
    opened->Release();
    return result;
  }
  // The previous working file is deleted only once the new storage has been loaded; after a
  // failure working_ and open_ keep their values. Keep then makes this object, not `working`,
  // responsible for the new file.
  if (!working_.empty()) unlink(working_.c_str());
  working_ = working.Keep();
  open_ = 1;
  Hand(opened, handed);
  return S_OK;
}

// Only an empty file is a new document: a short one that is not a compound file fails to load
// like any damaged document, so the next save cannot overwrite it with an empty one.
HRESULT CDoc_IOrvaneControl::OpenNative(const char* name, uint32_t flags, IStorage** storage) {
  if (flags & kOpenRefuseNative) return E_FAIL;
  struct stat file {};
  if (stat(name, &file) != 0 || !S_ISREG(file.st_mode)) return E_FAIL;
  if (file.st_size == 0) {
    const HRESULT result = BeginNew(storage);
    if (SUCCEEDED(result)) Remember(name);
    return result;
  }
  TemporaryFile working(TemporaryFile::TemporaryFolder(), kWorkingPrefix);
  if (!MakeWorkingFile(name, &working)) return E_FAIL;
  IStorage* opened = nullptr;
  HRESULT result = OpenStorageFile(working.Path(), &opened);
  if (FAILED(result)) return result;
  // The choice holds for this one load: the face is set back to refusing protected documents right
  // afterwards, whether the load succeeded or not.
  const int32_t refuse_protected = (flags & kOpenAllowProtected) ? 0 : 1;
  result = StartOn(working, opened, storage, [refuse_protected](CDoc_IPersistStorage* face, IStorage* on) {
    face->SetRefuseProtected(refuse_protected);
    const HRESULT loaded = face->Load(on);
    face->SetRefuseProtected(1);
    return loaded;
  });
  if (SUCCEEDED(result)) Remember(name);
  return result;
}

HRESULT CDoc_IOrvaneControl::BeginNew(IStorage** storage) {
  TemporaryFile working(TemporaryFile::TemporaryFolder(), kWorkingPrefix);
  if (working.Path().empty()) return E_FAIL;
  IStorage* created = nullptr;
  const HRESULT result = CreateStorageFile(working.Path(), &created);
  if (FAILED(result)) return result;
  return StartOn(working, created, storage, [](CDoc_IPersistStorage* face, IStorage* on) { return face->InitNew(on); });
}

// The storage face clears the modified mark when it saves; the working storage is not the
// document's file, so the mark stays as it was until the copy has reached the target.
HRESULT CDoc_IOrvaneControl::SaveIntoWorking(CKWDoc* document, uint32_t flags) {
  CDoc_IPersistStorage* face = link_.Owner()->Storage();
  IStorage* root = face != nullptr ? face->GetRootStorage() : nullptr;
  if (root == nullptr) return E_FAIL;
  const bool modified = document->IsModified();
  // The flags are set apart from the Save call, so they are cleared afterwards to keep a later
  // save from picking them up.
  SetSaveFlags(flags);
  const HRESULT result = face->Save(root, TRUE);
  SetSaveFlags(0);
  root->Release();
  document->SetModified(modified ? 1 : 0);
  return result;
}

HRESULT CDoc_IOrvaneControl::SaveDocument(const char* name, uint32_t flags, IStorage** storage) {
  // The caller's reference from an earlier call is used up here. The working file is opened for
  // exclusive use, so a reference still held would stand in the way of reopening it below.
  if (storage != nullptr && *storage != nullptr) {
    (*storage)->Release();
    *storage = nullptr;
  }
  CKWDoc* document = link_.Document();
  if (open_ == 0 || document == nullptr) return E_UNEXPECTED;
  std::string target;
  // The remembered name wins over kSaveAs when both flags are set, and `name` is then ignored.
  // With none of the three flags the target stays empty and the answer is E_FAIL, though the
  // working storage has been saved.
  if (flags & kSaveRemembered) {
    if (!has_remembered_) return kNoRememberedName;
    target = remembered_;
  } else if (flags & (kSaveAs | kSaveWorkingCopy)) {
    if (name == nullptr) return E_INVALIDARG;
    target = (flags & kSaveAs) ? std::string(name) : WorkingCopyName(name);
  }
  document->ClearUndo();
  document->ClearRedo();
  HRESULT result = SaveIntoWorking(document, flags);
  if (FAILED(result)) return result;
  CDoc_IPersistStorage* face = link_.Owner()->Storage();
  // The face must let go of the working storage before the file is copied, since the storage is
  // open exclusively and the copy is read from the file itself.
  face->HandsOffStorage();
  const HRESULT copied = !target.empty() && ReplaceWithCopy(working_, target) ? S_OK : E_FAIL;
  IStorage* reopened = nullptr;
  // The working storage is reopened whether or not the copy reached its target, so the document
  // can still be edited and saved after a failed copy; `copied` carries that result to the end.
  result = OpenStorageFile(working_, &reopened);
  if (FAILED(result)) return result;
  face->SaveCompleted(reopened);
  Hand(reopened, storage);
  // The name is taken over only if it was the target: with kSaveRemembered also set, the document
  // went to the old name.
  if ((flags & (kSaveRemembered | kSaveAs)) == kSaveAs) Remember(name);
  // Writing a working copy leaves the modified mark alone, as the document's own file still lacks
  // the changes.
  if (SUCCEEDED(copied) && !(flags & kSaveWorkingCopy)) document->SetModified(0);
  return copied;
}

HRESULT CDoc_IOrvaneControl::OpenFromStorage(IStorage* storage, HANDLE cancel) {
  const CancelSinkScope sink(cancel);
  TemporaryFile working(TemporaryFile::TemporaryFolder(), kWorkingPrefix);
  if (working.Path().empty()) return E_FAIL;
  bool copy = false;
  // A null storage, or one with fewer than two elements, starts a new document; otherwise its
  // contents are copied into the working file, so the caller's storage is not held afterwards.
  HRESULT result = storage != nullptr ? HoldsTwoElements(storage, &copy) : S_OK;
  if (FAILED(result)) return result;
  IStorage* created = nullptr;
  result = CreateStorageFile(working.Path(), &created);
  if (FAILED(result)) return result;
  if (copy) result = storage->CopyTo(0, nullptr, nullptr, created);
  if (FAILED(result)) {
    created->Release();
    return result;
  }
  result = StartOn(working, created, nullptr, [copy](CDoc_IPersistStorage* face, IStorage* on) {
    return copy ? face->Load(on) : face->InitNew(on);
  });
  // The document came from no named file, so a name left from an earlier one must not become the
  // target of the next save.
  if (SUCCEEDED(result)) Remember(nullptr);
  return result;
}

HRESULT CDoc_IOrvaneControl::CopyToStorage(IStorage* storage) {
  if (storage == nullptr) return E_INVALIDARG;
  CKWDoc* document = link_.Document();
  CDoc_IPersistStorage* face = link_.Owner()->Storage();
  IStorage* root = face != nullptr ? face->GetRootStorage() : nullptr;
  if (document == nullptr || root == nullptr) {
    if (root != nullptr) root->Release();
    return E_FAIL;
  }
  document->ClearUndo();
  document->ClearRedo();
  // The document is saved before the caller's storage is emptied, so a failed save leaves that
  // storage as it was. The modified mark also stays, because SaveIntoWorking restores it.
  HRESULT result = SaveIntoWorking(document, 0);
  // CopyTo merges into its destination, so elements that the document no longer has would survive
  // without this step.
  if (SUCCEEDED(result)) result = EmptyStorage(storage);
  if (SUCCEEDED(result)) {
    storage->Commit(STGC_ONLYIFCURRENT);
    result = root->CopyTo(0, nullptr, nullptr, storage);
    storage->Commit(STGC_DEFAULT);
  }
  root->Release();
  return result;
}

}  // namespace vexport
