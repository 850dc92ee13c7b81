// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/module_registers.h"

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "platform/com/storage.h"
#include "platform/win/errors.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"
#include "platform/win/text.h"
#include "vexport/model/node_helpers.h"
#include "vexport/plugins/module_start.h"

namespace vexport {
namespace {

// Keeps the module's list of live documents and its chain of document notifications, and rebuilds
// or copies files on disk. The list is made by a load-time constructor and released together with
// the chain by the matching destructor; adding and removing do nothing while it is absent. Changes
// to the list's entries happen under its write lock, whereas the chain is a bare head pointer that
// each change replaces. Both file functions build their result in a fresh ~KO file and delete that
// file when a later step fails.
constexpr int32_t kAntiAliasedQuality = 6;
constexpr DWORD kExclusive = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr size_t kNameRoom = 260;

CStdServer* g_documents = nullptr;
CNotify* g_document_notifications = nullptr;

__attribute__((constructor)) void CreateDocumentList() { DocListCreate(); }
__attribute__((destructor)) void FreeDocumentRegisters() {
  DocListFree();
  g_document_notifications = NotifyChainFree(g_document_notifications);
}

// Releases the storage when it goes out of scope.
struct StorageHolder {
  IStorage* storage = nullptr;
  ~StorageHolder() {
    if (storage) storage->Release();
  }
};

// Copies the storage whole into a new compound file at `path`.
HRESULT CopyIntoNewFile(IStorage* source, const wchar_t* path) {
  StorageHolder target;
  const HRESULT created = StgCreateDocfile(path, kExclusive | STGM_CREATE, 0, &target.storage);
  if (FAILED(created)) return created;
  const HRESULT copied = source->CopyTo(0, nullptr, nullptr, target.storage);
  // Releasing the holder on return closes the exclusively opened file, which the caller then moves
  // or deletes.
  return FAILED(copied) ? copied : target.storage->Commit(STGC_DEFAULT);
}

// Gives the new file the permissions of the file it replaces.
bool KeepPermissions(const char* original, const wchar_t* replacement) {
  std::error_code failed;
  const auto permissions = std::filesystem::status(original, failed).permissions();
  if (!failed) std::filesystem::permissions(kp::WideToUtf8(replacement), permissions, failed);
  // The caller builds its HRESULT from GetLastError, which an error_code does not set; a last
  // error left at 0 would become S_OK and report a failed compaction as done.
  if (failed) SetLastError(ERROR_ACCESS_DENIED);
  return !failed;
}

}  // namespace

const UINT* GetClipboardFormatTable() { return ClipboardFormats().table; }

int32_t GetDefaultQuality() { return kAntiAliasedQuality; }

CStdServer* DocList() { return g_documents; }

void DocListCreate() {
  if (g_documents == nullptr) g_documents = static_cast<CStdServer*>(CreateObjectByType(nullptr, kTypeStdServer));
}

void DocListFree() {
  objRelease(g_documents);
  g_documents = nullptr;
}

void DocListAdd(void* document) {
  if (g_documents == nullptr || document == nullptr) return;
  auto* node = static_cast<CNode*>(CreateObjectByType(nullptr, kTypeStdNode));
  if (node == nullptr) return;
  node->SetData(document);
  g_documents->LockForWrite();
  g_documents->Attach(node, nullptr);
  g_documents->Unlock();
}

CNotify* DocumentNotifications() { return g_document_notifications; }

void AddDocumentNotification(CNotify* notify) {
  g_document_notifications = NotifyChainAdd(g_document_notifications, notify);
}

void RemoveDocumentNotification(CNotify* notify) {
  g_document_notifications = NotifyChainRemove(g_document_notifications, notify);
}

void DocListRemove(void* document) {
  if (g_documents == nullptr || document == nullptr) return;
  g_documents->LockForWrite();
  for (CNode* node = g_documents->GetFirst(); node != nullptr; node = node->GetNext()) {
    if (node->Data() != document) continue;
    g_documents->Detach(node);
    // The list does not own the document, so it is taken out of the node before the node goes.
    node->TakeData();
    node->Release();
    // The node is released, so the loop must not step on from it; a document added twice loses
    // just its newest entry here.
    break;
  }
  g_documents->Unlock();
}

HRESULT CompactStorageFile(const char* name) {
  if (!name) return E_INVALIDARG;
  const std::wstring path = kp::Utf8ToWide(name);
  // Declared outside the block so that it outlives the source storage, which the block's end
  // closes before the file is replaced.
  StorageHolder scratch;
  {
    StorageHolder file;
    HRESULT result = StgOpenStorage(path.c_str(), nullptr, kExclusive, nullptr, 0, &file.storage);
    if (FAILED(result)) return result;
    result = StgCreateDocfile(nullptr, kExclusive | STGM_CREATE | STGM_DELETEONRELEASE, 0, &scratch.storage);
    if (FAILED(result)) return result;
    result = file.storage->CopyTo(0, nullptr, nullptr, scratch.storage);
    if (FAILED(result)) return result;
  }
  // The compacted file is written to a new file beside the file and takes its place only when
  // whole.
  const size_t slash = path.find_last_of(L'/');
  const std::wstring folder = slash == std::wstring::npos ? L"." : path.substr(0, slash);
  wchar_t written[kNameRoom];
  if (GetTempFileNameW(folder.c_str(), L"~KO", 0, written) == 0) return HRESULT_FROM_WIN32(GetLastError());
  const HRESULT copied = CopyIntoNewFile(scratch.storage, written);
  // Permissions are set before the move, so the new file never stands under the old name without
  // them.
  if (SUCCEEDED(copied) && KeepPermissions(name, written) &&
      MoveFileExW(written, path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return copied;
  }
  // Read before DeleteFileW, which can overwrite the last error.
  const HRESULT failed = FAILED(copied) ? copied : HRESULT_FROM_WIN32(GetLastError());
  DeleteFileW(written);
  return failed;
}

int MakeTempFileCopy(const char* source, char* name) {
  if (!name) return 0;
  name[0] = '\0';
  wchar_t folder[4096];
  const DWORD length = GetTempPathW(std::size(folder), folder);
  if (length == 0 || length > std::size(folder)) return 0;
  wchar_t made[kNameRoom];
  if (GetTempFileNameW(folder, L"~KO", 0, made) == 0) return 0;
  const std::string made_name = kp::WideToUtf8(made);
  // One UTF-16 unit can become three UTF-8 bytes, so a name that fitted as wide text may not fit
  // here; 259 bytes plus the terminator is the most.
  if (made_name.size() >= kNameRoom) {
    DeleteFileW(made);
    return 0;
  }
  if (source) {
    if (!CopyFileW(kp::Utf8ToWide(source).c_str(), made, FALSE)) {
      DeleteFileW(made);
      return 0;
    }
    // CopyFileW carries the source's read-only attribute over, which would stop the caller from
    // writing to the copy.
    const DWORD attributes = GetFileAttributesW(made);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
      SetFileAttributesW(made, attributes & ~FILE_ATTRIBUTE_READONLY);
    }
  }
  std::memcpy(name, made_name.c_str(), made_name.size() + 1);
  return 1;
}

}  // namespace vexport
