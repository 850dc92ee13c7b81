// SPDX-License-Identifier: GPL-3.0-or-later
// The maps installed beside the suite, as the GPS dialogs offer them: the map control's maps
// (the suite's own atlas maps and the map products of the control's maker, found in the
// registry), the map kit's maps, the map control's registration and OziExplorer's folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win/types.h"

// One installed map.
struct sPLMapDescriptor {
  int index = 0;               // among the sub-keys of its registry source
  std::wstring name;           // shown in the map lists
  std::wstring directory;      // data or map directory, ending in "/" or "\"
  std::wstring objectsFile;    // atlas maps: their objects.bpl; not read
};
// A list of maps; null where it would be empty.
using PLMapList = std::unique_ptr<std::vector<sPLMapDescriptor>>;

// The map control's maps: the atlas maps of the suite's machine key and of the application's
// machine root key, then the maker's products of the machine and of the user hive; the products
// only when "objects.bpl" lies in the application's folder, each listed once (by its data
// directory).
PLMapList EnumSmartMapsProducts();
// The same with the application's folder given.
PLMapList EnumSmartMapsProductsIn(const std::wstring& applicationFolder);
// The map kit's maps whose directory is an existing folder.
PLMapList EnumMapKitMaps();

// Loads the map control's file by name and calls its registration export; FALSE when the
// library does not load or has no such export, else TRUE whatever the export answers. The
// library stays loaded.
BOOL RegisterSmartMapsOcx();
// The same for the library of the name (a path or a file name, as the module loader takes it).
BOOL RegisterControlLibrary(const wchar_t* name);

// OziExplorer's folder from its registry value `Path`, kept only when "oziexp.exe" lies in it;
// empty when not found. Its interface library never loads here, so that is not asked first.
std::wstring FindOziExplorer();
