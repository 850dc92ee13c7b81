// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/addonscout/plugin_cache_writer.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "kba/kpi_filter_tree.h"
#include "kba/registry.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace {

// Finds the plug-in filters in the configured folders and leaves them in the settings as a
// numbered cache. RunPlugInScan drives it: folder list, filter tree, saved tree text, parsed
// filters, files with size, time and module kind, then settings values. A second thread keeps
// rewriting the start time meanwhile, and shares only a stop flag with the scan, guarded by a
// mutex. The finished state is written last, after that thread has been joined.
constexpr wchar_t kPlugInsKey[] = L"PlugIns";
constexpr wchar_t kCacheKey[] = L"PlugIns\\FileCache";
constexpr int kScanFinished = 999;
constexpr auto kHeartbeat = std::chrono::milliseconds(500);
// Seconds from 1601 to 1970.
constexpr uint64_t kEpochDifference = 11644473600ULL;

void SaveText(const std::wstring& key, const std::wstring& name, const std::string& text) {
  KbaSaveRegStringW(key.c_str(), name.c_str(), kp::Utf8ToWide(text).c_str(), 0);
}

void SaveInt(const std::wstring& key, const std::wstring& name, int value) {
  KbaSaveRegIntW(key.c_str(), name.c_str(), value, 0);
}

void WriteStartTime() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  SaveInt(kPlugInsKey, L"AddonscoutStartTimeH", static_cast<int>(now.dwHighDateTime));
  SaveInt(kPlugInsKey, L"AddonscoutStartTimeL", static_cast<int>(now.dwLowDateTime));
}

