// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/sort/sort_files.h"

#include <algorithm>
#include <vector>

#include "kba/kim_info_files.h"
#include "kba/text_templates.h"
#include "klu/utils/path_helpers.h"
#include "klu/wizards/date_tokens.h"
#include "platform/com/hresult.h"
#include "platform/win/clock.h"
#include "platform/win/errors.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"

namespace {

// A success code, so FAILED() lets it pass: a skipped file or folder does not stop the walk, which
// only E_FAIL and E_ABORT do.
constexpr HRESULT kSkipped = 1;
// Bounds the silent retries in CopyInto: 99 lost free names are retried unasked, and from the
// 100th on the user is asked.
constexpr int kNameTries = 100;
// The information tokens ask the photo's metadata.
constexpr unsigned long kReadMetadata = 1;
// Characters a folder name made from a photo's values never holds.
constexpr std::wstring_view kUnsafeNameCharacters = L"/\\:*?\"|<>";

// The state one sort passes down its recursion. It holds references, so the job, the observer and
// the report must outlive the run. `stepped` counts the photos announced to the observer,
// `handled` those that went through CopyInto with S_OK; companion sounds raise neither.
struct SortRun {
  const SortJob& job;
  SortObserver& observer;
  SortReport& report;
  int total = 0;
  int stepped = 0;
  int handled = 0;
};

// The root folder "/" gives "/name" rather than "//name".
std::wstring Join(const std::wstring& folder, const std::wstring& name) {
  return !folder.empty() && folder.back() == L'/' ? folder + name : folder + L'/' + name;
}

// The time of day is ignored: the whole day counts as no clock.
bool IsNoClockDate(const SYSTEMTIME& date) { return date.wYear == 1979 && date.wMonth == 12 && date.wDay == 31; }

// The fields stay those of the stored time, since the conversion shifts no time zone.
SYSTEMTIME FileDate(const std::wstring& path) {
  const FILETIME time = KimInfoGetDateTimeCreatedW(path.c_str());
  SYSTEMTIME date{};
  FileTimeToSystemTime(&time, &date);
  return date;
}

// Both separators split and empty parts are dropped, so "a//b/" gives "a" and "b".
std::vector<std::wstring> SplitFolders(const std::wstring& text) {
  std::vector<std::wstring> names;
  std::wstring name;
  for (const wchar_t c : text) {
    if (c == L'/' || c == L'\\') {
      if (!name.empty()) names.push_back(name);
      name.clear();
    } else {
      name += c;
    }
  }
  if (!name.empty()) names.push_back(name);
  return names;
}

// Each folder name's information tokens replaced by the photo's values; the names stay as
// they are when the photo's information cannot be read.
void ExpandInfoTokens(tagKdaContext* context, const std::wstring& photo, std::vector<std::wstring>& names) {
  if (context == nullptr || names.empty()) return;
  std::vector<const wchar_t*> sources;
  // `outputs` points into these buffers and `sources` into `names`, so neither may be resized or
  // changed before the call below has returned.
  std::vector<std::vector<wchar_t>> buffers(names.size(), std::vector<wchar_t>(MAX_PATH));
  std::vector<wchar_t*> outputs;
  const std::vector<size_t> capacities(names.size(), MAX_PATH);
  for (size_t k = 0; k < names.size(); ++k) {
    sources.push_back(names[k].c_str());
    outputs.push_back(buffers[k].data());
  }
  const int count = static_cast<int>(names.size());
  if (Kda::ReplaceExifInStringsW(context, photo.c_str(), count, sources.data(), outputs.data(), capacities.data(), 0,
                                 nullptr, 0, kReadMetadata, nullptr) == 0) {
    return;
  }
  // The names are overwritten only after the call succeeded, so a failure leaves every one of them
  // as it was.
  for (size_t k = 0; k < names.size(); ++k) names[k] = buffers[k].data();
}

// One folder name that stays one folder below its parent: the characters a name cannot hold
// and control characters become "_", blanks at the ends go, and "." and ".." become "_".
std::wstring SafeFolderName(std::wstring name) {
  // The name was split off before its tokens were filled in, so a "/" found here came from a
  // photo's value: "1/250" becomes "1_250" and not two folders.
  for (wchar_t& c : name) {
    if (c < 0x20 || c == 0x7f || kUnsafeNameCharacters.find(c) != std::wstring_view::npos) c = L'_';
  }
  const size_t first = name.find_first_not_of(L' ');
  // A name of blanks alone comes back empty, and SortTargetFolder then leaves that level out.
  if (first == std::wstring::npos) return {};
  name = name.substr(first, name.find_last_not_of(L' ') - first + 1);
  // Tested after the trimming, because " .. " only becomes ".." there.
  if (name == L"." || name == L"..") return L"_";
  return name;
}

// The path normalised to a full path with a closing "/"; empty when it cannot be.
std::wstring NormalFolder(const std::wstring& path) {
  // Keeps room for the closing null in the buffer.
  if (path.size() >= MAX_PATH) return {};
  wchar_t buffer[MAX_PATH] = {};
  std::copy(path.begin(), path.end(), buffer);
  if (!NormalizePath(buffer, MAX_PATH, TRUE, TRUE, FALSE, TRUE) || buffer[0] != L'/') return {};
  return buffer;
}

// Asks until the answer is not Retry or the action succeeds: S_OK when it succeeded, kSkipped
// for Ignore, E_FAIL for Abort.
template <typename Action, typename Ask>
HRESULT WithRetry(Action action, Ask ask) {
  // The loop has no limit of its own: `ask` must at some time answer something other than Retry.
  // The action runs at least once.
  while (!action()) {
    const SortAnswer answer = ask();
    if (answer == SortAnswer::kAbort) return E_FAIL;
    if (answer == SortAnswer::kIgnore) return kSkipped;
  }
  return S_OK;
}

// Copies the file into the folder under its own name, or under a free one when another file
// has it; the same file already there is left alone (kSkipped). Nothing is ever replaced.
HRESULT CopyInto(SortRun& run, const std::wstring& source, const std::wstring& folder, const std::wstring& name) {
  const std::wstring wanted = Join(folder, name);
  std::wstring target;
  bool identical = false;
  const auto copy = [&] {
    // Each try starts again from the wanted name, so a retry looks anew at what is in the folder.
    target = wanted;
    if (PathExists(wanted.c_str())) {
      identical = FilesAreIdentical(source.c_str(), wanted.c_str()) != FALSE;
      if (identical) return true;
      wchar_t free[MAX_PATH] = {};
      if (!MakeUniqueFileName(wanted.c_str(), FALSE, free, MAX_PATH, FALSE)) return false;
      target = free;
    }
    // TRUE makes the copy fail when the target exists, which covers a file that appears after the
    // check above.
    return CopyFileW(source.c_str(), target.c_str(), TRUE) != FALSE;
  };
  // A file that took the free name meanwhile is not replaced: the next tries find another,
  // and the user is asked when they never do.
  int taken = 0;
  const HRESULT result = WithRetry(copy, [&] {
    // The error is read before any other call can change it. When no free name was found, `target`
    // still equals `wanted`, so the user is asked at once.
    const bool again = target != wanted && GetLastError() == ERROR_FILE_EXISTS && ++taken < kNameTries;
    return again ? SortAnswer::kRetry : run.observer.AskCopy(target);
  });
  if (result == E_FAIL) return E_FAIL;
  // An ignored failure gives S_OK, so SortOneFile goes on to the photo's companion sound.
  if (result == kSkipped) {
    ++run.report.failed;
    return S_OK;
  }
  // An identical file gives kSkipped: SortOneFile then stops before the sound and does not count
  // the photo as handled.
  if (identical) {
    ++run.report.identical;
    return kSkipped;
  }
  ++(target == wanted ? run.report.copied : run.report.renamed);
  return S_OK;
}

bool IsSkippedFile(const std::wstring& path, const SortFilter& filter) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // Without readable attributes the size is unknown: under a size limit the file is skipped,
  // otherwise it goes on to the copy, which reports its own failure.
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return filter.sizeLimited;
  const ULONGLONG size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return !PassesSortLimits(data.dwFileAttributes, size, filter);
}

