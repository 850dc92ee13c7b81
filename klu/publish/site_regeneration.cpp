// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/site_regeneration.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wchar.h>
#include <wctype.h>

#include <cstdio>
#include <set>

#include "klu/publish/html/publish_file_utils.h"
#include "klu/publish/html/script_engine.h"
#include "klu/publish/site_state_file.h"
#include "klu/shell/shell_helpers.h"
#include "platform/win/text.h"

namespace {

// Compares a gallery's record in the state file with the files on disk, writes a new record after
// a generation, and clears the output folder of what is no longer wanted. KeepCurrentSiteOutput
// and RecordSiteGeneration are the two ways a gallery adds its paths and rules to the shared keep
// list and server rules. DeleteStaleFiles trusts that list completely, so it must run after every
// gallery has added its share. The loops report through the SitePassSink and ask it for a Stop as
// they go.
constexpr UINT kCheckingOutputText = 30740, kCheckingSourcesText = 30741, kDeletingText = 30742;

bool Same(const std::wstring& a, const std::wstring& b) { return wcscasecmp(a.c_str(), b.c_str()) == 0; }

void Status(const SitePassSink& sink, const std::wstring& text) {
  if (sink.progress) sink.progress->SetStatus(text.c_str());
}

// Turns a count into whole percent, rounded down: 3 of 8 gives 37. A total of zero leaves the bar
// alone and avoids the division.
void Step(const SitePassSink& sink, size_t done, size_t total) {
  if (sink.progress && total > 0) sink.progress->SetProgress(static_cast<int>(done * 100 / total));
}

// An empty callback means the pass cannot be stopped. The call also lets waiting messages through,
// so a long loop without it would freeze the page.
bool Stopped(const SitePassSink& sink) { return sink.stopped && sink.stopped(); }

// lstat looks at the entry itself, so a link whose target is gone still counts as existing.
bool Exists(const std::wstring& path) {
  struct stat info {};
  return ::lstat(kp::WideToUtf8(path).c_str(), &info) == 0;
}

std::wstring Lowered(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(static_cast<wint_t>(c)));
  return text;
}

std::wstring WithoutOneSeparator(std::wstring path) {
  if (!path.empty() && (path.back() == L'/' || path.back() == L'\\')) path.pop_back();
  return path;
}

// Walks one folder of the output below an open descriptor of it.
class StaleFileSweep {
 public:
  // Entries are stored in the form Visit looks up: "/out/Album/" becomes "/out/album". The sink is
  // held by reference and must outlive the sweep.
  StaleFileSweep(const std::vector<std::wstring>& keep, const SitePassSink& sink) : sink_(sink) {
    for (const std::wstring& entry : keep) keep_.insert(Lowered(WithoutOneSeparator(entry)));
  }

  // False when Stop ended it.
  bool Sweep(int folder, const std::wstring& path) {
    // On success the stream owns the descriptor and closedir closes it; on failure it must be
    // closed by hand. An unreadable folder returns true, because false is reserved for Stop.
    DIR* listing = ::fdopendir(folder);
    if (listing == nullptr) {
      ::close(folder);
      return true;
    }
    // The names are collected before any is visited, because Visit removes entries and readdir
    // does not promise a complete listing of a folder that changes under it.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    bool going = true;
    for (const std::string& name : names) {
      if (!(going = Visit(::dirfd(listing), path, name))) break;
    }
    ::closedir(listing);
    return going;
  }

