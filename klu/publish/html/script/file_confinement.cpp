// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/script/file_confinement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/win/text.h"

namespace {

// O_DIRECTORY turns down anything that is not a folder and O_NOFOLLOW a link in the last component
// of the opened path. Links in earlier components would still be followed, which is why Locate
// opens one component at a time below a root.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The path made absolute against the current folder; empty when it cannot be.
std::string Absolute(const std::wstring& path) {
  std::string text = kp::WideToUtf8(path);
  if (text.empty() || text.front() == '/') return text;
  char here[PATH_MAX];
  if (!getcwd(here, sizeof here)) return std::string();
  return std::string(here) + "/" + text;
}

// The absolute path's components; "." and empty ones dropped. False for a ".." component.
bool Split(const std::string& text, std::vector<std::string>* parts) {
  parts->clear();
  size_t start = 0;
  // Runs once more after the last slash, so the last component needs no case of its own:
  // "/a//./b/" gives "a" and "b", and "/" gives no parts but still succeeds.
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(start, end - start);
    // Not folded into the level before: after a link, ".." means the parent of the link's target,
    // which the text alone cannot tell.
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts->push_back(part);
    start = end + 1;
  }
  return true;
}

bool SplitAbsolute(const std::wstring& path, std::vector<std::string>* parts) {
  const std::string text = Absolute(path);
  return !text.empty() && Split(text, parts);
}

std::string Join(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) path += "/" + part;
  return path.empty() ? "/" : path;
}

// Compares whole components, so the root /out takes in /out and /out/a but not /output, which a
// plain text comparison would let through.
bool StartsWith(const std::vector<std::string>& path, const std::vector<std::string>& root) {
  if (root.size() > path.size()) return false;
  for (size_t i = 0; i < root.size(); ++i) {
    if (path[i] != root[i]) return false;
  }
  return true;
}

bool IsLinkAt(int folder, const std::string& name) {
  struct stat info {};
  return fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

std::wstring Outside(const std::wstring& path) { return L"access outside the gallery's folders refused: " + path; }

}  // namespace

// A folder given with ".." is taken as the system resolves it, never as the levels before its
// first "..", which may lie above it; one that cannot be resolved, like an empty path, is no root.
void FileConfinement::AddRoot(const std::wstring& folder, std::vector<Root>* roots) {
  const std::string text = Absolute(folder);
  if (text.empty()) return;
  Root root;
  char resolved[PATH_MAX];
  const bool found = realpath(text.c_str(), resolved) != nullptr;
  if (found) Split(resolved, &root.resolved);
  const bool plain = Split(text, &root.given);
  if (!plain && !found) return;
  if (!plain) root.given = root.resolved;
  // Locate opens the resolved form, so a folder that does not exist yet needs one too and keeps
  // its own spelling.
  if (!found) root.resolved = root.given;
  roots->push_back(root);
}

void FileConfinement::AddWriteRoot(const std::wstring& folder) { AddRoot(folder, &write_roots_); }

void FileConfinement::AddReadRoot(const std::wstring& folder) { AddRoot(folder, &read_roots_); }

// Matched later by components with links left unresolved: "/p/./a.jpg" is the same file as
// "/p/a.jpg", but another path leading to it through a link is not.
void FileConfinement::AddReadFile(const std::wstring& path) {
  std::vector<std::string> parts;
  if (SplitAbsolute(path, &parts)) read_files_.push_back(parts);
}

