// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/options/plugin_menu_items.h"

#include <filesystem>
#include <string_view>
#include <utility>

#include "kba/kim_format_ids.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "kba/xml_document.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/text_helpers.h"
#include "platform/win/text.h"

CKLUPlugins_TemplateElement CKLUPlugins_TemplateElement::DefaultFile() {
  CKLUPlugins_TemplateElement file;
  file.name = L"file";
  file.attributes.push_back({L"path", L"{PATH}{NAMEEXT}"});
  return file;
}

CKLUPlugins_MenuItem::CKLUPlugins_MenuItem() : fileTemplate(CKLUPlugins_TemplateElement::DefaultFile()) {}

CKLUPlugins_MenuItem::~CKLUPlugins_MenuItem() {
  if (icon) KIMDeleteImageSafe(&icon);
}

CKLUPlugins_MenuItem::CKLUPlugins_MenuItem(const CKLUPlugins_MenuItem& other)
    : name(other.name),
      kind(other.kind),
      extensions(other.extensions),
      pluginFolder(other.pluginFolder),
      hasFileTemplate(other.hasFileTemplate),
      fileTemplate(other.fileTemplate),
      executable(other.executable),
      parameters(other.parameters),
      icon(other.icon ? KIMCreateImageFrom(other.icon, 1) : 0) {}

CKLUPlugins_MenuItem& CKLUPlugins_MenuItem::operator=(const CKLUPlugins_MenuItem& other) {
  if (this != &other) {
    CKLUPlugins_MenuItem copy(other);
    *this = std::move(copy);
  }
  return *this;
}

CKLUPlugins_MenuItem::CKLUPlugins_MenuItem(CKLUPlugins_MenuItem&& other) noexcept
    : name(std::move(other.name)),
      kind(other.kind),
      extensions(std::move(other.extensions)),
      pluginFolder(std::move(other.pluginFolder)),
      hasFileTemplate(other.hasFileTemplate),
      fileTemplate(std::move(other.fileTemplate)),
      executable(std::move(other.executable)),
      parameters(std::move(other.parameters)),
      icon(std::exchange(other.icon, 0)) {}

CKLUPlugins_MenuItem& CKLUPlugins_MenuItem::operator=(CKLUPlugins_MenuItem&& other) noexcept {
  if (this == &other) return *this;
  SetIcon(std::exchange(other.icon, 0));
  name = std::move(other.name);
  kind = other.kind;
  extensions = std::move(other.extensions);
  pluginFolder = std::move(other.pluginFolder);
  hasFileTemplate = other.hasFileTemplate;
  fileTemplate = std::move(other.fileTemplate);
  executable = std::move(other.executable);
  parameters = std::move(other.parameters);
  return *this;
}

void CKLUPlugins_MenuItem::SetIcon(HIMAGE image) {
  if (icon && icon != image) KIMDeleteImageSafe(&icon);
  icon = image;
}

