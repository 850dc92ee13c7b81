// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/drop/drop_effect_rules.h"

#include <sys/stat.h>

#include "platform/ui/keys.h"
#include "platform/win/text.h"

namespace {

constexpr int kScrollZone = 20;
constexpr int kScrollStep = 20;

std::wstring WithoutTrailingSlash(std::wstring path) {
  // The root keeps its slash, as an empty path would no longer name it. Only one slash goes: /a//
  // becomes /a/.
  if (path.size() > 1 && path.back() == L'/') path.pop_back();
  return path;
}

// Follows links, so a link to a folder counts as a folder and a link that leads nowhere fails.
bool Stat(const std::wstring& path, struct stat* info) { return ::stat(kp::WideToUtf8(path).c_str(), info) == 0; }

// Whether the entry is the target or one of the folders the target lies in.
bool ContainsTarget(const std::wstring& entry, const std::wstring& target) {
  const std::wstring folder = WithoutTrailingSlash(entry);
  if (folder.empty() || target.compare(0, folder.size(), folder) != 0) return false;
  // A shared beginning is not enough: /p/trip begins /p/trip2, but the character after it is 2 and
  // not a slash, so trip does not contain trip2. The root is a case of its own because its slash
  // is already part of the prefix.
  return target.size() == folder.size() || target[folder.size()] == L'/' || folder == L"/";
}

void LookAtEntries(const DraggedFiles& files) {
  // Starts from empty so that there is exactly one answer per path; IsDropAllowedForFiles takes
  // equal sizes as the sign that the look has been done.
  files.folderOrUnknown.clear();
  for (const std::wstring& path : files.paths) {
    struct stat info {};
    files.folderOrUnknown.push_back(!Stat(path, &info) || S_ISDIR(info.st_mode));
  }
}

}  // namespace

std::optional<dev_t> DeviceOf(const std::wstring& path) {
  struct stat info {};
  return Stat(path, &info) ? std::optional<dev_t>(info.st_dev) : std::nullopt;
}

DraggedFiles LookAtDraggedFiles(std::vector<std::wstring> paths) {
  DraggedFiles files;
  files.paths = std::move(paths);
  if (!files.paths.empty()) files.firstDevice = DeviceOf(files.paths.front());
  return files;
}

DWORD ChooseFileDropEffect(const FileDropFacts& facts) {
  const bool ctrl = facts.keys & MK_CONTROL, shift = facts.keys & MK_SHIFT, alt = facts.keys & MK_ALT;
  const DWORD allowed = facts.allowed;
  // When the source allows no link, Ctrl+Shift falls through to the Ctrl rule and copies if that
  // is allowed.
  if (ctrl && shift && (allowed & DROPEFFECT_LINK)) return DROPEFFECT_LINK;
  if (alt) return DROPEFFECT_LINK;
  if (ctrl && (allowed & DROPEFFECT_COPY)) return DROPEFFECT_COPY;
  if (shift && (allowed & DROPEFFECT_MOVE)) return DROPEFFECT_MOVE;
  DWORD byVolume = DROPEFFECT_NONE;
  // The volume has a say only when there is a real choice between copy and move. A source that
  // allows move alone is served by the fallback order below.
  if ((allowed & DROPEFFECT_COPY) && (allowed & DROPEFFECT_MOVE) && facts.hasFileList) {
    byVolume = facts.sameVolume ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
  }
  // The first usable entry wins, and empty slots are passed over. For an album with copy and move
  // allowed (3) and files from another volume, link is not allowed, so the volume's copy is taken.
  const DWORD order[] = {facts.albumTarget ? DROPEFFECT_LINK : byVolume, facts.albumTarget ? byVolume : DROPEFFECT_NONE,
                         DROPEFFECT_COPY, DROPEFFECT_MOVE, facts.albumTarget ? DROPEFFECT_NONE : DROPEFFECT_LINK};
  for (const DWORD effect : order) {
    if (effect != DROPEFFECT_NONE && (effect == byVolume || (allowed & effect))) return effect;
  }
  return DROPEFFECT_NONE;
}

std::wstring FolderOfPath(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  // A file directly under the root gives /, not an empty text; a path without any slash gives an
  // empty one.
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash == 0 ? 1 : slash);
}

bool LiesInFolder(const std::wstring& file, const std::wstring& target) {
  return FolderOfPath(file) == WithoutTrailingSlash(target);
}

bool IsDropAllowedForFiles(const DraggedFiles& files, const std::wstring& target, DWORD effect, bool targetInAlbum) {
  if (target.empty()) return true;
  const bool transfer = effect & (DROPEFFECT_COPY | DROPEFFECT_MOVE);
  if (!transfer && !((effect & DROPEFFECT_LINK) && targetInAlbum)) return true;
  if (!transfer && files.folderOrUnknown.size() != files.paths.size()) LookAtEntries(files);
  for (size_t i = 0; i < files.paths.size(); ++i) {
    // With link alone a plain file cannot contain the target, so only folders go on to the check.
    if (!transfer && !files.folderOrUnknown[i]) continue;
    if (ContainsTarget(files.paths[i], target)) return false;
  }
  return true;
}

int AutoScrollStep(int low, int high, int at) {
  // Between 0 and 200 the high zone starts at 180: 195 gives 20, 179 gives 0 and 5 gives -20.
  // Between 0 and 30 the zones overlap, and 15 gives 20 because this test comes first.
  if (at >= high - kScrollZone) return kScrollStep;
  if (at < low + kScrollZone) return -kScrollStep;
  return 0;
}
