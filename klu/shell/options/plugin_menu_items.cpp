// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/options/plugin_menu_items.h"

#include <utility>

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