namespace {

constexpr wchar_t kPluginPathToken[] = L"%PLUGIN_PATH%";
// Room for the program's folder: an install path longer than MAX_PATH is kept whole.
constexpr size_t kMaxPluginPath = 4096;

void ReplaceAll(std::wstring& text, std::wstring_view token, std::wstring_view value) {
  for (size_t at = text.find(token); at != std::wstring::npos; at = text.find(token, at + value.size())) {
    text.replace(at, token.size(), value);
  }
}

// The extensions of every raster format the bitmap core reads, without their dots.
void AddBitmapExtensions(std::vector<std::wstring>& extensions) {
  const int count = KIMCountImportFormats();
  for (int index = 0; index < count; ++index) {
    KimFormatEnumRecord record{};
    if (!KIMEnumerateImportFormatsW(index, &record) || record.extension[0] == 0) continue;
    extensions.push_back(kp::ToLowerSimple(record.extension + 1));
  }
}

// The children of the menuitem element the main position stands on.
void ReadMenuItemBody(CEDOMW& document, CKLUPlugins_MenuItem& item) {
  document.IntoElem();
  while (document.FindElem(L"enabler")) {
    const std::wstring type = document.GetAttrib(L"type");
    if (kp::EqualsNoCase(type, L"extension")) {
      item.extensions.push_back(kp::ToLowerSimple(document.GetData()));
    } else if (kp::EqualsNoCase(type, L"type") && kp::EqualsNoCase(document.GetData(), L"bitmap")) {
      AddBitmapExtensions(item.extensions);
    }
  }
  document.ResetMainPos();
  if (document.FindElem(L"file_template")) {
    item.hasFileTemplate = 1;
    ParseTemplateElement(item.fileTemplate, document);
  }
  document.ResetMainPos();
  if (document.FindElem(L"executable")) {
    item.executable = document.GetAttrib(L"path");
    item.parameters = document.GetAttrib(L"parameters");
  }
  document.OutOfElem();
}

void LoadPlugin(const std::wstring& folder, CKLUPlugins_MenuItemArray& list) {
  CEDOMW document;
  if (!document.Load((folder + L"/config.xml").c_str())) return;
  if (!document.FindElem(L"plugin") || document.GetAttrib(L"type") != L"xmlfile") return;
  document.IntoElem();
  while (document.FindElem(L"menuitem")) {
    CKLUPlugins_MenuItem item;
    const std::wstring menu = document.GetAttrib(L"menu");
    if (menu == L"acquire") {
      item.kind = CKLUPlugins_MenuItem::kAcquire;
    } else if (menu == L"publish") {
      item.kind = CKLUPlugins_MenuItem::kPublish;
    } else {
      continue;
    }
    item.name = document.GetAttrib(L"name");
    std::wstring icon = document.GetAttrib(L"icon");
    if (!icon.empty()) {
      ReplaceAll(icon, kPluginPathToken, folder);
      item.SetIcon(KimLoadImageFromFileW(icon.c_str(), 0, kKimFormatPNG, 0x20000008, nullptr, nullptr, nullptr));
    }
    item.pluginFolder = folder;
    ReadMenuItemBody(document, item);
    list.push_back(std::move(item));
  }
}

}  // namespace

void ParseTemplateElement(CKLUPlugins_TemplateElement& element, CEDOMW& document) {
  document.IntoElem();
  while (document.FindElem(L"attribute")) element.attributes.push_back({document.GetAttrib(L"name"), document.GetData()});
  document.ResetMainPos();
  if (document.FindElem(L"value")) element.value = document.GetData();
  document.ResetMainPos();
  while (document.FindElem(L"element")) {
    CKLUPlugins_TemplateElement child;
    child.name = document.GetAttrib(L"name");
    ParseTemplateElement(child, document);
    element.children.push_back(std::move(child));
  }
  document.OutOfElem();
}

void LoadPluginMenuItemsFrom(const std::wstring& root, CKLUPlugins_MenuItemArray& list) {
  // The error_code forms throw nothing: a folder that cannot be listed, or breaks off while it
  // is read, ends the search with the plug-ins found so far.
  std::error_code error;
  for (std::filesystem::directory_iterator entry(std::filesystem::path(kp::WideToUtf8(root)), error), end;
       !error && entry != end; entry.increment(error)) {
    std::error_code ignored;
    if (entry->is_directory(ignored)) LoadPlugin(kp::Utf8ToWide(entry->path().string()), list);
  }
}

void LoadPluginMenuItems(CKLUPlugins_MenuItemArray& list) {
  wchar_t parent[kMaxPluginPath] = {};
  SafeWcsNCpy(parent, ProgramFolderPath().c_str(), kMaxPluginPath);
  if (RemoveLastPathComponent(parent, FALSE)) LoadPluginMenuItemsFrom(std::wstring(parent) + L"Plugins", list);
}

void FreePluginMenuItems(CKLUPlugins_MenuItemArray& list) { list.clear(); }

namespace {
const CKLUPlugins_MenuItemArray* appPluginMenuItems = nullptr;
}  // namespace

void SetAppPluginMenuItems(const CKLUPlugins_MenuItemArray* list) { appPluginMenuItems = list; }

const CKLUPlugins_MenuItemArray* GetAppPluginMenuItems() { return appPluginMenuItems; }
