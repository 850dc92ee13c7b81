// SPDX-License-Identifier: GPL-3.0-or-later
// Handing files to a plug-in program: a short XML document names the folder shown in the
// browser and, for items that ask for files, describes each chosen file through the item's
// file template; the document goes into a new private file and the program starts with its
// configured parameters, the placeholders filled in.
#pragma once

#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "klu/browser/plugins/item_paths.h"
#include "klu/shell/options/plugin_menu_items.h"

// What the placeholders of an item's executable and parameters stand for.
struct PluginPlaceholders {
  std::wstring pluginFolder;  // %PLUGIN_PATH%
  std::wstring appFolder;     // %APP_PATH%
  std::wstring folderPath;    // %FOLDER_PATH%, as it stands
  std::wstring xmlFile;       // %XML_FILENAME%
};

// The element the template describes for the item, each line begun with the indent.
std::wstring PluginFileElement(const CKLUPlugins_TemplateElement& element, IKdaItem* item, const std::wstring& indent);
// Whether a plug-in is given the item: a file of the file system whose image information can
// be read, its path ending with one of the item's extensions (any when there are none).
bool PluginTakesItem(const CKLUPlugins_MenuItem& plugin, IKdaItem* item);
// The hand-over document for the folder path: without a file template the folder alone,
// otherwise one element per item of the folder that the plug-in takes, from the selection in
// display order when something is selected, else from all items.
std::wstring PluginHandOverDocument(const CKLUPlugins_MenuItem& plugin, const std::wstring& folderPath,
                                    IKdaFolder* folder);
// The program's arguments: the executable, then the configured parameters split by the rules
// of a command line before each placeholder is filled, so a value stays inside its argument.
std::vector<std::string> PluginArguments(const CKLUPlugins_MenuItem& plugin, const PluginPlaceholders& values);
// Writes the document as UTF-8 into a new file "KPA<unique>.tmp" of the user's private runtime
// folder; its path, or empty when it cannot be written whole (nothing stays behind then).
std::wstring WritePluginHandOverFile(const std::wstring& document);

// Runs the plug-in on the shown folder: for an item that asks for files, materialises them
// first (the rest works on the folder then shown); writes the document, then starts the
// program without waiting for it. FALSE, with nothing written or started, when there is no
// folder, materialising is refused or the file cannot be written; FALSE too when the program
// cannot start (the file stays). E_INVALIDARG as last error for a position beyond the list.
BOOL RunPluginCommand(const CKLUPlugins_MenuItemArray& plugins, size_t position, ShownFolder shown,
                      const MaterializeItems& materialize = {});
