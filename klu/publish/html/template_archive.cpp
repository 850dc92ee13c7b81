// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/template_archive.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "klu/publish/html/publish_file_utils.h"
#include "platform/win/text.h"

namespace {

// Reads template zip archives through minizip, either one member into memory or the whole archive
// into a folder. The single handle zip_ also carries minizip's current member, which lookups and
// unpacking move, so calls on one object must not overlap. Unpack checks each member's name, flags
// and declared sizes before it creates anything for it, then opens the parent folder and copies
// the data against one budget shared by the whole archive. The first member refused ends the walk
// and empties the folder. Until Open succeeds, lookups give -1 and reading or unpacking fails.
constexpr int kCaseInsensitive = 2;
constexpr unsigned kEncryptedFlag = 1;
constexpr unsigned kMadeOnUnix = 3;

unzFile Zip(void* zip) { return static_cast<unzFile>(zip); }

// Opens the folder for the member's path below the root, creating missing levels; -1 when a
// level cannot be made or opened as a folder (a link included).
int OpenParent(int root, const std::string& name, std::string* last) {
  // The loop closes each level as it moves down, so it starts from a duplicate; root stays open
  // for the next member. The caller owns the descriptor returned.
  int folder = dup(root);
  size_t start = 0;
  // For "a/b/c.txt" this opens a, then b, and leaves "c.txt" in last; for "a/b/" last is empty,
  // which marks a folder entry.
  for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', start)) {
    const std::string part = name.substr(start, slash - start);
    start = slash + 1;
    if (part.empty()) continue;
    // The result is not checked because the folder often exists already; the openat below decides
    // whether the level can be used.
    mkdirat(folder, part.c_str(), 0755);
    const int next = openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(folder);
    if (next < 0) return -1;
    folder = next;
  }
  *last = name.substr(start);
  return folder;
}

bool IsLink(const unz_file_info& info) {
  // The high byte of the version names the system that made the entry, and only for Unix do the
  // upper 16 bits of the attributes hold a file mode. Attributes of 0xA1FF0000 give mode 0120777,
  // a link.
  return (info.version >> 8) == kMadeOnUnix && S_ISLNK(static_cast<mode_t>(info.external_fa >> 16));
}

// Decompresses the current member into the descriptor, counting against the budget.
bool CopyCurrent(unzFile zip, int out, uint64_t expected, uint64_t* budget) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  std::vector<char> buffer(65536);
  uint64_t total = 0;
  bool ok = true;
  for (;;) {
    const int got = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (got < 0) ok = false;
    if (got <= 0) break;
    total += static_cast<uint64_t>(got);
    // The limits are tested before the write, so no more than the declared size or the remaining
    // budget reaches the disk. A short write counts as a failure.
    if (total > expected || total > *budget || write(out, buffer.data(), static_cast<size_t>(got)) != got) {
      ok = false;
      break;
    }
  }
  // minizip reports a checksum mismatch only when the member is closed after being read to its
  // end, so this result is part of the check.
  const bool checked = unzCloseCurrentFile(zip) == UNZ_OK;
  *budget -= std::min(total, *budget);
  // The equality also catches a member that ends early, such as 80 bytes where 100 were declared.
  return ok && checked && total == expected;
}

bool Refuse(std::string* error, const std::string& name, const char* why) {
  *error = "the template member " + name + " " + why;
  return false;
}

}  // namespace

TemplateArchive::~TemplateArchive() { Close(); }

bool TemplateArchive::Open(const std::string& path) {
  // An archive opened before is closed first, so a failed Open leaves the object with none.
  Close();
  zip_ = unzOpen(path.c_str());
  return zip_ != nullptr;
}

void TemplateArchive::Close() {
  if (zip_) unzClose(Zip(zip_));
  zip_ = nullptr;
}

