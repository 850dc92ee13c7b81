// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/bars/burn_cd_bar.h"

#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include "kba/album.h"
#include "kba/kim_formats.h"
#include "kba/shell_links.h"
#include "kba/strings.h"
#include "klu/browser/browser_frame.h"
#include "klu/shell/files/folder_identity.h"
#include "klu/shell/shell_helpers.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

// Adds up the size of a disc album's folder tree and shows the album's stored total as the bar's
// text. A compute request finds the album root, walks the tree and writes the sum into the album's
// attributes; the display step then reads it back, so both requests share one way of showing it.
// The walk passes one set of visited folders down through its recursion.
constexpr UINT kSizeText = 30069;

uint64_t SizeOf(const std::wstring& path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(kp::WideToUtf8(path), error);
  // A file whose size cannot be read counts 0 and does not stop the sum.
  return error ? 0 : static_cast<uint64_t>(size);
}

uint64_t EntrySize(const fs::path& entry) {
  const std::wstring name = kp::Utf8ToWide(entry.filename().string());
  // Names that the album check rejects add nothing to the sum.
  if (!KdaAlbumIsValidNameW(name.c_str(), FALSE)) return 0;
  wchar_t target[MAX_PATH] = {};
  const std::wstring path = kp::Utf8ToWide(entry.string());
  // The buffer needs room for a terminator, which its zero filling supplies because copy writes
  // none. A longer path counts 0.
  if (path.size() >= MAX_PATH) return 0;
  path.copy(target, path.size());
  // A path that is no link stands for itself; a link whose target is gone counts nothing.
  std::error_code error;
  if (fs::is_symlink(entry, error) && !KdaFolderResolveLinkW(nullptr, target)) return 0;
  uint64_t size = SizeOf(target);
  if (KIMGetFormatFileNDAW(target) == 0) return size;
  wchar_t side[MAX_PATH] = {};
  // The answer of one call is the index for the next. Answers 1, 2 and 0 therefore give three
  // names, and the name is added before the 0 ends the loop.
  for (int index = 0;;) {
    // The last side file's name comes with the answer 0.
    const int next = KimGetSupportFileName(index, target, side, MAX_PATH);
    if (side[0] != L'\0') size += SizeOf(side);
    if (next == 0) break;
    index = next;
  }
  return size;
}

// The folders a walk has entered, by device and inode, so a folder reached again through a link
// (one back to an ancestor, or to a folder walked before) adds nothing and the walk ends.
using VisitedFolders = std::set<FolderIdentity>;

// False also when the folder's identity cannot be found, so such a folder is not walked.
bool FirstVisit(const fs::path& folder, VisitedFolders& visited) {
  const std::optional<FolderIdentity> identity = FolderIdentityOf(kp::Utf8ToWide(folder.string()));
  return identity && visited.insert(*identity).second;
}

uint64_t FolderSum(const fs::path& folder, VisitedFolders& visited) {
  uint64_t sum = 0;
  std::error_code error;
  // A failure to open or advance ends this folder alone and keeps what was summed so far. The type
  // check has its own error code, so one bad entry does not end the loop.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code kind;
    // A linked folder is walked as its target is.
    if (!it->is_directory(kind)) {
      sum += EntrySize(it->path());
    } else if (FirstVisit(it->path(), visited)) {
      sum += FolderSum(it->path(), visited);
    }
  }
  return sum;
}

}  // namespace

uint64_t DiscAlbumContentSize(const std::wstring& folder) {
  const fs::path root(kp::WideToUtf8(folder));
  VisitedFolders visited;
  // The root is recorded before the walk, so a link further down that leads back to it adds
  // nothing.
  if (!FirstVisit(root, visited)) return 0;
  return FolderSum(root, visited);
}

std::wstring CKluBrowserBurnCDBar::AlbumRoot() const {
  wchar_t path[MAX_PATH] = {};
  if (m_pBrowser == nullptr || !m_pBrowser->GetCurrentFolderText(path, MAX_PATH) || !KdaAlbumIsolateRootW(path)) {
    return {};
  }
  return path;
}

void CKluBrowserBurnCDBar::ShowStoredSize(const std::wstring& root) {
  tagKdaAlbumAttr attributes{};
  attributes.mask = KDA_ALBUM_CD_BURN_SIZE;
  // On failure the text already in the bar stays.
  if (!KdaAlbumGetAlbumAttrW(root.c_str(), &attributes)) return;
  wchar_t size[100] = {};
  Kba::GenerateFileSizeTextW(static_cast<int64_t>(attributes.cdBurnSize), size, 100, 1, Kba::FileSizeBytes, 0,
                             nullptr);
  SetText(CString(LoadTextFilled(kSizeText, {size}).c_str()));
}

void CKluBrowserBurnCDBar::OnBarNotify(int code) {
  if (code != kShowSize && code != kComputeSize) return;
  const std::wstring root = AlbumRoot();
  if (root.empty()) return;
  // The walk runs inside this call, so a click on a large album returns only when the whole tree
  // has been summed.
  if (code == kComputeSize) {
    tagKdaAlbumAttr attributes{};
    attributes.mask = KDA_ALBUM_CD_BURN_SIZE;
    attributes.cdBurnSize = DiscAlbumContentSize(root);
    KdaAlbumSetAlbumAttrW(root.c_str(), &attributes);
  }
  ShowStoredSize(root);
}

BOOL CKluBrowserBurnCDBar::OnBarCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kComputeSizeCommand) {
    OnBarNotify(kComputeSize);
    // TRUE ends the handling in WindowProc, so the parent never sees this command.
    return TRUE;
  }
  return CKluBrowserBar::OnBarCommand(wParam, lParam);
}