 private:
  bool Visit(int folder, const std::wstring& path, const std::string& name) {
    const std::wstring full = path + kp::Utf8ToWide(name);
    struct stat info {};
    // The entry is examined without following links, so a link to a folder is not taken for a
    // folder and, when stale, is unlinked itself. An entry that has vanished meanwhile is passed
    // over.
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
      const bool isFolder = S_ISDIR(info.st_mode);
      // A kept file does not protect the folder around it: a folder missing from the list is
      // deleted with all its contents. The keep list must therefore name every parent folder below
      // the root as well as the files.
      if (keep_.count(Lowered(full)) != 0) {
        if (isFolder) {
          // O_NOFOLLOW makes the open fail if the folder was replaced by a link since it was
          // examined; it is then skipped. Sweep takes over the descriptor.
          const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
          if (inner >= 0 && !Sweep(inner, full + L"/")) return false;
        }
      } else if (isFolder) {
        Log(L"Deleting dir '%ls'", full);
        DeleteFolderTree(full);
      } else {
        Log(L"Deleting file '%ls'", full);
        ::unlinkat(folder, name.c_str(), 0);
      }
    }
    return !Stopped(sink_);
  }

  void Log(const wchar_t* format, const std::wstring& path) const {
    if (!sink_.progress) return;
    // The 32 extra characters hold the format's fixed text and the terminator: a path of 40 gets
    // 72, and the longer message needs 57. A longer format needs more room, or swprintf fails.
    std::vector<wchar_t> line(path.size() + 32);
    std::swprintf(line.data(), line.size(), format, path.c_str());
    sink_.progress->AddLog(line.data());
  }

  const SitePassSink& sink_;
  std::set<std::wstring> keep_;
};

}  // namespace

SiteCheck CheckSiteSourceFiles(const std::wstring& stateFile, const std::vector<std::wstring>& sources,
                               const SitePassSink& sink) {
  Status(sink, LoadText(kCheckingSourcesText));
  const SiteSection stored(stateFile, kSiteSourceFilesSection);
  const std::wstring count = stored.Get(L"FilesCount", L"");
  // Cheap tests come first: a record naming another state file, or a count of 12 against 13
  // sources, settles the answer before any checksum is computed.
  if (!Same(stored.Get(L"IniFileName", L""), stateFile) || count.empty() ||
      wcstol(count.c_str(), nullptr, 10) != static_cast<long>(sources.size())) {
    return SiteCheck::kDiffers;
  }
  for (size_t i = 0; i < sources.size(); ++i) {
    Step(sink, i, sources.size());
    // Entries are compared by position, so the same sources in another order count as a
    // difference.
    if (!Same(stored.Get(SiteIndexedKey(L"FileName", i), L""), sources[i]) ||
        !Same(SiteEntryChecksum(sources[i]), stored.Get(SiteIndexedKey(L"FileChecksum", i), kSiteChecksumMissing))) {
      return SiteCheck::kDiffers;
    }
    if (Stopped(sink)) return SiteCheck::kStopped;
  }
  Status(sink, L"");
  // Puts the bar back to 0; the total is 1 because Step ignores a total of zero.
  Step(sink, 0, 1);
  return SiteCheck::kMatches;
}

SiteCheck CheckSiteGeneratedFiles(const std::wstring& stateFile, const std::wstring& configVer,
                                  std::vector<std::wstring>& generated, std::list<SSpecialFile>& rules,
                                  const SitePassSink& sink) {
  Status(sink, LoadText(kCheckingOutputText));
  const SiteSection stored(stateFile, kSiteGeneratedFilesSection);
  const SiteSection special(stateFile, kSiteSpecialFilesSection);
  const std::wstring files = stored.Get(L"FilesCount", L"");
  const std::wstring specials = special.Get(L"SpecialFilesCount", L"");
  // A missing count means there is no usable record, whereas a stored "0" is a valid record of no
  // files or no rules.
  if (!Same(stored.Get(L"ConfigVer", kSiteChecksumMissing), configVer) || files.empty() || specials.empty()) {
    return SiteCheck::kDiffers;
  }
  // Negative counts become 0; cast directly to size_t, -1 would turn into a huge loop limit.
  const size_t n = static_cast<size_t>(std::max(0L, wcstol(files.c_str(), nullptr, 10)));
  const size_t m = static_cast<size_t>(std::max(0L, wcstol(specials.c_str(), nullptr, 10)));
  for (size_t i = 0; i < n; ++i) {
    // Files and rules share one bar: with 6 files and 2 rules, the fourth file shows 37 and the
    // second rule 87.
    Step(sink, i, n + m);
    const std::wstring path = stored.Get(SiteIndexedKey(L"FileName", i), L"");
    if (path.empty() || !Exists(path) ||
        !Same(SiteEntryChecksum(path), stored.Get(SiteIndexedKey(L"FileChecksum", i), kSiteChecksumMissing))) {
      return SiteCheck::kDiffers;
    }
    // Paths are added as they are confirmed, so after kDiffers or kStopped the list is incomplete
    // and must not be used.
    generated.push_back(path);
    if (Stopped(sink)) return SiteCheck::kStopped;
  }
  for (size_t j = 0; j < m; ++j) {
    Step(sink, n + j, n + m);
    const std::wstring fileMask = special.Get(SiteIndexedKey(L"FileMask", j), kSiteChecksumMissing);
    if (fileMask == kSiteChecksumMissing) return SiteCheck::kDiffers;
    SSpecialFile rule;
    // A missing folder mask becomes empty and a missing mode becomes 0; neither makes the output
    // count as changed.
    rule.dirMask = special.Get(SiteIndexedKey(L"DirMask", j), L"");
    rule.fileMask = fileMask;
    rule.mode = static_cast<int>(wcstol(special.Get(SiteIndexedKey(L"Mode", j), L"").c_str(), nullptr, 10));
    rules.push_back(rule);
    if (Stopped(sink)) return SiteCheck::kStopped;
  }
  return SiteCheck::kMatches;
}

