// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/plugins/plugin_hand_over.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string_view>

#include "kba/media_util.h"
#include "kba/text_templates.h"
#include "klu/utils/burn_project.h"
#include "klu/utils/path_helpers.h"
#include "platform/win/errors.h"
#include "platform/win/file_handles.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

// Describes the shown folder in an XML document, stores it in a new file and starts a plug-in
// program with that file's path among its arguments. RunPluginCommand sets the order: materialise,
// read the folder path, build and write the document, fill the arguments, start the process. The
// path is read after materialising, because that step can replace the shown folder, and the file
// is written before the arguments are formed, because %XML_FILENAME% stands for its path. Values
// are XML-escaped for the document only; arguments receive them as they stand.
constexpr size_t kMaxValue = 16384;  // an expanded value holds at most 16,383 characters
constexpr size_t kMaxPath = 4096;

// Escaping comes after expansion, so an ampersand or quote in a file name can't break the markup.
// The buffer starts zero-filled and is cut at its first null.
std::wstring Expand(const std::wstring& source, IKdaItem* item) {
  std::wstring output(kMaxValue, L'\0');
  const wchar_t* sources[] = {source.c_str()};
  wchar_t* outputs[] = {output.data()};
  const size_t capacities[] = {kMaxValue};
  Kda::ReplaceExifInStringsW(item, 1, sources, outputs, capacities, 0, nullptr, 0, 0, nullptr);
  output.resize(wcsnlen(output.c_str(), kMaxValue));
  return XmlEscape(output);
}

// Fills every placeholder in one pass, so a value that holds a placeholder's name stays as it is.
std::wstring FillPlaceholders(const std::wstring& text, const PluginPlaceholders& values) {
  const std::array<std::pair<std::wstring_view, const std::wstring*>, 4> tokens{{
      {L"%PLUGIN_PATH%", &values.pluginFolder},
      {L"%APP_PATH%", &values.appFolder},
      {L"%FOLDER_PATH%", &values.folderPath},
      {L"%XML_FILENAME%", &values.xmlFile},
  }};
  std::wstring filled;
  // With appFolder "/app", the text "%APP_PATH%/run" moves the index from 0 to 10 and then copies
  // four characters, giving "/app/run". An unknown name between percent signs is copied unchanged.
  for (size_t at = 0; at < text.size();) {
    bool replaced = false;
    for (const auto& [token, value] : tokens) {
      if (text.compare(at, token.size(), token) == 0) {
        filled += *value;
        at += token.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) filled += text[at++];
  }
  return filled;
}

std::wstring FolderPathOf(IKluPath* location) {
  wchar_t path[kMaxPath] = {};
  return SUCCEEDED(KluGetPathStringFromShellPathObjHack(location, path, kMaxPath)) ? path : L"";
}

}  // namespace

std::wstring PluginFileElement(const CKLUPlugins_TemplateElement& element, IKdaItem* item, const std::wstring& indent) {
  std::wstring text = indent + L"<" + element.name;
  for (const CKLUPlugins_TemplateAttribute& attribute : element.attributes) {
    text += L" " + attribute.name + L"=\"" + Expand(attribute.value, item) + L"\"";
  }
  // A value wins over children, which are then not written. The test looks at the template's
  // value, so one that expands to nothing still gives an opening and a closing tag.
  if (!element.value.empty()) return text + L">" + Expand(element.value, item) + L"</" + element.name + L">\r\n";
  if (element.children.empty()) return text + L" />\r\n";
  text += L">\r\n";
  for (const CKLUPlugins_TemplateElement& child : element.children) text += PluginFileElement(child, item, indent + L"  ");
  return text + indent + L"</" + element.name + L">\r\n";
}

bool PluginTakesItem(const CKLUPlugins_MenuItem& plugin, IKdaItem* item) {
  ItemPathCriteria files;
  files.anyFile = true;
  uint32_t flags = 0;
  int32_t kind = 0;
  wchar_t path[kMaxPath] = {};
  if (!ItemQualifies(item, files, false, KDA_ITEM_ANSWERS_FLAGS, &flags, &kind) ||
      item->GetFilePath(path, kMaxPath) != S_OK || !path[0]) {
    return false;
  }
  if (plugin.extensions.empty()) return true;
  for (const std::wstring& extension : plugin.extensions) {
    // Compares the end of the whole path, so an entry "b.jpg" takes "b.JPG" and "ab.jpg" but not
    // "a.jpg".
    if (KdaUtilEndsWithNoCase(path, extension.c_str())) return true;
  }
  return false;
}