// Takes one photo through the limits, its date, its target folder, the observer's step, the copy
// and the sound. FAILED results end the whole sort.
HRESULT SortOneFile(SortRun& run, const std::wstring& folder, const std::wstring& name) {
  const std::wstring photo = Join(folder, name);
  if (IsSkippedFile(photo, run.job.filter)) {
    ++run.report.skipped;
    return kSkipped;
  }
  const SYSTEMTIME date = SortDateOf(photo);
  std::wstring target;
  // An empty folder means that none could be formed, so the question shows the target with the
  // unexpanded template.
  HRESULT result = WithRetry([&] { return !(target = SortTargetFolder(run.job, photo, date)).empty(); },
                             [&] { return run.observer.AskFolder(Join(run.job.target, run.job.folderTemplate)); });
  if (result == E_FAIL) return E_FAIL;
  if (result == kSkipped) {
    ++run.report.skipped;
    return kSkipped;
  }
  // The total was counted earlier, so files added since then must not push the step past it: with
  // a total of 10 an eleventh photo still reports 10.
  run.stepped = std::min(run.stepped + 1, run.total);
  // Asked before the folder is made, so cancelling leaves no new folder for this photo.
  if (run.observer.Step(name, run.stepped, run.total)) return E_ABORT;
  result = WithRetry([&] { return CreateFolderPathEx(target.c_str(), FALSE, FALSE) != FALSE; },
                     [&] { return run.observer.AskFolder(target); });
  if (result == E_FAIL) return E_FAIL;
  result = CopyInto(run, photo, target, name);
  if (result != S_OK) return result;
  ++run.handled;
  const std::wstring sound = SortCompanionSound(folder, name);
  // Only Abort matters here: an ignored or identical sound leaves the photo's result at S_OK.
  if (!sound.empty() && CopyInto(run, Join(folder, sound), target, sound) == E_FAIL) return E_FAIL;
  return S_OK;
}

