// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/color_profile_list.h"

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "kba/kim_icm.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

// Gathers profile files, filters them by header and keeps their paths beside the combo box
// entries. Filling the list and browsing both end in AddColorProfileToList, which reads the header
// and passes accepted files to AddEntry. Each entry's item data points at a string owned by
// paths_, so entries and strings must be dropped together, which Free does when the window is
// destroyed. InstallColorProfile first settles which file to use, then looks for its entry and
// adds one only if none is found.
constexpr DWORD kRgbSpace = 0x52474220;   // 'RGB '
constexpr DWORD kGreySpace = 0x47524159;  // 'GRAY'
constexpr int kHeaderSize = 128;

fs::path PathOf(const std::wstring& path) { return fs::path(kp::WideToUtf8(path)); }
std::wstring TextOf(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

bool IsFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// The colour-space field of a profile header: as stored for the device profiles that mark
// themselves "cdmp", else big-endian as ICC profiles keep it.
DWORD HeaderColourSpace(const BYTE* header) {
  // The four bytes are copied in memory order here, so on a little-endian machine 20 42 47 52
  // reads as kRgbSpace, 0x52474220. In the other branch the bytes 52 47 42 20 give that same
  // value.
  if (std::equal(header + 36, header + 40, "cdmp")) {
    DWORD space = 0;
    std::copy(header + 16, header + 20, reinterpret_cast<BYTE*>(&space));
    return space;
  }
  return static_cast<DWORD>(header[16]) << 24 | static_cast<DWORD>(header[17]) << 16 |
         static_cast<DWORD>(header[18]) << 8 | header[19];
}

// The profile files of a folder and its subfolders: ".icc" files first, then ".icm", each in name
// order.
std::vector<fs::path> ProfileFiles(const fs::path& folder) {
  std::vector<fs::path> icc, icm;
  std::error_code error;
  // The error-code overloads keep a missing or unreadable folder from throwing: the loop ends and
  // the files found so far are returned.
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    std::string extension = it->path().extension().string();
    // Only this copy is lowered for the comparison, so "A.ICC" is found while its path keeps its
    // own spelling.
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    if (extension == ".icc") icc.push_back(it->path());
    if (extension == ".icm") icm.push_back(it->path());
  }
  std::sort(icc.begin(), icc.end());
  std::sort(icm.begin(), icm.end());
  icc.insert(icc.end(), icm.begin(), icm.end());
  return icc;
}

std::vector<char> Bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool SameBytes(const fs::path& a, const fs::path& b) {
  std::error_code error;
  // Comparing the sizes first avoids reading both files whole when they cannot match.
  if (fs::file_size(a, error) != fs::file_size(b, error) || error) return false;
  return Bytes(a) == Bytes(b);
}

// Where a browsed profile goes in the user's folder: its own name, or when a different profile
// holds that name, the first free "name (n)" or one holding the same bytes.
fs::path InstallTarget(const fs::path& folder, const fs::path& chosen, bool& present) {
  fs::path target = folder / chosen.filename();
  // If "photo.icc" is taken by a different profile, "photo (2).icc" is tried next, then "photo
  // (3).icc", until a name is free or its file matches. `present` tells the caller that no copy is
  // needed.
  for (int n = 2; IsFile(target); ++n) {
    if (SameBytes(target, chosen)) {
      present = true;
      return target;
    }
    target = folder / (chosen.stem().string() + " (" + std::to_string(n) + ")" + chosen.extension().string());
  }
  present = false;
  return target;
}

}  // namespace

std::wstring UserColorProfileFolder() {
  wchar_t folder[1024] = {};
  DWORD size = static_cast<DWORD>(std::size(folder) * 2);  // counted in UTF-16 bytes
  return KimICMGetColorDirectory(folder, &size) ? folder : L"";
}

CColorProfileComboBox::~CColorProfileComboBox() = default;

