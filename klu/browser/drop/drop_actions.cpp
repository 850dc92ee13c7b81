// SPDX-License-Identifier: GPL-3.0-or-later
// What a drop on a browser control carries out once its effect is settled.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>

#include "klu/browser/drop/ctrl_drop_target.h"
#include "klu/browser/fileops/file_operation_cookie.h"
#include "klu/browser/fileops/run_file_operation.h"
#include "klu/browser/frame/item_file_path.h"
#include "klu/browser/plugins/file_loop_questions.h"
#include "klu/browser/plugins/per_file_loop.h"
#include "klu/dialogs/drop_overwrite/drop_overwrite_dialog.h"
#include "klu/shell/files/file_access.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/dialog.h"
#include "platform/win/file_replace.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace {

// A stream passes through a buffer of this many bytes, so its length never decides how much memory
// the copy takes.
constexpr ULONG kStreamChunk = 4096;
constexpr size_t kNameLength = 260;

// Writes a medium's bytes into the open file: a stream in chunks until a read gives nothing,
// or the whole block. False when the stream breaks off or a write fails.
bool WriteMediumTo(STGMEDIUM& medium, int fd) {
  if (medium.tymed == TYMED_ISTREAM && medium.pstm) {
    char chunk[kStreamChunk];
    ULONG read = 0;
    HRESULT reading = S_OK;
    // The loop can end on a failed HRESULT or on a read of zero bytes, and `reading` tells the two
    // apart afterwards. A short last read that answers S_FALSE still counts as success, so its
    // bytes are written before the next read ends the loop.
    while (SUCCEEDED(reading = medium.pstm->Read(chunk, kStreamChunk, &read)) && read > 0) {
      if (!kp::WriteAll(fd, std::string_view(chunk, read))) return false;
    }
    // Read reports through its HRESULT and not through errno, so a broken stream is given an errno
    // of its own, as a failed system call would leave one.
    if (FAILED(reading)) errno = EIO;
    return SUCCEEDED(reading);
  }
  if (medium.tymed != TYMED_HGLOBAL) return false;
  const void* block = GlobalLock(medium.hGlobal);
  if (!block) return false;
  // The block carries no separate length: its GlobalSize is the number of bytes written. The
  // result is held in a variable so that the unlock also happens after a failed write.
  const bool written = kp::WriteAll(fd, std::string_view(static_cast<const char*>(block), GlobalSize(medium.hGlobal)));
  GlobalUnlock(medium.hGlobal);
  return written;
}

// Writes a medium's bytes as the file, replaced whole: a photo being replaced keeps its
// permissions and stays as it was when a read or write fails; an entry of that name that is a
// link is replaced itself, never followed. False when nothing was written.
bool WriteMedium(const std::wstring& path, STGMEDIUM& medium) {
  return kp::ReplaceFileContentWith(kp::WideToUtf8(path), [&](int fd) { return WriteMediumTo(medium, fd); }) == 0;
}

// Whether an entry of that name is there, also a link that leads nowhere.
bool EntryExists(const std::wstring& path) {
  struct stat info {};
  return ::lstat(kp::WideToUtf8(path).c_str(), &info) == 0;
}

// The contents of descriptor `index`, as a stream or else as global memory.
bool FetchContents(IDataObject* data, LONG index, STGMEDIUM* medium) {
  // The stream is tried first, since it can be copied chunk by chunk, while global memory needs
  // the whole file at once. On true the caller owns the medium and must release it; on false
  // nothing is left to release.
  for (const DWORD tymed : {TYMED_ISTREAM, TYMED_HGLOBAL}) {
    FORMATETC format{static_cast<CLIPFORMAT>(Kda::GetCF_FILECONTENTS()), nullptr, DVASPECT_CONTENT, index, tymed};
    *medium = STGMEDIUM{};
    // A source may answer S_OK with another kind of medium than was asked for. Such an answer
    // counts as a refusal: the medium is released and the next kind is tried.
    if (data->GetData(&format, medium) == S_OK && medium->tymed == tymed) return true;
    ReleaseStgMedium(medium);
  }
  return false;
}

