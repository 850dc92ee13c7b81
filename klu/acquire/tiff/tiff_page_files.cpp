// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/tiff/tiff_page_files.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "kba/kim_codecs.h"
#include "kba/kim_loading.h"
#include "kba/kim_pages.h"
#include "kba/kim_saving.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

namespace {

// Joins image files into one document, makes the save settings and the page names, and writes
// images through a temporary file. A join hands its document to the caller in JoinedPages, and
// SaveImageReplacing then writes such a document, or a single page, with settings of any format.
// Nothing here opens a window: failures come back as return values or as the list of unreadable
// files, and the caller reports them.
constexpr size_t kPartLimit = 260;
// Switches and load flags of the joining: every page, 48-bit pages kept.
constexpr int kSwitchA = 0, kSwitchB = 1;
constexpr UINT kJoinLoadFlags = 2097152;

fs::path Native(const std::wstring& path) { return fs::path(kp::WideToUtf8(path)); }

// A name in the target's folder that nothing holds yet, hidden, so that a browser showing the
// folder does not list the file being written.
fs::path TemporaryBeside(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  for (;;) {
    // For "scan.tif" in process 4711 the first name is ".scan.tif.4711-0.part". The process id
    // keeps two programs apart, the atomic counter two calls in one program.
    const std::string name = "." + target.filename().string() + "." + std::to_string(getpid()) + "-" +
                             std::to_string(counter++) + ".part";
    fs::path candidate = target.parent_path() / name;
    std::error_code error;
    if (!fs::exists(candidate, error) && !error) return candidate;
    // A folder that cannot be examined ends the search with an empty path instead of trying names
    // forever; the caller takes that as a failed write.
    if (error) return {};
  }
}

}  // namespace

tagKbaFormatInfo TiffAssemblySettings(int compressionIndex, int quality) {
  tagKbaFormatInfo settings{};
  settings.format_id = kKimFormatTIFF;
  // With five entries, 4 picks code 16, while -1 (no selection in a combo) and 5 fall back to
  // entry 0.
  const bool known = compressionIndex >= 0 && compressionIndex < static_cast<int>(std::size(kTiffCompressionChoices));
  settings.compression = kTiffCompressionChoices[known ? compressionIndex : 0].code;
  settings.quality = static_cast<double>(quality);
  settings.mode = KIM_COLOUR_RGB;
  return settings;
}

JoinedPages JoinImagePages(const std::vector<std::wstring>& files,
                           const std::function<bool(const std::wstring&)>& nextFile) {
  JoinedPages joined;
  for (const std::wstring& file : files) {
    if (nextFile && !nextFile(file)) {
      joined.cancelled = true;
      return joined;
    }
    KimImageRef image(KdaLoadImageW(file.c_str(), nullptr, kSwitchA, kSwitchB, kJoinLoadFlags, nullptr, nullptr));
    if (!image) {
      joined.unreadable.push_back(file);
      continue;
    }
    // The count is taken while the reference still holds the image; both successful branches below
    // detach it.
    const int count = KimGetPageCount(image.Get());
    if (!*joined.document) {
      // The first image that loads becomes the document itself, even when files before it were
      // unreadable. Files of 2 and 3 pages give pages = 2 here, then the second is added behind
      // page 2 and the total becomes 5.
      joined.document->Reset(image.Detach());
    } else if (!KimAddPage(joined.document->Get(), image.Get(), joined.pages)) {
      // The reference still owns the image here and releases it; only after a successful add is it
      // detached, because the pages then belong to the document.
      joined.unreadable.push_back(file);
      continue;
    } else {
      image.Detach();
    }
    joined.pages += count;
  }
  return joined;
}

bool SaveImageReplacing(const std::wstring& target, HIMAGE image, const tagKbaFormatInfo& settings) {
  const fs::path native = Native(target);
  const fs::path temporary = TemporaryBeside(native);
  if (temporary.empty()) return false;
  const std::wstring wide = kp::Utf8ToWide(temporary.string());
  std::error_code error;
  if (KimSaveImageToFileW(wide.c_str(), image, &settings, nullptr, nullptr, nullptr) == 1) {
    // Both names lie in one folder, so the rename stays within one file system and replaces an
    // existing target in a single step. If it fails, the temporary file is removed below.
    fs::rename(temporary, native, error);
    if (!error) return true;
  }
  fs::remove(temporary, error);
  return false;
}

void SplitFolderAndName(const std::wstring& path, std::wstring& folder, std::wstring& name) {
  const size_t slash = path.rfind(L'/');
  folder = slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
  name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  // Only the last extension goes: "/in/a.b.tif" gives "/in/" and "a.b". A dot at the start is part
  // of the name, so ".tif" stays whole.
  if (const size_t dot = name.rfind(L'.'); dot != std::wstring::npos && dot > 0) name.erase(dot);
}

std::wstring SplitPageName(const std::wstring& prefix, int number, int digits) {
  wchar_t format[16] = {};
  // The width as stored is not clamped: it is kept within the part's limit here.
  std::swprintf(format, std::size(format), L"%%0%dd", std::clamp(digits, 0, static_cast<int>(kPartLimit) - 12));
  wchar_t counter[kPartLimit + 1] = {};
  // Number 7 with 3 digits makes the format "%03d" and the counter "007"; 1234 keeps all its four
  // digits.
  std::swprintf(counter, std::size(counter), format, number);
  return prefix.substr(0, kPartLimit) + counter;
}
