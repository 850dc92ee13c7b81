// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that outside programs add to the acquisition and publishing menus: one record
// per command, with the template that describes each chosen file in the hand-over file.
#pragma once

#include <string>
#include <vector>

#include "kba/kim.h"

struct CKLUPlugins_TemplateAttribute {
  std::wstring name;
  std::wstring value;  // a template of the text-template engine
};

struct CKLUPlugins_TemplateElement {
  std::wstring name;
  std::vector<CKLUPlugins_TemplateAttribute> attributes;
  std::wstring value;
  std::vector<CKLUPlugins_TemplateElement> children;

  // The template of a new item: element "file" with the attribute path="{PATH}{NAMEEXT}".
  static CKLUPlugins_TemplateElement DefaultFile();
};

class CKLUPlugins_MenuItem {
 public:
  enum Menu { kAcquire = 1, kPublish = 2 };

  CKLUPlugins_MenuItem();
  ~CKLUPlugins_MenuItem();
  // Copies are deep; the icon is shared by one more reference on the image.
  CKLUPlugins_MenuItem(const CKLUPlugins_MenuItem& other);
  CKLUPlugins_MenuItem& operator=(const CKLUPlugins_MenuItem& other);
  CKLUPlugins_MenuItem(CKLUPlugins_MenuItem&& other) noexcept;
  CKLUPlugins_MenuItem& operator=(CKLUPlugins_MenuItem&& other) noexcept;

  // Takes over the caller's reference on the icon (0: none), releasing the previous one.
  void SetIcon(HIMAGE image);
  HIMAGE Icon() const { return icon; }

  std::wstring name;
  int kind = 0;
  std::vector<std::wstring> extensions;  // lower case; empty: every file
  std::wstring pluginFolder;
  int hasFileTemplate = 0;
  CKLUPlugins_TemplateElement fileTemplate;
  std::wstring executable;
  std::wstring parameters;

 private:
  HIMAGE icon = 0;
};

// The coordinator's list; the command of item n is 3324 + n.
using CKLUPlugins_MenuItemArray = std::vector<CKLUPlugins_MenuItem>;
constexpr unsigned kFirstPluginCommand = 3324;

class CEDOMW;

// Appends the menu items of every plug-in found in "Plugins" beside the program's folder (the
// parent of the folder that holds the program). Plug-ins that cannot be read are skipped.
void LoadPluginMenuItems(CKLUPlugins_MenuItemArray& list);
// The same for the plug-in folders below `root`, in the file system's listing order.
void LoadPluginMenuItemsFrom(const std::wstring& root, CKLUPlugins_MenuItemArray& list);
// Frees every record (its icon included) and empties the list.
void FreePluginMenuItems(CKLUPlugins_MenuItemArray& list);
// The application's list, which the browsers' menus and plug-in commands read; null while the
// application holds none.
void SetAppPluginMenuItems(const CKLUPlugins_MenuItemArray* list);
const CKLUPlugins_MenuItemArray* GetAppPluginMenuItems();
// Reads the attributes, value text and child elements of the element the document's main
// position stands on (a "file_template" or "element"); the position stays on that element.
void ParseTemplateElement(CKLUPlugins_TemplateElement& element, CEDOMW& document);