// The file names of a descriptor block, read within its size.
std::vector<std::wstring> DescriptorNames(HGLOBAL descriptors) {
  // The names keep the order of the descriptors, empty ones included, because the caller uses a
  // name's position as the index under which it fetches the contents.
  std::vector<std::wstring> names;
  const size_t size = GlobalSize(descriptors);
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(descriptors));
  if (!bytes) return names;
  UINT count = 0;
  if (size >= sizeof count) std::memcpy(&count, bytes, sizeof count);
  const size_t first = offsetof(FILEGROUPDESCRIPTORW, fgd);
  // The count is the source's claim, so each descriptor must also lie wholly inside the block. A
  // count of 5 in a block with room for two descriptors gives two names.
  for (UINT i = 0; i < count && first + (size_t(i) + 1) * sizeof(FILEDESCRIPTORW) <= size; ++i) {
    FILEDESCRIPTORW descriptor{};
    std::memcpy(&descriptor, bytes + first + size_t(i) * sizeof descriptor, sizeof descriptor);
    // A name that fills the whole array has no terminator; this one keeps the conversion to a
    // string inside the descriptor.
    descriptor.cFileName[MAX_PATH - 1] = L'\0';
    names.emplace_back(descriptor.cFileName);
  }
  GlobalUnlock(descriptors);
  return names;
}

// Compares character by character after towlower, which follows the process locale. The sizes are
// compared first, so the walk over `b` cannot run past its end.
bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
         });
}

std::vector<std::wstring> MultiStringTexts(const wchar_t* list) {
  std::vector<std::wstring> texts;
  // Each step skips a text and its zero; the list ends where the next text is empty. For beach,
  // zero, Sunset, zero, zero that gives two texts. A list without the closing second zero would be
  // read past its end, so callers must supply it.
  for (const wchar_t* text = list; text && *text; text += wcslen(text) + 1) texts.emplace_back(text);
  return texts;
}

}  // namespace