std::wstring PluginHandOverDocument(const CKLUPlugins_MenuItem& plugin, const std::wstring& folderPath,
                                    IKdaFolder* folder) {
  const std::wstring escapedFolder = XmlEscape(folderPath);
  if (!plugin.hasFileTemplate) return L"<files filescount=\"0\" path=\"" + escapedFolder + L"\" />";
  int count = 0;
  std::wstring elements;
  // The count stands in the opening tag but is known only after the walk, so the elements are
  // gathered first.
  ForEachItemOf(folder, FolderHasSelection(folder), [&](IKdaItem* item) {
    if (!PluginTakesItem(plugin, item)) return;
    elements += PluginFileElement(plugin.fileTemplate, item, L"  ");
    ++count;
  });
  return L"<files filescount=\"" + std::to_wstring(count) + L"\" path=\"" + escapedFolder + L"\">\r\n" + elements +
         L"</files>";
}

std::vector<std::string> PluginArguments(const CKLUPlugins_MenuItem& plugin, const PluginPlaceholders& values) {
  // The executable is filled but never split, so blanks in it stay within the first argument.
  std::vector<std::string> arguments{kp::WideToUtf8(FillPlaceholders(plugin.executable, values))};
  for (const std::string& parameter : kp::SplitCommandLine(kp::WideToUtf8(plugin.parameters))) {
    arguments.push_back(kp::WideToUtf8(FillPlaceholders(kp::Utf8ToWide(parameter), values)));
  }
  return arguments;
}

std::wstring WritePluginHandOverFile(const std::wstring& document) {
  const std::optional<std::string> folder = kp::PrivateRuntimeFolder();
  if (!folder) return {};
  std::string path = *folder + "/KPAXXXXXX.tmp";
  // Replaces the six X's in place, so path names the real file afterwards; 4 is the length of
  // ".tmp". The file is created new, readable and writable by its owner only.
  const int fd = mkostemps(path.data(), 4, O_CLOEXEC);
  if (fd < 0) return {};
  const std::string bytes = kp::WideToUtf8(document);
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t part = write(fd, bytes.data() + written, bytes.size() - written);
    if (part < 0 && errno == EINTR) continue;
    // Leaves the loop with written short of the size, which the check after it turns into a
    // removed file and an empty result.
    if (part <= 0) break;
    written += static_cast<size_t>(part);
  }
  // close stands first in the condition so that the descriptor is released even after a short
  // write.
  if (close(fd) == 0 && written == bytes.size()) return kp::Utf8ToWide(path);
  unlink(path.c_str());
  return {};
}

BOOL RunPluginCommand(const CKLUPlugins_MenuItemArray& plugins, size_t position, ShownFolder shown,
                      const MaterializeItems& materialize) {
  if (!shown.location || !shown.folder) return FALSE;
  if (position >= plugins.size()) {
    SetLastError(static_cast<DWORD>(E_INVALIDARG));
    return FALSE;
  }
  const CKLUPlugins_MenuItem& plugin = plugins[position];
  if (plugin.hasFileTemplate && materialize) {
    // The callback may exchange the folder in this local copy, so both pointers are tested again
    // before use.
    if (!materialize(FolderHasSelection(shown.folder), shown) || !shown.location || !shown.folder) return FALSE;
  }
  const std::wstring folderPath = FolderPathOf(shown.location);
  const std::wstring xmlFile = WritePluginHandOverFile(PluginHandOverDocument(plugin, folderPath, shown.folder));
  if (xmlFile.empty()) return FALSE;
  const std::vector<std::string> arguments =
      PluginArguments(plugin, {plugin.pluginFolder, ProgramFolderPath(), folderPath, xmlFile});
  std::error_code error;
  const std::string directory = std::filesystem::current_path(error).string();
  PROCESS_INFORMATION started{};
  if (!kp::CreateDetachedProcess(arguments, directory, &started)) return FALSE;
  // Closing the handles doesn't end the program; it only gives up the means to wait for it.
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return TRUE;
}
