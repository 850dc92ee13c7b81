// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/file_info.h"

#include <gio/gio.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "platform/shell/namespace.h"
#include "platform/shell/system_image_list.h"
#include "platform/win/files.h"
#include "platform/win/library_functions.h"
#include "platform/win/text.h"

namespace {

// GIO, loaded on the first type question: the type names come from the shared MIME database
// through it, and nothing else of the platform library needs it or the libraries under it.
#define KP_GIO_FUNCTIONS(X) X(g_content_type_guess) X(g_content_type_get_description) X(g_free)
struct GioFunctions {
  KP_GIO_FUNCTIONS(KP_FUNCTION_SLOT)
};
KP_FUNCTION_TABLE(GioFunctions, Gio, KP_GIO_FUNCTIONS, L"" KP_GIO_FILE, L"" KP_GLIB_FILE)

template <size_t N>
void CopyCut(const std::wstring& text, WCHAR (&field)[N]) {
  const size_t count = std::min(text.size(), N - 1);
  std::wmemcpy(field, text.data(), count);
  field[count] = L'\0';
}

std::wstring LastComponent(const std::wstring& path) {
  const size_t end = path.find_last_not_of(L'/');
  if (end == std::wstring::npos) return path.empty() ? path : L"/";
  const size_t slash = path.rfind(L'/', end);
  return path.substr(slash == std::wstring::npos ? 0 : slash + 1, end - (slash == std::wstring::npos ? 0 : slash + 1) + 1);
}

// The description of the file's type from its name alone (folders are "inode/directory");
// empty when the type is not known, also without GIO.
std::wstring TypeDescription(const std::wstring& path, bool folder) {
  const GioFunctions* const gio = Gio();
  if (!gio) return std::wstring();
  gchar* guessed = nullptr;
  if (!folder) guessed = gio->g_content_type_guess(kp::WideToUtf8(LastComponent(path)).c_str(), nullptr, 0, nullptr);
  const gchar* type = folder ? "inode/directory" : guessed;
  gchar* description = type ? gio->g_content_type_get_description(type) : nullptr;
  std::wstring text = description ? kp::Utf8ToWide(description) : std::wstring();
  gio->g_free(description);
  gio->g_free(guessed);
  return text;
}

// The fields that `flags` ask for; the type is described only then, since the description
// loads the desktop's type database.
void FillFields(SHFILEINFOW* info, UINT flags, const std::wstring& name, const std::wstring& path, DWORD attributes,
                bool folder) {
  if (flags & SHGFI_DISPLAYNAME) CopyCut(name, info->szDisplayName);
  if (flags & SHGFI_TYPENAME) CopyCut(TypeDescription(path, folder), info->szTypeName);
  if (flags & SHGFI_ATTRIBUTES) info->dwAttributes = attributes;
  if (flags & SHGFI_SYSICONINDEX) {
    info->iIcon = !folder ? KP_ICON_FILE : (flags & SHGFI_OPENICON) ? KP_ICON_FOLDER_OPEN : KP_ICON_FOLDER;
  }
}

// A call asking for icon indexes answers the system image list of the size asked.
DWORD_PTR Answer(UINT flags) {
  if (!(flags & SHGFI_SYSICONINDEX)) return 1;
  void* list = nullptr;
  SHGetImageList((flags & SHGFI_SMALLICON) ? SHIL_SMALL : SHIL_LARGE, IID_IImageList, &list);
  return reinterpret_cast<DWORD_PTR>(list);
}

// The computer folder has no path: it is named by the shell itself.
DWORD_PTR ComputerFolderInfo(SHFILEINFOW* info, UINT flags) {
  FillFields(info, flags, L"Computer", L"", FILE_ATTRIBUTE_DIRECTORY, true);
  return Answer(flags);
}

}  // namespace

DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags) {
  if (!path || !info || size < sizeof(SHFILEINFOW)) return 0;
  std::wstring file;
  if (flags & SHGFI_PIDL) {
    const auto list = reinterpret_cast<PCIDLIST_ABSOLUTE>(path);
    if (kp::shell::IsComputerFolder(list)) return ComputerFolderInfo(info, flags);
    WCHAR buffer[MAX_PATH];
    if (!SHGetPathFromIDListW(list, buffer)) return 0;
    file = buffer;
  } else {
    file = path;
  }
  if (file.empty()) return 0;
  if (!(flags & SHGFI_USEFILEATTRIBUTES)) {
    attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  }
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  FillFields(info, flags, LastComponent(file), file, attributes, folder);
  return Answer(flags);
}