// Fetches the one format that belongs to the drag's kind, hands it to the matching handler and
// returns the effect that handler carried out. The medium stays owned by this method, so a handler
// must not keep the handle or a pointer into it after returning.
DWORD CKdaCtrlDropTarget::PerformDrop(IDataObject* data, DWORD effect, POINTL point) {
  UINT format = 0;
  switch (Kind()) {
    case DragKind::Files:
      format = CF_HDROP;
      break;
    case DragKind::ShellItems:
      format = Kda::GetCF_SHELLIDLIST();
      break;
    case DragKind::VirtualFiles:
      format = Kda::GetCF_FILEDESCRIPTOR();
      break;
    case DragKind::Keywords:
      format = Kda::GetCF_KEYWORD_DRAGDROP();
      break;
    case DragKind::None:
      return DROPEFFECT_NONE;
  }
  FORMATETC request{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  // Nothing was handed over when GetData does not answer S_OK, so this return has no medium to
  // release.
  if (!data || data->GetData(&request, &medium) != S_OK) return DROPEFFECT_NONE;
  DWORD performed = DROPEFFECT_NONE;
  if (medium.tymed == TYMED_HGLOBAL) {
    if (Kind() == DragKind::ShellItems) performed = DropShellItems(medium.hGlobal, effect, point);
    if (Kind() == DragKind::VirtualFiles) performed = DropVirtualFiles(medium.hGlobal, data, effect, point);
    if (Kind() == DragKind::Files || Kind() == DragKind::Keywords) {
      // Shell items and virtual files get the handle itself; file lists and keywords get a
      // pointer, which holds only between this lock and the unlock below. The size goes along
      // because the block comes from the drag's source.
      const size_t size = GlobalSize(medium.hGlobal);
      if (const void* bytes = GlobalLock(medium.hGlobal)) {
        if (Kind() == DragKind::Files) {
          performed = DropFiles(static_cast<const DROPFILES*>(bytes), size, effect, point);
        } else {
          // The keyword list read within the block: a copy that surely ends with two zeros.
          std::wstring list(static_cast<const wchar_t*>(bytes), size / sizeof(wchar_t));
          list.append(2, L'\0');
          performed = DropKeywords(list.c_str(), effect, point);
        }
        GlobalUnlock(medium.hGlobal);
      }
    }
  }
  ReleaseStgMedium(&medium);
  return performed;
}

// Resolves the folder under the cursor and starts the file operation there. A target without a
// file path takes no files, and the effect returned is the one the operation reports.
DWORD CKdaCtrlDropTarget::DropFiles(const DROPFILES* drop, size_t blockSize, DWORD effect, POINTL point) {
  DropItemHandle item = nullptr;
  const kp::ComPtr<IKdaItem> target = ResolveTarget(ClientPoint(point), kDropTargetDropping, &item, true);
  const std::wstring folder = FilePathOf(target.Get());
  if (folder.empty()) return DROPEFFECT_NONE;
  CFileOperationCookieImpl* const cookie = CreateFileOperationCookie();
  if (!cookie) return DROPEFFECT_NONE;
  const DWORD performed =
      RunDropFilesOperation(cookie, RegisteredWindow(), folder.c_str(), drop, blockSize, effect, FALSE);
  // Gives up this method's own reference, whatever the operation returned.
  cookie->Release();
  return performed;
}

DWORD CKdaCtrlDropTarget::DropShellItems(HGLOBAL, DWORD, POINTL) {
  // Every shell item of this system is a file or folder and travels as a file list, which is
  // recognised first; a list of shell items alone has no contents to write.
  return DROPEFFECT_NONE;
}

DWORD CKdaCtrlDropTarget::DropVirtualFiles(HGLOBAL descriptors, IDataObject* data, DWORD effect, POINTL point) {
  // The scroll bit may accompany the effect and is masked out: 0x80000001 passes as copy. Anything
  // else, also copy together with move, is refused, since virtual files can only be written anew.
  if ((effect & ~DROPEFFECT_SCROLL) != DROPEFFECT_COPY || !data) return DROPEFFECT_NONE;
  DropItemHandle item = nullptr;
  const kp::ComPtr<IKdaItem> target = ResolveTarget(ClientPoint(point), kDropTargetDropping, &item, true);
  std::wstring folder = FilePathOf(target.Get());
  if (folder.empty()) return DROPEFFECT_NONE;
  // Names are appended directly to the folder, so it must end in a slash; the root already does.
  if (folder.back() != L'/') folder += L'/';
  const WaitCursor wait;
  bool overwriteAll = false, written = false;
  const std::vector<std::wstring> names = DescriptorNames(descriptors);
  // The index names both the descriptor and its contents. Entries are skipped with `continue` and
  // never removed, or later names would get another file's bytes.
  for (size_t i = 0; i < names.size(); ++i) {
    // A name that would leave the target folder is never written.
    if (!IsAcceptableItemName(names[i])) continue;
    STGMEDIUM medium{};
    if (!FetchContents(data, static_cast<LONG>(i), &medium)) continue;
    const std::wstring path = folder + names[i];
    // A name that is still free keeps this answer and is written without a question.
    int answer = kDropOverwriteThis;
    if (!overwriteAll && EntryExists(path)) answer = AskOverwriteDroppedFile(path);
    // This answer also covers the file just asked about, because the write below is held back only
    // by skip and cancel. Later files are then not even looked up.
    if (answer == kDropOverwriteAll) overwriteAll = true;
    if (answer != kDropOverwriteCancel && answer != kDropOverwriteSkip && WriteMedium(path, medium)) written = true;
    // The release comes before the break, so a cancel does not leak the contents already fetched.
    // Files written before the cancel stay.
    ReleaseStgMedium(&medium);
    if (answer == kDropOverwriteCancel) break;
  }
  // A copy only when a file was written: a drop that wrote nothing performed nothing.
  return written ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

// The leading :: is needed: inside the class this member hides the free function of the same name.
BOOL CKdaCtrlDropTarget::PrepareItemForWrite(IKdaItem* item) { return ::PrepareItemForWrite(m_registeredWindow, item); }

DWORD CKdaCtrlDropTarget::DropKeywords(const wchar_t* keywords, DWORD effect, POINTL point) {
  const WaitCursor wait;
  // Exactly copy is refused, while copy with the scroll bit goes on: 1 ends here, 0x80000001 does
  // not.
  if (effect == DROPEFFECT_COPY || !keywords || !*keywords) return DROPEFFECT_NONE;
  DropItemHandle item = nullptr;
  const kp::ComPtr<IKdaItem> target = ResolveTarget(ClientPoint(point), kDropTargetKeywords, &item, false);
  // The item is made ready for writing before its keywords are touched; a refusal leaves them as
  // they are.
  if (!target || !PrepareItemForWrite(target.Get())) return DROPEFFECT_NONE;
  const auto ask = [this](const std::wstring& path) { return AskKeywordCommitFailed(path); };
  return MergeItemKeywords(keywords, target.Get(), ask) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

int CKdaCtrlDropTarget::AskOverwriteDroppedFile(const std::wstring& path) {
  CFileDropOverwriteDialog dialog(CWnd::FromHandle(RegisteredWindow()), path.c_str());
  // The drop waits while the dialog is open. IDOK and any result not listed replace just this one
  // file.
  switch (dialog.DoModal()) {
    case IDCANCEL:
      return kDropOverwriteCancel;
    case CFileDropOverwriteDialog::kReplaceAll:
      return kDropOverwriteAll;
    case CFileDropOverwriteDialog::kSkip:
      return kDropOverwriteSkip;
    default:
      return kDropOverwriteThis;
  }
}

int CKdaCtrlDropTarget::AskKeywordCommitFailed(const std::wstring& path) {
  return AskAbortRetryIgnore(RegisteredWindow(), path);
}

// Reads the item's keywords, appends the dropped ones not yet there, stores the whole list and
// commits it. TRUE means the commit succeeded; when it fails for good the stored change is
// discarded again.
BOOL MergeItemKeywords(const wchar_t* keywords, IKdaItem* item,
                       const std::function<int(const std::wstring&)>& askFailed) {
  if (!keywords || !item) return FALSE;
  InfoItemDetails details{};
  details.id = kKeywordsDetail;
  // The call without a buffer fills in the details, of which the size is used for the buffer
  // below.
  if (FAILED(item->GetDetailValue(nullptr, &details))) return FALSE;
  int type = 0, format = 0, flags = 0, size = 0;
  if (GetInfoFormatSpecification(kKeywordsDetail, &type, &format, &flags, &size) && (flags & kInfoSpecReadOnly)) {
    return FALSE;
  }
  // Two extra characters leave room for the closing zeros: a list of ten characters gets a buffer
  // of twelve, and an empty one still gets two.
  std::vector<wchar_t> buffer(details.size / sizeof(wchar_t) + 2, L'\0');
  details.size = static_cast<uint32_t>(buffer.size() * sizeof(wchar_t));
  details.type = kInfoTypeTextList;
  std::vector<std::wstring> present;
  if (SUCCEEDED(item->GetDetailValue(buffer.data(), &details))) {
    // Whatever the item wrote, the buffer ends in two zeros, which the splitting relies on to stop
    // inside it.
    buffer.back() = L'\0';
    buffer[buffer.size() - 2] = L'\0';
    present = MultiStringTexts(buffer.data());
  }
  std::vector<std::wstring> merged = present;
  for (const std::wstring& keyword : MultiStringTexts(keywords)) {
    // The test runs against the growing list, so a keyword dropped twice is added once. Beach and
    // sea with beach and Sunset dropped give Beach, sea, Sunset: the spelling already present
    // stays.
    const bool known = std::any_of(merged.begin(), merged.end(), [&](const std::wstring& k) { return EqualsNoCase(k, keyword); });
    if (!known) merged.push_back(keyword);
  }
  std::wstring value;
  for (const std::wstring& keyword : merged) value += keyword + L'\0';
  value += L'\0';
  InfoItemDetails store{};
  store.id = kKeywordsDetail;
  store.type = kInfoTypeTextList;
  // The size is in bytes and counts every zero: the keywords a and bc take six characters, three
  // letters, a zero after each keyword and the closing one.
  store.size = static_cast<uint32_t>(value.size() * sizeof(wchar_t));
  if (FAILED(item->SetDetailValue(value.data(), &store))) return FALSE;
  const int answer = RetryWhileAsked([item] { return SUCCEEDED(item->CommitChanges()); },
                                     [&] {
                                       std::wstring path = FilePathOf(item);
                                       // An item without a file path is named by its display name,
                                       // so that the question still says which item failed.
                                       if (path.empty()) {
                                         wchar_t name[kNameLength] = {};
                                         if (SUCCEEDED(item->GetDisplayName(name, kNameLength))) path = name;
                                       }
                                       return askFailed(path);
                                     });
  if (answer == 0) return TRUE;
  // Without this the uncommitted keywords would stay pending on the item after the user gave up.
  item->DiscardChanges();
  return FALSE;
}
