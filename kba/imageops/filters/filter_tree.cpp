// SPDX-License-Identifier: GPL-3.0-or-later
// The filter tree's records and its text file.
#include "kba/imageops/filters/filter_tree.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <new>
#include <optional>
#include <vector>

namespace {

// Keeps a tree of plug-in filters, grouped by category, together with the folders they were found
// in, and saves it to and loads it from a text file. Folder scans and the file reader both add
// filters through AddTreeFilter, which fixes the order and drops duplicates. The exported
// functions check their arguments and turn a failed allocation into a result code. Changes to the
// tree reset its cached filter count to 0, which makes KPIMenuFilterCount count again.
constexpr char kHeader[] = "PlugInHeader";
constexpr char kVersion[] = "7678";
// Limits in bytes, without line ends. CanWriteTree holds folders, names and paths to the same
// limits as the reader, so that a saved file is not refused for its length.
constexpr size_t kPathLimit = 271;
constexpr size_t kNameLimit = 255;
constexpr size_t kIndexLimit = 23;

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// The reader of a saved tree: bytes one at a time, each text collected up to a stop byte within
// its length limit.
class TreeFileReader {
 public:
  explicit TreeFileReader(FILE* file) : file_(file) {}

  std::optional<char> Next() {
    // Kept as an int until the comparison, so that a 0xFF byte is not taken for the end of the
    // file.
    const int c = std::fgetc(file_);
    if (c == EOF) return std::nullopt;
    return static_cast<char>(c);
  }

  enum class Text { kDone, kEnd, kTooLong };
  // Appends the bytes up to `stop` to the text, leaving out those of `skip`.
  Text Collect(char stop, const char* skip, size_t limit, std::string& text) {
    for (;;) {
      const std::optional<char> c = Next();
      if (!c) return Text::kEnd;
      if (*c == stop) return Text::kDone;
      if (std::strchr(skip, *c)) continue;
      // Tested after the stop byte, so a text of exactly the limit is still accepted when the stop
      // follows it.
      if (text.size() == limit) return Text::kTooLong;
      text.push_back(*c);
    }
  }