SiteCheck KeepCurrentSiteOutput(const std::wstring& stateFile, const std::wstring& configVer,
                                const std::wstring& relativePath, std::vector<std::wstring>& keep,
                                std::vector<SSyncRule>& serverRules, const SitePassSink& sink) {
  // Local lists take the partial results, so the caller's keep list and rules change on a full
  // match and not otherwise.
  std::vector<std::wstring> generated;
  std::list<SSpecialFile> rules;
  const SiteCheck check = CheckSiteGeneratedFiles(stateFile, configVer, generated, rules, sink);
  if (check != SiteCheck::kMatches) return check;
  keep.insert(keep.end(), generated.begin(), generated.end());
  AddSpecialFileRules(relativePath, rules, serverRules);
  return check;
}

bool RecordSiteGeneration(const std::wstring& stateFile, const std::wstring& configVer,
                          const std::vector<std::wstring>& sources, const std::vector<std::wstring>& output,
                          const std::list<SSpecialFile>& rules, const std::wstring& relativePath,
                          std::vector<std::wstring>& keep, std::vector<SSyncRule>& serverRules,
                          const SitePassSink& sink) {
  const SiteWriteContinue keepGoing = [&sink] { return !Stopped(sink); };
  // A Stop during the first write skips the second, and in both cases the caller's lists stay as
  // they were.
  if (!WriteSiteSourceFiles(stateFile, sources, keepGoing) ||
      !WriteSiteGeneratedFiles(stateFile, configVer, output, rules, keepGoing,
                               [&sink](int percent) { Step(sink, static_cast<size_t>(percent), 100); })) {
    return false;
  }
  keep.insert(keep.end(), output.begin(), output.end());
  AddSpecialFileRules(relativePath, rules, serverRules);
  return true;
}

void AddSpecialFileRules(const std::wstring& relativePath, const std::list<SSpecialFile>& rules,
                         std::vector<SSyncRule>& serverRules) {
  for (const SSpecialFile& rule : rules) {
    // With the relative path "trip/", the folder mask "db/" becomes "trip/db" and an empty mask
    // becomes "trip".
    serverRules.push_back({WithoutOneSeparator(relativePath + rule.dirMask), rule.fileMask, rule.mode});
  }
}

bool DeleteStaleFiles(const std::wstring& outputRoot, const std::vector<std::wstring>& keep, const SitePassSink& sink) {
  Status(sink, LoadText(kDeletingText));
  const int root = ::open(kp::WideToUtf8(outputRoot).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // A folder that cannot be opened leaves nothing to sweep and is not reported as a Stop. An empty
  // path also ends here, before back() is called on it below.
  if (root < 0) return true;
  StaleFileSweep sweep(keep, sink);
  // Visit appends names directly to this path, hence the separator. The match is textual, so keep
  // entries must spell the root as it is spelled here, or their files are deleted as stale.
  return sweep.Sweep(root, outputRoot.back() == L'/' ? outputRoot : outputRoot + L'/');
}