int64_t TemplateArchive::MemberSize(const std::string& name) {
  unz_file_info info{};
  // A successful lookup also makes the member current, and ReadMember relies on that. An empty
  // member gives 0, which differs from the -1 for a missing one.
  if (!zip_ || name.size() >= 256 || unzLocateFile(Zip(zip_), name.c_str(), kCaseInsensitive) != UNZ_OK ||
      unzGetCurrentFileInfo(Zip(zip_), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return -1;
  }
  return static_cast<int64_t>(info.uncompressed_size);
}

bool TemplateArchive::ReadMember(const std::string& name, size_t limit, std::string* bytes) {
  const int64_t size = MemberSize(name);
  // The declared size is held against the limit before any memory is taken for it. After a false
  // result the contents of bytes are not to be used.
  if (size < 0 || static_cast<uint64_t>(size) > limit || unzOpenCurrentFile(Zip(zip_)) != UNZ_OK) return false;
  bytes->assign(static_cast<size_t>(size), '\0');
  const int got = size == 0 ? 0 : unzReadCurrentFile(Zip(zip_), bytes->data(), static_cast<unsigned>(size));
  const bool checked = unzCloseCurrentFile(Zip(zip_)) == UNZ_OK;
  return checked && got == size;
}

bool TemplateArchive::IsSafeName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
      name.find(':') != std::string::npos || name.find('\0') != std::string::npos) {
    return false;
  }
  size_t start = 0;
  while (start < name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    // "a/b.txt" and "a/b/" pass, while "a//b", "./a" and "a/../b" do not. A single slash at the
    // end is allowed because folder entries have one.
    if (part == "." || part == ".." || (part.empty() && end != name.size())) return false;
    start = end + 1;
  }
  return true;
}

bool TemplateArchive::Unpack(const std::string& folder, std::string* error) {
  // The folder must exist already and must not itself be a link; members are opened relative to
  // this descriptor.
  const int root = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (!zip_ || root < 0) {
    if (root >= 0) close(root);
    *error = "the working folder cannot be opened";
    return false;
  }
  uint64_t budget = kTemplateUnpackLimit;
  bool ok = true;
  for (int step = unzGoToFirstFile(Zip(zip_)); ok && step == UNZ_OK; step = unzGoToNextFile(Zip(zip_))) {
    unz_file_info info{};
    char raw[260] = {};
    if (unzGetCurrentFileInfo(Zip(zip_), &info, raw, sizeof raw - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
      ok = Refuse(error, "?", "cannot be read");
      break;
    }
    const std::string name = raw;
    // raw receives at most 259 bytes, so a longer name would arrive cut short; names of 259 bytes
    // or more are refused.
    if (info.size_filename >= sizeof raw - 1 || !IsSafeName(name)) {
      ok = Refuse(error, name, "has a name that leads outside the template");
    } else if (info.flag & kEncryptedFlag) {
      ok = Refuse(error, name, "is encrypted");
    } else if (IsLink(info)) {
      ok = Refuse(error, name, "is a link");
    } else if (info.uncompressed_size > budget ||
               info.uncompressed_size > kTemplateRatioLimit * std::max<uint64_t>(info.compressed_size, 1) + 4096) {
      // This goes by the sizes the archive declares, and CopyCurrent later holds the data to them.
      // Counting a compressed size of 0 as 1 and adding 4096 leaves room for empty and very small
      // members.
      ok = Refuse(error, name, "unpacks to more than a template may hold");
    } else {
      std::string last;
      const int parent = OpenParent(root, name, &last);
      if (parent < 0) {
        ok = Refuse(error, name, "lies in a folder that cannot be made");
      } else if (last.empty()) {
        close(parent);
      } else {
        // O_EXCL refuses a file that already exists, so two members with the same path make the
        // whole unpacking fail.
        const int out = openat(parent, last.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        close(parent);
        if (out < 0) {
          ok = Refuse(error, name, "cannot be created");
        } else {
          ok = CopyCurrent(Zip(zip_), out, info.uncompressed_size, &budget);
          // Some write errors show up only on close, so its result counts as well.
          if (close(out) != 0) ok = false;
          if (!ok) Refuse(error, name, "is damaged or larger than it says");
        }
      }
    }
  }
  close(root);
  if (!ok) {
    // Nothing half unpacked remains: the folder goes with all it holds, including what was there
    // before, and is made again empty. A folder that could not be opened at the start is left as
    // it was.
    DeleteFolderTree(kp::Utf8ToWide(folder));
    mkdir(folder.c_str(), 0700);
  }
  return ok;
}