 private:
  FILE* file_;
};

void AddTreeFolder(KPIFilterTree& tree, const std::string& folder) {
  // A folder inside a listed one is skipped as well, since scanning the outer folder reaches it.
  if (folder.empty() || IsTreeFolderListed(tree, folder)) return;
  tree.folders.push_front(folder);
  tree.filterCount = 0;
}

int ParseIndex(const std::string& text) {
  // Text without a leading number gives 0, and values outside int are clamped: 3000000000 becomes
  // 2147483647.
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Adds what it reads to the tree without clearing it first. A file that ends early is accepted
// with the complete records read so far; a wrong header or an overlong text fails, and what was
// added before that stays.
HRESULT ReadTree(KPIFilterTree& tree, TreeFileReader& reader) {
  using Text = TreeFileReader::Text;
  auto answer = [](Text result) { return result == Text::kEnd ? S_OK : E_FAIL; };
  std::string text;
  for (;;) {  // Only blank lines may come before the header.
    const std::optional<char> c = reader.Next();
    if (!c) return S_OK;
    if (*c == '[') break;
    if (*c != '\r' && *c != '\n') return E_FAIL;
  }
  if (Text r = reader.Collect(']', "", kNameLimit, text); r != Text::kDone) return answer(r);
  if (text != kHeader) return E_FAIL;
  text.clear();
  // Reads up to the next section's bracket, dropping the line ends, so the version must be the
  // only text in between.
  if (Text r = reader.Collect('[', "\r\n", kNameLimit, text); r != Text::kDone) return answer(r);
  if (text != kVersion) return E_FAIL;
  text.clear();
  // Passes over the rest of the folder section's heading without checking it.
  if (Text r = reader.Collect('\n', "", kNameLimit, text); r != Text::kDone) return answer(r);

  text.clear();
  for (;;) {  // Folder lines, each ended by CR (LF ignored), up to the first category.
    const std::optional<char> c = reader.Next();
    if (!c) return S_OK;
    // A bracket ends the folder list even in the middle of a line, which is why CanWriteTree
    // refuses folders that contain one.
    if (*c == '[') break;
    if (*c == '\r') {
      AddTreeFolder(tree, text);
      text.clear();
    } else if (*c != '\n') {
      if (text.size() == kPathLimit) return E_FAIL;
      text.push_back(*c);
    }
  }

  for (;;) {  // A category, then its filters.
    std::string category;
    if (Text r = reader.Collect(']', "", kNameLimit, category); r != Text::kDone) return answer(r);
    if (!reader.Next() || !reader.Next()) return S_OK;  // the CR LF after the name
    std::optional<char> first = reader.Next();
    // The first byte decides: a bracket opens the next category, anything else belongs to a
    // filter's name, path and index lines.
    while (first && *first != '[') {
      KPITreeFilter filter;
      std::string index;
      Text r = Text::kDone;
      // A line feed here means the name line was empty and is already consumed; collecting again
      // would take the path for the name.
      if (*first != '\n') {
        if (*first != '\r') filter.name.push_back(*first);
        r = reader.Collect('\n', "\r", kNameLimit, filter.name);
      }
      if (r == Text::kDone) r = reader.Collect('\n', "\r", kPathLimit, filter.path);
      if (r == Text::kDone) r = reader.Collect('\n', "\r", kIndexLimit, index);
      if (r != Text::kDone) return answer(r);
      filter.index = ParseIndex(index);
      // A record without a name or category is still read in full, so that the reader stays in
      // step with the lines.
      if (!category.empty() && !filter.name.empty()) AddTreeFilter(tree, category, std::move(filter));
      first = reader.Next();
    }
    if (!first) return S_OK;
  }
}

// Whether the text can stand on a line of its own and read back as it was.
bool FitsLine(const std::string& text, size_t limit) {
  return !text.empty() && text.size() <= limit && text.find_first_of("\r\n") == std::string::npos;
}

bool CanWriteTree(const KPIFilterTree& tree) {
  for (const std::string& folder : tree.folders) {
    if (!FitsLine(folder, kPathLimit) || folder.find('[') != std::string::npos) return false;
  }
  for (const KPITreeCategory& category : tree.categories) {
    if (!FitsLine(category.name, kNameLimit) || category.name.find(']') != std::string::npos) return false;
    for (const KPITreeFilter& filter : category.filters) {
      // FitsLine has to come first: it rejects an empty name, for which front() would be
      // undefined.
      if (!FitsLine(filter.name, kNameLimit) || filter.name.front() == '[' || !FitsLine(filter.path, kPathLimit))
        return false;
    }
  }
  return true;
}

// The text's every byte (a zero byte among them too, as it was read), then CR LF.
bool WriteLine(FILE* file, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fputs("\r\n", file) >= 0;
}

bool WriteTree(const KPIFilterTree& tree, FILE* file) {
  // The line ends are written out here, and the file is opened in binary mode so that they stay as
  // they are.
  bool ok = std::fprintf(file, "[%s]\r\n%s\r\n[PlugInPath]\r\n", kHeader, kVersion) > 0;
  for (const std::string& folder : tree.folders) ok = ok && WriteLine(file, folder);
  for (const KPITreeCategory& category : tree.categories) {
    ok = ok && WriteLine(file, "[" + category.name + "]");
    for (const KPITreeFilter& filter : category.filters) {
      ok = ok && WriteLine(file, filter.name) && WriteLine(file, filter.path) &&
           WriteLine(file, std::to_string(static_cast<unsigned>(filter.index)));
    }
  }
  return ok;
}

// The first byte is the length: 3, 'A', 'B', 'C' gives "ABC". Null gives an empty text, which
// makes AddFiltersOfFile pass over the filter.
std::string LengthPrefixedText(const uint8_t* data) {
  return data ? std::string(reinterpret_cast<const char*>(data + 1), data[0]) : std::string();
}

// A PiMI filter's strings start 2 bytes into their resources and end with a zero byte.
std::string PiMIText(const uint8_t* data) { return data ? std::string(reinterpret_cast<const char*>(data + 2)) : std::string(); }

void AddFiltersOfFile(KPIFilterTree& tree, const std::string& path) {
  KPIPlugInState* state = nullptr;
  if (KPIOpenPlugIn(&state, path.c_str()) != S_OK) return;
  // The index also advances for filters that are not added, because KPIMenuOpenPlugIn reaches a
  // filter by repeating this enumeration.
  for (int index = 0; KPIEnumFilter(state) == S_OK; ++index) {
    const bool pipl = state->flags & 1;
    const std::string category = pipl ? LengthPrefixedText(state->category) : PiMIText(state->category);
    std::string name = pipl ? LengthPrefixedText(state->name) : PiMIText(state->name);
    if (!category.empty() && !name.empty()) AddTreeFilter(tree, category, {std::move(name), path, index});
  }
  KPIClosePlugIn(state);
}

bool IsPlugInFile(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // Taking the character as unsigned matters: tolower is undefined for negative values other than
  // EOF.
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
  return extension == ".8bf";
}

// Walks the folder and its subfolders depth first, passing over names that begin with a dot. A
// failure in a subfolder ends the scan, but filters already added remain.
HRESULT ScanFolder(KPIFilterTree& tree, const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return E_OUTOFMEMORY;
  std::vector<std::filesystem::directory_entry> sorted(entries, {});
  // The order also decides which of two filters with the same category and name is kept, as
  // AddTreeFilter keeps the first.
  std::sort(sorted.begin(), sorted.end());  // the same tree from every scan
  for (const std::filesystem::directory_entry& entry : sorted) {
    if (entry.path().filename().string().starts_with(".")) continue;
    if (entry.is_directory(error)) {
      if (const HRESULT result = ScanFolder(tree, entry.path()); FAILED(result)) return result;
    } else if (IsPlugInFile(entry.path())) {
      AddFiltersOfFile(tree, entry.path().string());
    }
  }
  return S_OK;
}

void Rescan(KPIFilterTree& tree) {
  tree.categories.clear();
  // The result is ignored, so a folder that cannot be opened does not keep the others from being
  // scanned.
  for (const std::string& folder : tree.folders) ScanFolder(tree, folder);
  // Needed even though AddTreeFilter resets the count: a scan that finds nothing would leave the
  // old one.
  tree.filterCount = 0;
}

}  // namespace

// Keeps categories, and the filters in each, in descending byte order. Adding "Blur" to "Sharpen",
// "Art" passes "Sharpen", stops at "Art" and goes in between. A filter whose name the category
// already has is dropped, even when its path differs.
void AddTreeFilter(KPIFilterTree& tree, const std::string& category, KPITreeFilter filter) {
  auto at = tree.categories.begin();
  while (at != tree.categories.end() && at->name > category) ++at;
  if (at == tree.categories.end() || at->name != category) at = tree.categories.insert(at, {category, {}});
  auto place = at->filters.begin();
  while (place != at->filters.end() && place->name > filter.name) ++place;
  if (place != at->filters.end() && place->name == filter.name) return;
  at->filters.insert(place, std::move(filter));
  tree.filterCount = 0;
}

bool IsTreeFolderListed(const KPIFilterTree& tree, const std::string& folder) {
  for (const std::string& listed : tree.folders) {
    if (strcasecmp(listed.c_str(), folder.c_str()) == 0) return true;
    // The separator test keeps mere name prefixes apart: with "/fx" listed, "/FX/blur" counts as
    // listed but "/fx2" does not.
    if (folder.size() > listed.size() && strncasecmp(listed.c_str(), folder.c_str(), listed.size()) == 0 &&
        IsPathSeparator(folder[listed.size()]))
      return true;
  }
  return false;
}

extern "C" KBA_API HRESULT KPICreateMenuTree(KPIFilterTree** tree) {
  if (!tree) return E_INVALIDARG;
  *tree = new (std::nothrow) KPIFilterTree;
  return *tree ? S_OK : E_OUTOFMEMORY;
}

extern "C" KBA_API HRESULT KPIDestroyMenuTree(KPIFilterTree* tree) {
  if (!tree) return E_INVALIDARG;
  delete tree;
  return S_OK;
}

extern "C" KBA_API HRESULT KPIMenuFilterCount(KPIFilterTree* tree, int* count) {
  if (!tree || !count) return E_INVALIDARG;
  // 0 stands for "not counted", so an empty tree is simply counted again on each call.
  if (tree->filterCount == 0) {
    for (const KPITreeCategory& category : tree->categories) tree->filterCount += static_cast<int>(category.filters.size());
  }
  *count = tree->filterCount;
  return S_OK;
}

extern "C" KBA_API HRESULT KPIAppendFilterDir(KPIFilterTree* tree, const char* folder) {
  if (!tree || !folder) return E_INVALIDARG;
  try {
    if (IsTreeFolderListed(*tree, folder)) return S_FALSE;
    // Listed before the scan, so the folder stays in the tree even if scanning it fails.
    tree->folders.push_front(folder);
    tree->filterCount = 0;
    return ScanFolder(*tree, folder);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

extern "C" KBA_API HRESULT KPIRemoveFilterDir(KPIFilterTree* tree, const char* folder) {
  if (!tree || !folder) return E_INVALIDARG;
  // Unlike IsTreeFolderListed, this wants the folder itself, ignoring case; a subfolder of a
  // listed one answers S_FALSE.
  const auto listed = std::find_if(tree->folders.begin(), tree->folders.end(),
                                   [&](const std::string& f) { return strcasecmp(f.c_str(), folder) == 0; });
  if (listed == tree->folders.end()) return S_FALSE;
  tree->folders.erase(listed);
  // Filters do not record the folder they came from, so the tree is rebuilt. This can also bring
  // in a filter that was dropped as a duplicate of a removed one.
  return KPIRescanFilters(tree);
}

extern "C" KBA_API HRESULT KPIRescanFilters(KPIFilterTree* tree) {
  if (!tree) return E_INVALIDARG;
  try {
    Rescan(*tree);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

extern "C" KBA_API HRESULT KPIWriteFilterTree(KPIFilterTree* tree, const char* path) {
  if (!tree || !path || !*path) return E_INVALIDARG;
  try {
    // Checked before any file is opened, so a tree that could not be read back leaves the saved
    // file untouched.
    if (!CanWriteTree(*tree)) return E_FAIL;
    // The tree is written beside the target and renamed over it once complete, so a failed write
    // does not damage the earlier file.
    const std::string temporary = std::string(path) + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return E_FAIL;
    const bool written = WriteTree(*tree, file);
    // Closing comes first in the condition so that it happens even after a failed write; it can
    // also report errors in data still buffered.
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path) != 0) {
      std::remove(temporary.c_str());
      return E_FAIL;
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

extern "C" KBA_API HRESULT KPIReadFilterTree(KPIFilterTree* tree, const char* path) {
  if (!tree || !path) return E_INVALIDARG;
  FILE* file = std::fopen(path, "rb");
  if (!file) return E_FAIL;
  HRESULT result;
  // The exception is caught here so that the file is closed below in that case too.
  try {
    TreeFileReader reader(file);
    result = ReadTree(*tree, reader);
  } catch (const std::bad_alloc&) {
    result = E_OUTOFMEMORY;
  }
  std::fclose(file);
  return result;
}