// A folder that is not included ends its whole branch, while an unchecked one only keeps its own
// files out and its sub-folders are still visited.
HRESULT SortFolderFiles(SortRun& run, const std::wstring& path, const SortFolderNode& node) {
  if (!node.included) return kSkipped;
  HRESULT status = kSkipped;
  if (node.checked) {
    // The names are gathered first, so the search is closed before any copying starts and new
    // files cannot enter the listing.
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW(Join(path, L"*.*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const bool folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!folder && MatchesSortExtension(entry.cFileName, run.job.filter.extensions)) names.emplace_back(entry.cFileName);
      } while (FindNextFileW(find, &entry));
      FindClose(find);
    }
    for (const std::wstring& name : names) {
      status = SortOneFile(run, path, name);
      if (FAILED(status)) return status;
    }
  }
  for (int k = 0; k < node.childCount; ++k) {
    // Only the root's name is a full path; the paths below it are put together on the way down.
    status = SortFolderFiles(run, Join(path, node.children[k].name), node.children[k]);
    if (FAILED(status)) return status;
  }
  return status;
}

}  // namespace

SYSTEMTIME SortDateOf(const std::wstring& path) {
  SYSTEMTIME date = FileDate(path);
  if (!IsNoClockDate(date)) return date;
  // A dot counts only behind the last "/": "/a.b/img" has no extension and stays whole.
  const std::wstring stem = path.substr(0, path.rfind(L'.') == std::wstring::npos || path.rfind(L'.') < path.rfind(L'/')
                                               ? path.size()
                                               : path.rfind(L'.'));
  // The date of the ".thm" file is taken as it is, without a second test for the no-clock day.
  for (const wchar_t* extension : {L".thm", L".THM"}) {
    if (FileExists((stem + extension).c_str())) return FileDate(stem + extension);
  }
  GetLocalTime(&date);
  return date;
}

std::wstring SortTargetFolder(const SortJob& job, const std::wstring& photo, const SYSTEMTIME& date) {
  const std::wstring root = NormalFolder(job.target);
  if (root.empty() || job.folderTemplate.size() >= MAX_PATH) return {};
  wchar_t expanded[MAX_PATH] = {};
  std::copy(job.folderTemplate.begin(), job.folderTemplate.end(), expanded);
  if (!ExpandDateTokens(expanded, date)) return {};
  // Split after the date tokens, whose "/" may make levels, but before the information tokens,
  // whose values may not.
  std::vector<std::wstring> names = SplitFolders(expanded);
  ExpandInfoTokens(job.context, photo, names);
  std::wstring path = root;
  for (const std::wstring& name : names) {
    const std::wstring safe = SafeFolderName(name);
    if (!safe.empty()) path += safe + L'/';
  }
  const std::wstring folder = NormalFolder(path);
  // The root ends in "/", so "/photos/" does not accept "/photos2/" as lying below it.
  if (folder.size() < root.size() || folder.compare(0, root.size(), root) != 0) return {};
  return folder;
}

std::wstring SortCompanionSound(const std::wstring& folder, const std::wstring& name) {
  const size_t dot = name.rfind(L'.');
  const std::wstring stem = name.substr(0, dot);
  const std::wstring own = stem + L".wav";
  if (FileExists(Join(folder, own).c_str())) return own;
  const size_t underscore = stem.rfind(L'_');
  // "DSC_0042.jpg" looks for "DSC_0042.wav" and then "SND_0042.wav"; without an underscore
  // "0042.jpg" looks for "SND0042.wav".
  const std::wstring numbered = L"SND" + (underscore == std::wstring::npos ? stem : stem.substr(underscore)) + L".wav";
  if (FileExists(Join(folder, numbered).c_str())) return numbered;
  return {};
}

HRESULT SortFiles(const SortFolderTree& tree, const SortJob& job, SortObserver& observer, SortReport* report) {
  SortReport ignored;
  // The counts are added to the caller's report, which is not cleared first.
  SortRun run{.job = job, .observer = observer, .report = report != nullptr ? *report : ignored,
              .total = tree.checkedFiles};
  if (tree.root == nullptr) return S_OK;
  const HRESULT status = SortFolderFiles(run, tree.root->name, *tree.root);
  if (FAILED(status)) return status;
  // The status of the walk is only that of its last file or folder, so the counter decides.
  return run.handled > 0 ? S_OK : kSkipped;
}
