// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/html_template.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kba/kim_formats.h"
#include "klu/controls/theme/resource_zip.h"
#include "klu/publish/html/publish_file_utils.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/ini_registry.h"
#include "klu/utils/text_helpers.h"
#include "platform/shell/special_folders.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

// Reads gallery templates, which may be folders or archives, and builds the catalogue of them.
// Init works out the cache and settings paths, opens the template and loads its description
// through a cached copy of "details.ini", which is renewed when the stamp of the source changes.
// Member reads branch on m_archiveFlag, so callers need not know the kind of template. Extract
// makes the working copy that the destructor deletes, and Scan builds one template for each
// matching entry and merges their categories into one sorted list.
constexpr UINT kAllTemplatesText = 31543;
constexpr DWORD kValueSize = 1024;
// Upper limit handed to the archive for unpacking one member into memory; files of a folder
// template are not held to it.
constexpr size_t kMemberLimit = 64u * 1024 * 1024;
constexpr UINT kUtf8 = 65001;

std::string Native(const std::wstring& path) { return kp::WideToUtf8(path); }

// Looks only behind the last "/", so a full stop in a folder name does not count: "/a.b/c" has no
// extension, "/a/c.KHT" has "KHT". Without a "/", rfind gives npos and npos + 1 wraps to 0, which
// keeps the whole path.
std::wstring Extension(const std::wstring& path) {
  const std::wstring name = path.substr(path.rfind(L'/') + 1);
  const size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
}

std::wstring Profile(const wchar_t* section, const wchar_t* key, const std::wstring& file, UINT codePage) {
  wchar_t value[kValueSize] = {};
  IniGetString(section, key, L"", value, kValueSize, file.c_str(), codePage);
  return value;
}

// Strips spaces only; tabs and other blanks stay.
std::wstring Trim(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) return std::wstring();
  return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

bool FileExists(const std::wstring& path) {
  struct stat info {};
  return stat(Native(path).c_str(), &info) == 0;
}

}  // namespace

CHtmlTemplate::CHtmlTemplate(const std::wstring& path, int convert) { Init(path, convert); }

CHtmlTemplate::CHtmlTemplate(const std::wstring& path) { Init(path, 0); }

// The object owns the folder Extract last worked in, even one the caller named, and deletes it
// with all its contents.
CHtmlTemplate::~CHtmlTemplate() {
  if (!m_workingFolder.empty()) DeleteFolderTree(m_workingFolder);
  ReleaseImages();
}

void CHtmlTemplate::ReleaseImages() {
  if (m_icon) KIMDeleteImage(m_icon);
  if (m_preview) KIMDeleteImage(m_preview);
  // Zeroed so that GetIcon and GetPreview load again and nothing is deleted twice.
  m_icon = m_preview = 0;
}

// Also serves to point an existing object at another template, so the state of the former one is
// cleared first. The paths must be set before Open, and Open must come before LoadDetails, which
// reads members.
void CHtmlTemplate::Init(const std::wstring& path, int convert) {
  m_convert = convert;
  m_detailsCodePage = m_scriptCodePage = CP_ACP;
  m_path = path;
  while (m_path.size() > 1 && m_path.back() == L'/') m_path.pop_back();
  const std::wstring fileName = m_path.substr(m_path.rfind(L'/') + 1);
  // The extension names a subfolder: "/t/Blue.KHT" is cached as ".../IniCache/KHT/Blue.KHT.info",
  // with its settings in "Blue.KHT.ini" beside it.
  const std::wstring cacheFolder =
      kp::shell::DataHomeFolder() + L"/Kelvo/KLU 13/IniCache/" + Extension(m_path) + L"/";
  if (CreateFolderTree(cacheFolder)) {
    m_cachePath = cacheFolder + fileName + L".info";
    m_settingsPath = cacheFolder + fileName + L".ini";
  } else {
    // Without a cache folder the files go beside the template. Only the letters of the extension
    // are cut, so the full stop stays: "/t/Blue.KHT" gives "/t/Blue." and then "/t/Blue.info".
    const std::wstring stem = m_path.substr(0, m_path.size() - Extension(m_path).size());
    m_cachePath = stem + L"info";
    m_settingsPath = stem + L"ini";
  }
  m_open = m_archiveFlag = 0;
  m_archive.Close();
  m_workingFolder.clear();
  m_name.clear();
  m_description.clear();
  m_categories.clear();
  m_previewCount = 0;
  ReleaseImages();
  Open();
  LoadDetails();
}