// Rewrites the start time from its own thread until it is destroyed.
class Heartbeat {
 public:
  Heartbeat() : thread_([this] { Beat(); }) {}
  ~Heartbeat() {
    {
      // Setting the flag under the mutex keeps the wake-up from falling between Beat's check of
      // the flag and its sleep, which would delay the end by up to one interval.
      const std::lock_guard<std::mutex> hold(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

 private:
  void Beat() {
    std::unique_lock<std::mutex> hold(mutex_);
    // The body runs before the first wait, so even a very short scan leaves a start time. A
    // timeout returns false and writes again; a set flag returns true and ends the loop.
    do {
      WriteStartTime();
    } while (!wake_.wait_for(hold, kHeartbeat, [this] { return stop_; }));
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  // Declared last because members are built in this order: the thread uses the mutex, condition
  // and flag as soon as it starts.
  std::thread thread_;
};

bool IsNativeModule(const std::string& path) {
  char magic[4] = {};
  std::ifstream in(path, std::ios::binary);
  // A file shorter than four bytes fails the read and counts as not loadable. The literal is split
  // because E is a hex digit and would otherwise join the \x7f escape.
  return in.read(magic, sizeof(magic)) && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
}

// Size and last change of the file; false when it cannot be asked.
bool ReadFileFacts(ScannedPlugInFile& file) {
  struct stat facts{};
  if (stat(file.path.c_str(), &facts) != 0) return false;
  file.size = static_cast<uint64_t>(facts.st_size);
  // Whole seconds become 100 ns units and nanoseconds are divided by 100, so 1970 plus 250 ns
  // gives 116444736000000000 + 2.
  file.fileTime = (static_cast<uint64_t>(facts.st_mtim.tv_sec) + kEpochDifference) * 10000000ULL +
                  static_cast<uint64_t>(facts.st_mtim.tv_nsec) / 100;
  return true;
}

struct TreeFilter {
  std::string category, name, path;
  int index = 0;
};

// The filters of a saved filter tree: after the header, its version and the folder lines, each
// "[category]" line is followed by three lines per filter: name, plug-in path and index.
std::vector<TreeFilter> ReadSavedTree(const std::filesystem::path& saved) {
  std::ifstream in(saved, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // The stream is binary, so getline leaves the carriage return of a CRLF line in place.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  std::vector<TreeFilter> filters;
  std::string category;
  size_t at = 3;  // past "[PlugInHeader]", the version and "[PlugInPath]"
  while (at < lines.size() && !lines[at].starts_with("[")) ++at;
  while (at < lines.size()) {
    const std::string& line = lines[at];
    if (line.starts_with("[") && line.ends_with("]")) {
      category = line.substr(1, line.size() - 2);
      ++at;
      continue;
    }
    // A filter needs three lines. With 10 lines, one starting at 7 is complete, while one starting
    // at 8 is cut off and ends the reading.
    if (at + 2 >= lines.size()) break;
    filters.push_back({category, line, lines[at + 1], std::atoi(lines[at + 2].c_str())});
    at += 3;
  }
  return filters;
}

// The tree's filters over the folders, through a saved copy in a private temporary folder.
std::vector<TreeFilter> TreeFilters(const std::vector<std::string>& folders) {
  KPIFilterTree* tree = nullptr;
  if (KPICreateMenuTree(&tree) != S_OK) return {};
  for (const std::string& folder : folders) KPIAppendFilterDir(tree, folder.c_str());
  std::string pattern = (std::filesystem::temp_directory_path() / "addonscout-XXXXXX").string();
  std::vector<TreeFilter> filters;
  // mkdtemp replaces the X's inside the string itself, so afterwards pattern holds the real folder
  // name, used for both the save and the removal.
  if (mkdtemp(pattern.data())) {
    const std::filesystem::path saved = std::filesystem::path(pattern) / "tree";
    if (KPIWriteFilterTree(tree, saved.c_str()) == S_OK) filters = ReadSavedTree(saved);
    std::error_code ignored;
    // The error_code overload keeps a failed clean-up from throwing past the tree's release below.
    std::filesystem::remove_all(pattern, ignored);
  }
  KPIDestroyMenuTree(tree);
  return filters;
}

}  // namespace

std::vector<std::string> PlugInFolders() {
  std::unique_ptr<wchar_t[]> list(KbaLoadRegDNTStringW(L"Preferences\\General", L"8bfPluginPathList", nullptr, 0));
  std::vector<std::string> folders;
  // The list is a run of terminated strings closed by an empty one: "a\0b\0\0" yields a and b. A
  // null list yields none.
  for (const wchar_t* folder = list.get(); folder && *folder; folder += std::wcslen(folder) + 1) {
    folders.push_back(kp::WideToUtf8(folder));
  }
  return folders;
}

std::vector<ScannedPlugInFile> ScanPlugInFiles(const std::vector<std::string>& folders) {
  std::vector<TreeFilter> filters = TreeFilters(folders);
  // Sorting by path brings the filters of one file together, which the grouping below relies on
  // since it compares only with the last file added.
  std::stable_sort(filters.begin(), filters.end(), [](const TreeFilter& a, const TreeFilter& b) {
    return a.path != b.path ? a.path < b.path : a.index < b.index;
  });
  std::vector<ScannedPlugInFile> files;
  std::map<std::string, std::string> firstCategory;
  for (const TreeFilter& filter : filters) {
    if (files.empty() || files.back().path != filter.path) {
      ScannedPlugInFile file;
      file.path = filter.path;
      // A file that cannot be queried is left out together with its filters.
      if (!ReadFileFacts(file)) continue;
      file.loadable = IsNativeModule(file.path);
      files.push_back(std::move(file));
    }
    files.back().filters.push_back({filter.category, filter.name});
    std::string& first = firstCategory[filter.path];
    if (first.empty() || filter.category < first) first = filter.category;
  }
  // Stable, so files with the same first category keep the path order from the earlier sort.
  std::stable_sort(files.begin(), files.end(), [&](const ScannedPlugInFile& a, const ScannedPlugInFile& b) {
    return firstCategory[a.path] < firstCategory[b.path];
  });
  return files;
}

void WritePlugInCache(const std::vector<ScannedPlugInFile>& files) {
  // Old entries go first; otherwise a shorter list would leave higher-numbered ones behind.
  KbaDeleteRegKeyRecursiveW(kCacheKey, 0);
  for (size_t i = 0; i < files.size(); ++i) {
    const ScannedPlugInFile& file = files[i];
    const std::wstring key = std::wstring(kCacheKey) + L"\\FilterPath" + std::to_wstring(i + 1);
    SaveText(key, L"Path", file.path);
    // The setting is a signed 32-bit number, so a 3 GiB file is recorded as 2147483647.
    SaveInt(key, L"FileSize", static_cast<int>(std::min<uint64_t>(file.size, INT32_MAX)));
    SaveInt(key, L"FileTimeH", static_cast<int>(file.fileTime >> 32));
    // A half above INT32_MAX is stored as a negative number, 0xFFFFFFFF as -1; readers must turn
    // it back to unsigned before joining the halves.
    SaveInt(key, L"FileTimeL", static_cast<int>(file.fileTime & 0xFFFFFFFFu));
    KbaSaveRegBOOLW(key.c_str(), L"LoadResult", file.loadable ? 1 : 0, 0);
    SaveInt(key, L"FilterCount", static_cast<int>(file.filters.size()));
    for (size_t j = 0; j < file.filters.size(); ++j) {
      SaveText(key, L"FilterCategory" + std::to_wstring(j + 1), file.filters[j].category);
      SaveText(key, L"FilterName" + std::to_wstring(j + 1), file.filters[j].name);
    }
  }
  SaveInt(kCacheKey, L"FilterFileCount", static_cast<int>(files.size()));
}

void RunPlugInScan() {
  {
    // The inner block ends this object's life before the finished state is saved, so no start time
    // is written after it.
    const Heartbeat alive;
    WritePlugInCache(ScanPlugInFiles(PlugInFolders()));
  }
  SaveInt(kPlugInsKey, L"ScanState", kScanFinished);
}
