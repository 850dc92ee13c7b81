// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/kdisc/volume_config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cwchar>

#include "klu/utils/markup.h"
#include "platform/win/text.h"

namespace {

// Turns a project file into the settings of one burn. ReadWholeFile and ProjectTextFromBytes give
// the text of the document, and LoadProject reads the kind, the label and the image flag from it.
// A video project then needs only its source folder, while LoadDataFiles gathers the files of a
// data project through AddFile, which also notes whether a name is too long for Joliet.
enum class FileKind { kMissing, kFile, kFolder };

// Links are followed; an empty path, a failed stat and special files such as devices all count as
// missing.
FileKind KindOf(const std::wstring& path) {
  struct stat status {};
  if (path.empty() || stat(kp::WideToUtf8(path).c_str(), &status) != 0) return FileKind::kMissing;
  if (S_ISDIR(status.st_mode)) return FileKind::kFolder;
  return S_ISREG(status.st_mode) ? FileKind::kFile : FileKind::kMissing;
}

// A decimal integer after optional blanks, as the C library reads it; 0 when there is none.
int DecimalValue(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

}  // namespace

bool CKREVolumeConfig::LoadProject(CMarkup& project) {
  project.ResetPos();
  if (!project.FindElem(L"kdisc")) return false;
  const std::wstring mode = project.GetAttrib(L"mode");
  if (mode == L"data") {
    projectKind = kDataProject;
  } else if (mode == L"dvd") {
    projectKind = kVideoProject;
  } else {
    return false;
  }
  project.IntoElem();
  if (!project.FindElem(L"params")) return false;
  volumeLabel = project.GetAttrib(L"volume_label");
  // Any number other than 0 becomes 1; a missing or non-numeric attribute gives 0.
  saveAsImage = DecimalValue(project.GetAttrib(L"save_iso")) != 0 ? 1 : 0;
  if (projectKind == kVideoProject) {
    sourceFolder = project.GetAttrib(L"source_path");
    return KindOf(sourceFolder) == FileKind::kFolder;
  }
  return LoadDataFiles(project);
}

bool CKREVolumeConfig::LoadDataFiles(CMarkup& project) {
  // Looked for on the level of "params", which LoadProject has found but not entered.
  if (!project.FindElem(L"files")) return false;
  project.IntoElem();
  while (project.FindElem(L"file")) {
    const std::wstring path = project.GetAttrib(L"path");
    // Entries whose source is gone are skipped without an error, so the rest can still be burnt.
    // "*" is tested by itself because a file of that name could exist in the working directory.
    if (path == L"*" || KindOf(path) != FileKind::kFile) continue;
    AddFile(path, project.GetAttrib(L"name"));
  }
  return !files.empty();
}

void CKREVolumeConfig::AddFile(const std::wstring& sourcePath, const std::wstring& discPath) {
  files.push_back(SKREFile{sourcePath, discPath});
  // One long name is enough, and later short ones do not clear the flag.
  if (NeedsWideNames(discPath)) wideNames = 1;
}

bool NeedsWideNames(std::wstring_view discPath) {
  size_t start = 0;
  while (start <= discPath.size()) {
    // Without a further backslash the name reaches to the end. "\Trip\a.jpg" is checked as "",
    // "Trip" and "a.jpg"; then start is 12, past the size of 11. A name of 64 units still fits, 65
    // do not.
    const size_t end = std::min(discPath.find(L'\\', start), discPath.size());
    if (kp::Utf16Length(discPath.substr(start, end - start)) > kJolietNameUnits) return true;
    start = end + 1;
  }
  return false;
}

std::wstring ProjectTextFromBytes(std::string_view bytes) {
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') bytes.remove_prefix(2);
  return kp::Utf16LEBytesToWide(bytes.data(), bytes.size());
}

std::string ReadWholeFile(int descriptor) {
  std::string bytes;
  char block[65536];
  for (;;) {
    const ssize_t count = read(descriptor, block, sizeof block);
    // What was read so far is dropped, so a truncated project is never passed on.
    if (count < 0) return {};
    if (count == 0) return bytes;
    bytes.append(block, static_cast<size_t>(count));
  }
}