// The first root that matches decides; when its folder cannot be opened or the walk fails, later
// roots are not tried. On true the caller owns place->parent and must close it; on false no
// descriptor stays open and the error text is set.
bool FileConfinement::Locate(const std::vector<Root>& roots, const std::wstring& path, bool create, Place* place,
                             std::wstring* error) const {
  std::vector<std::string> parts;
  if (!SplitAbsolute(path, &parts)) {
    *error = Outside(path);
    return false;
  }
  for (const Root& root : roots) {
    // Either spelling of the root will do, and the walk starts after the one that matched. With
    // the root /data linking to /mnt/d, both /data/a.txt and /mnt/d/a.txt leave a.txt to look up
    // in the same folder.
    const std::vector<std::string>* prefix = StartsWith(parts, root.given)      ? &root.given
                                             : StartsWith(parts, root.resolved) ? &root.resolved
                                                                                : nullptr;
    if (!prefix) continue;
    // Opened by the resolved form, since kFolderFlags would turn down a root whose own last
    // component is a link.
    int folder = open(Join(root.resolved).c_str(), kFolderFlags);
    if (folder < 0) break;
    const size_t last = parts.size() - 1;
    // For the root /out and the path /out/a/b/c.txt this opens a, then b, and leaves c.txt to the
    // caller. Each level is opened from the folder before it, so levels already passed are not
    // looked up by name again.
    for (size_t i = prefix->size(); i < parts.size() && parts.size() > prefix->size() && i < last; ++i) {
      // The result is not looked at: an existing level makes the call fail, and the openat below
      // shows whether there is a folder to go on with.
      if (create) mkdirat(folder, parts[i].c_str(), 0755);
      const int next = openat(folder, parts[i].c_str(), kFolderFlags);
      const bool link = next < 0 && IsLinkAt(folder, parts[i]);
      close(folder);
      if (next < 0) {
        *error = link ? Outside(path) : L"cannot open the folder of " + path;
        return false;
      }
      folder = next;
    }
    place->parent = folder;
    place->name = parts.size() > prefix->size() ? parts.back() : std::string();
    // A name that does not exist passes, so that the callers can create it; only a link is
    // refused.
    if (place->name.empty() || !IsLinkAt(folder, place->name)) return true;
    close(folder);
    *error = Outside(path);
    return false;
  }
  *error = Outside(path);
  return false;
}

int FileConfinement::OpenForWrite(const std::wstring& path, std::wstring* error) const {
  Place place;
  if (!Locate(write_roots_, path, false, &place, error)) return -1;
  // O_NOFOLLOW tests for a link again at the open itself, in case one took the name's place after
  // Locate looked.
  const int fd = place.name.empty() ? -1
                                    : openat(place.parent, place.name.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  close(place.parent);
  if (fd < 0) *error = L"cannot write " + path;
  return fd;
}

int FileConfinement::OpenForRead(const std::wstring& path, std::wstring* error) const {
  std::vector<std::string> parts;
  if (SplitAbsolute(path, &parts)) {
    for (const auto& file : read_files_) {
      if (file == parts) {
        const int fd = open(Join(parts).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) *error = L"cannot read " + path;
        return fd;
      }
    }
  }
  Place place;
  std::vector<Root> roots = read_roots_;
  // What a script may write it may also read.
  roots.insert(roots.end(), write_roots_.begin(), write_roots_.end());
  if (!Locate(roots, path, false, &place, error)) return -1;
  const int fd = place.name.empty() ? -1 : openat(place.parent, place.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  close(place.parent);
  if (fd < 0) *error = L"cannot read " + path;
  return fd;
}

FileConfinement::Lookup FileConfinement::Stat(const std::wstring& path, struct stat* info,
                                              std::wstring* error) const {
  std::vector<std::string> parts;
  if (SplitAbsolute(path, &parts)) {
    for (const auto& file : read_files_) {
      if (file == parts) return stat(Join(parts).c_str(), info) == 0 ? Lookup::Found : Lookup::Missing;
    }
  }
  std::vector<Root> roots = read_roots_;
  roots.insert(roots.end(), write_roots_.begin(), write_roots_.end());
  Place place;
  if (!Locate(roots, path, false, &place, error)) {
    // Tells Locate's failures apart by the start of its error text: a level that cannot be opened
    // means missing, a link or a path outside means refused. Rewording that text in Locate changes
    // the result here.
    return error->rfind(L"cannot open", 0) == 0 ? Lookup::Missing : Lookup::Refused;
  }
  const bool found = place.name.empty() ? fstat(place.parent, info) == 0
                                        : fstatat(place.parent, place.name.c_str(), info, AT_SYMLINK_NOFOLLOW) == 0;
  close(place.parent);
  return found ? Lookup::Found : Lookup::Missing;
}

bool FileConfinement::MakeFolders(const std::wstring& path, std::wstring* error) const {
  Place place;
  // For /out/a/b below the root /out, Locate creates a and the line below creates b.
  if (!Locate(write_roots_, path, true, &place, error)) return false;
  if (!place.name.empty()) mkdirat(place.parent, place.name.c_str(), 0755);
  close(place.parent);
  return true;
}

bool FileConfinement::DeleteFile(const std::wstring& path, std::wstring* error) const {
  Place place;
  if (!Locate(write_roots_, path, false, &place, error)) return false;
  // Without AT_REMOVEDIR unlinkat does not remove folders, and the root itself, which has no name
  // here, is turned down before the call.
  const bool deleted = !place.name.empty() && unlinkat(place.parent, place.name.c_str(), 0) == 0;
  close(place.parent);
  return deleted;
}