int CColorProfileComboBox::AddEntry(const std::wstring& name, const std::wstring& path) {
  // The string has its own allocation, so its address stays the same when paths_ grows and moves
  // its pointers.
  auto copy = std::make_unique<std::wstring>(path);
  const int index = AddString(name.c_str());
  if (index < 0) return index;
  if (SetItemDataPtr(index, copy.get()) == CB_ERR) {
    // An entry without its path would be of no use to PathAt, so it is taken out again; `copy`
    // still owns the string and frees it.
    DeleteString(static_cast<UINT>(index));
    return -1;
  }
  paths_.push_back(std::move(copy));
  return index;
}

void CColorProfileComboBox::Free() {
  // The entries go first, so that none is left pointing at a freed string. The returned pointers
  // of PathAt end here too.
  if (m_hWnd != nullptr) ResetContent();
  paths_.clear();
}

const wchar_t* CColorProfileComboBox::PathAt(int index) const {
  if (m_hWnd == nullptr || index < 0 || index >= GetCount()) return nullptr;
  const auto* path = static_cast<const std::wstring*>(GetItemDataPtr(index));
  return path ? path->c_str() : nullptr;
}

LRESULT CColorProfileComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The window still exists at WM_DESTROY, so its entries can be emptied before the strings go.
  if (message == WM_DESTROY) FreeColorProfileList(*this);
  return CComboBox::WindowProc(message, wParam, lParam);
}

void FreeColorProfileList(CColorProfileComboBox& list) { list.Free(); }

void FillColorProfileList(CColorProfileComboBox& list) {
  for (const std::wstring& folder : {UserColorProfileFolder(), std::wstring(kSystemColorProfileFolder)}) {
    if (folder.empty()) continue;
    for (const fs::path& file : ProfileFiles(PathOf(folder))) AddColorProfileToList(list, TextOf(file).c_str(), false);
  }
}

int AddColorProfileToList(CColorProfileComboBox& list, const wchar_t* path, bool acceptAny) {
  if (path == nullptr) return -1;
  BYTE header[kHeaderSize] = {};
  if (!KimICMGetProfileHeader(path, header)) return -1;
  const DWORD space = HeaderColourSpace(header);
  // A CMYK profile, for example, is left out when the folders are listed but taken when the user
  // browsed to it.
  if (!acceptAny && space != kRgbSpace && space != kGreySpace) return -1;
  return list.AddEntry(ColorProfileDisplayName(path), path);
}

std::wstring ColorProfileDisplayName(const wchar_t* path) {
  // The description may be null or empty; then "photo.icc" is shown as "photo".
  if (const std::unique_ptr<wchar_t[]> description(KimICMGetProfileName(path)); description && description[0]) {
    return description.get();
  }
  return TextOf(PathOf(path).stem());
}

int FindColorProfileInList(CColorProfileComboBox& list, const wchar_t* path) {
  if (path == nullptr || list.m_hWnd == nullptr) return -1;
  for (int i = 0; i < list.GetCount(); ++i) {
    const wchar_t* entry = list.PathAt(i);
    if (entry && wcscasecmp(entry, path) == 0) return i;
  }
  return -1;
}

int InstallColorProfile(CColorProfileComboBox& list, const wchar_t* path) {
  if (path == nullptr || !IsFile(PathOf(path))) return -1;
  const std::wstring folder = UserColorProfileFolder();
  if (folder.empty()) return -1;
  const fs::path chosen = PathOf(path);
  bool present = false;
  // A file picked from the user's folder itself is its own target with equal bytes, so it counts
  // as present and is not copied onto itself.
  const fs::path target = InstallTarget(PathOf(folder), chosen, present);
  std::wstring used = TextOf(target);
  if (!present) {
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    // With copy_options::none an existing target makes the copy fail instead of being overwritten.
    if (!fs::copy_file(chosen, target, fs::copy_options::none, error)) used = path;
  }
  if (const int index = FindColorProfileInList(list, used.c_str()); index >= 0) return index;
  return AddColorProfileToList(list, used.c_str(), true);
}