int CHtmlTemplate::GetPathKind() const {
  struct stat info {};
  if (stat(Native(m_path).c_str(), &info) != 0) return -1;
  return S_ISDIR(info.st_mode) ? 0 : 1;
}

BOOL CHtmlTemplate::Open() {
  m_archive.Close();
  const int kind = GetPathKind();
  m_archiveFlag = kind == 1;
  // A folder needs no handle and is open as soon as it exists; a file counts as open only when the
  // archive accepts it.
  m_open = kind == 0 || (kind == 1 && m_archive.Open(Native(m_path)));
  return m_open ? TRUE : FALSE;
}

bool CHtmlTemplate::ReadWholeMember(const std::wstring& name, std::string* bytes) {
  if (!m_open) return false;
  if (m_archiveFlag) return m_archive.ReadMember(Native(name), kMemberLimit, bytes);
  const std::wstring file = m_path + L"/" + name;
  if (!FileExists(file)) return false;
  return ReadTextFile(file, *bytes) == TRUE;
}

int CHtmlTemplate::GetMemberSize(const std::wstring& name) {
  if (!m_open) return -1;
  if (m_archiveFlag) {
    const int64_t size = m_archive.MemberSize(Native(name));
    // The mask keeps the sign bit clear, so a huge size cannot be taken for the -1 of a missing
    // member.
    return size < 0 ? -1 : static_cast<int>(size & 0x7FFFFFFF);
  }
  struct stat info {};
  if (stat(Native(m_path + L"/" + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<int>(info.st_size & 0x7FFFFFFF);
}

// Returns the number of bytes copied, at most count; 0 stands for a closed template, a missing
// member and an empty one alike. An archive member is unpacked whole before it is cut to count.
int CHtmlTemplate::ReadMember(const std::wstring& name, void* buffer, int count) {
  if (!m_open || count <= 0) return 0;
  std::string bytes;
  if (m_archiveFlag) {
    if (!m_archive.ReadMember(Native(name), kMemberLimit, &bytes)) return 0;
  } else {
    const int in = open(Native(m_path + L"/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return 0;
    bytes.resize(static_cast<size_t>(count));
    const ssize_t got = read(in, bytes.data(), bytes.size());
    close(in);
    bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
  }
  const size_t copied = std::min(bytes.size(), static_cast<size_t>(count));
  std::memcpy(buffer, bytes.data(), copied);
  return static_cast<int>(copied);
}

HIMAGE CHtmlTemplate::LoadMemberImage(const std::wstring& name, const std::wstring& alternative, UINT flags) {
  // The alternative is used only when the first name is missing, not when that member is empty or
  // cannot be decoded.
  const std::wstring member = GetMemberSize(name) < 0 && !alternative.empty() ? alternative : name;
  const int size = GetMemberSize(member);
  if (size <= 0) return 0;
  std::string bytes(static_cast<size_t>(size), '\0');
  // A short read gives no image rather than one decoded from a half-filled buffer.
  if (ReadMember(member, bytes.data(), size) != size) return 0;
  return LoadImageFromMemory(bytes.data(), size, KIMGetFormatFileNDAW(member.c_str()), flags);
}

// The handle stays with the template and is freed by ReleaseImages, so callers must not delete it.
// A failed load is not remembered; the next call tries again.
HIMAGE CHtmlTemplate::GetIcon() {
  if (!m_icon) m_icon = LoadMemberImage(L"icon.jpg", L"icon.bmp", 0);
  return m_icon;
}

HIMAGE CHtmlTemplate::GetPreview() {
  if (!m_preview) m_preview = LoadMemberImage(L"preview.jpg", L"preview.bmp", 0);
  return m_preview;
}

std::wstring CHtmlTemplate::SourceStamp() const {
  struct stat info {};
  // For a folder the stamp comes from "details.ini", because editing a file inside leaves the
  // folder's own time unchanged.
  const std::wstring source = m_archiveFlag ? m_path : m_path + L"/details.ini";
  if (stat(Native(source).c_str(), &info) != 0) return std::wstring();
  // A size of 2048 changed at second 1700000000 and 5 nanoseconds gives "2048 1700000000.5".
  return std::to_wstring(info.st_size) + L" " + std::to_wstring(info.st_mtim.tv_sec) + L"." +
         std::to_wstring(info.st_mtim.tv_nsec);
}

void CHtmlTemplate::LoadDetails() {
  std::string encoding;
  // The member holds the code page as decimal digits, such as "65001"; text that is no number
  // gives 0, which is CP_ACP.
  if (ReadWholeMember(L"encoding", &encoding)) m_scriptCodePage = static_cast<UINT>(std::atoi(encoding.c_str()));
  const std::wstring stamp = SourceStamp();
  // An empty stamp means the source cannot be found; the cached copy then still counts as current.
  const bool stale = !stamp.empty() && Profile(L"cache", L"source", m_cachePath, kUtf8) != stamp;
  std::string details;
  if ((!FileExists(m_cachePath) || stale) && ReadWholeMember(L"details.ini", &details) &&
      WriteTextFile(m_cachePath, details)) {
    // The stamp goes in after the copy, since writing the copy truncates the file and would wipe
    // it. Without a stamp the next load sees a mismatch and copies again.
    IniWriteString(L"cache", L"source", stamp.c_str(), m_cachePath.c_str(), kUtf8);
  }
  // With no cached copy the name, description and categories stay empty and the preview count 0.
  if (!FileExists(m_cachePath)) return;
  // A missing "@encoding" reads as an empty value, which wcstoul turns into 0, the system's ANSI
  // code page.
  m_detailsCodePage = static_cast<UINT>(std::wcstoul(Profile(L"general", L"@encoding", m_cachePath, kUtf8).c_str(),
                                                     nullptr, 10));
  // Rewrites the cached copy, not the template, as UTF-8 and records 65001 in it, so later loads
  // skip this step until the copy is renewed.
  if (m_convert && m_detailsCodePage == 0) {
    const std::string ansi = ReadTextFile(m_cachePath);
    std::wstring wide;
    MultiByteToWString(ansi.c_str(), wide, CP_ACP, 0);
    if (WriteTextFile(m_cachePath, kp::WideToUtf8(wide)) &&
        IniWriteString(L"general", L"@encoding", L"65001", m_cachePath.c_str(), kUtf8)) {
      m_detailsCodePage = kUtf8;
    }
  }
  const std::wstring categories = Profile(L"general", L"category", m_cachePath, m_detailsCodePage);
  size_t start = 0;
  // "A; B;;C" gives "A", "B" and "C": parts are trimmed and empty ones dropped. The last part ends
  // at size(), so start becomes size() + 1 and the loop stops.
  while (start <= categories.size()) {
    size_t end = categories.find(L';', start);
    if (end == std::wstring::npos) end = categories.size();
    const std::wstring category = Trim(categories.substr(start, end - start));
    if (!category.empty()) m_categories.push_back(category);
    start = end + 1;
  }
  m_name = Profile(L"general", L"name", m_cachePath, m_detailsCodePage);
  m_description = Profile(L"general", L"description", m_cachePath, m_detailsCodePage);
  m_previewCount = static_cast<int>(std::wcstol(Profile(L"preview", L"images", m_cachePath, m_detailsCodePage).c_str(),
                                                nullptr, 10));
}

std::wstring CHtmlTemplate::Extract(const std::wstring& folder) {
  // The folder is remembered, so a later call with an empty argument works in the same place.
  if (!folder.empty()) m_workingFolder = folder.back() == L'/' ? folder : folder + L'/';
  if (m_workingFolder.empty()) {
    const char* temp = std::getenv("TMPDIR");
    std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/KJSE-XXXXXX";
    // mkdtemp writes the name it chose over the X characters, so the pattern must be a writable
    // string.
    if (!mkdtemp(pattern.data())) return std::wstring();
    m_workingFolder = kp::Utf8ToWide(pattern) + L"/";
  }
  CreateFolderTree(m_workingFolder);
  if (!m_open && !Open()) return std::wstring();
  if (!m_archiveFlag) {
    CopyFolderTree(m_path, m_workingFolder);
    return m_workingFolder;
  }
  // A second unpacking writes over the first: the folder is emptied first.
  DeleteFolderTree(m_workingFolder);
  // DeleteFolderTree removes the folder itself as well, so it is made anew for the unpacking.
  CreateFolderTree(m_workingFolder);
  std::string error;
  // After a failed unpacking m_workingFolder stays set, so the destructor still removes what was
  // written.
  return m_archive.Unpack(Native(m_workingFolder), &error) ? m_workingFolder : std::wstring();
}

BOOL CHtmlTemplate::HasCategory(const std::wstring& text) const {
  // The all-templates text matches every template although it is not in m_categories; other texts
  // must match exactly, letter case included.
  if (text == AllTemplatesText()) return TRUE;
  return std::find(m_categories.begin(), m_categories.end(), text) != m_categories.end() ? TRUE : FALSE;
}

// The target must already be in order, since the search stops at the first entry not less than the
// new one. With "Blue" and "Green" in it, "dark" goes before "Green" and "BLUE" is skipped.
void MergeCategories(const CHtmlTemplate& source, std::list<std::wstring>& target) {
  for (const std::wstring& category : source.GetCategories()) {
    auto at = target.begin();
    int order = 1;
    for (; at != target.end(); ++at) {
      order = lstrcmpiW(at->c_str(), category.c_str());
      if (order >= 0) break;
    }
    if (at != target.end() && order == 0) continue;
    target.insert(at, category);
  }
}

std::vector<std::wstring> FindTemplateEntries(const std::wstring& pattern) {
  const size_t slash = pattern.rfind(L'/');
  const std::wstring folder = slash == std::wstring::npos ? L"." : pattern.substr(0, slash);
  // A pattern without "/" searches the current folder; npos + 1 wraps to 0, so the whole pattern
  // is the mask.
  const std::string mask = Native(pattern.substr(slash + 1));
  std::vector<std::wstring> entries;
  if (DIR* listing = opendir(Native(folder).c_str())) {
    while (const dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      if (name == "." || name == ".." || fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
      entries.push_back(folder + L"/" + kp::Utf8ToWide(name));
    }
    closedir(listing);
  }
  return entries;
}

std::wstring AllTemplatesText() { return LoadText(kAllTemplatesText); }

void CHtmlTemplates::Scan(const std::wstring& pattern) {
  for (const std::wstring& entry : FindTemplateEntries(pattern)) {
    auto descriptor = std::make_unique<CHtmlTemplate>(entry, 1);
    MergeCategories(*descriptor, m_categories);
    m_templates.push_back(std::move(descriptor));
  }
  // Added after the merging because it need not fit the sorted order that MergeCategories relies
  // on.
  m_categories.push_back(AllTemplatesText());
}

std::wstring InstalledTemplatePattern(const wchar_t* pattern) {
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring folder = program;
  // The first cut drops the program's name, the second its folder: "/opt/klu/bin/app" leads to
  // "/opt/klu/" plus the pattern.
  folder = folder.substr(0, folder.rfind(L'/'));
  return folder.substr(0, folder.rfind(L'/')) + L"/" + pattern;
}

std::wstring CHtmlTemplates::InstalledPattern() { return InstalledTemplatePattern(L"HTMLPublish/*.KHT"); }
