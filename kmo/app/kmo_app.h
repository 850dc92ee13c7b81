// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow maker's application object. The whole run is one modal wizard: InitInstance
// starts the language module, the support library, the look and the media layer, borrows the
// main application's thumbnail settings and cache, makes the main wizard with its project,
// takes the photos named by the command line, runs the wizard and takes everything down again
// in the reverse order. Help shows the notice that no help is available, as the main
// application does.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/afx/afxapp.h"
#include "platform/ui/afx/afxmsg.h"

// What the program borrows from the main application's settings, read while its registry root
// is set: the thumbnail size (each 48 to 250), the shared cache file and the cache's size limit
// (1000 to 100000), stored format and compression.
struct SKmoSharedCache {
  int thumbnailWidth = 120, thumbnailHeight = 90;
  int cacheSize = 5000, cacheFormat = 0, cacheCompression = 75;
  std::wstring cacheFile;
};
SKmoSharedCache ReadSharedCacheSettings();

// Whether the media layer's cross-process file locking stays on: when "KmoForceSync" asks for
// it, and always while the thumbnails go into the main application's cache file, which both
// programs write.
bool KeepsFileLocking(int forceSync, const std::wstring& sharedCacheFile);

// The main application's thumbnail cache file (empty when none is configured), at most
// `size` characters with the terminator; nothing for a null buffer or a size of 0. Read under
// the main application's registry root.
void GetMainCacheFilePath(wchar_t* buffer, int size);
// The file called `name` in the local data folder ($XDG_CACHE_HOME/kelvo, made when missing),
// or in the temporary folder when that folder cannot be had; at most `size` characters.
void GetLocalDataFilePath(wchar_t* buffer, int size, const wchar_t* name);

class CKmoApp : public CWinApp {
 public:
  CKmoApp() = default;

  // The whole run; FALSE in every case that reaches its end.
  BOOL InitInstance() override;
  void OnHelp();

  // The program's arguments without its name, as the command line hands them over.
  void SetArguments(std::vector<std::wstring> arguments) { m_arguments = std::move(arguments); }

 private:
  std::vector<std::wstring> m_arguments;

  DECLARE_MESSAGE_MAP()
};
