// SPDX-License-Identifier: GPL-3.0-or-later
// The files a data disc carries for the disc viewer: its settings, the autorun file, the
// album attributes of its folder and the list of the disc's photos, written into the staging
// folder, and the names of the viewer's program files.
#pragma once

#include <string>
#include <vector>

#include "klu/acquire/disc/data_disc_list.h"

struct DiscViewerOptions {
  int thumbnails = 1;
  int toolbar = 1;
  int exif = 0;
  int info = 1;
  int autoSlideshow = 0;
  int loopSlideshow = 1;
  int interval = 4;  // seconds per slide
  int forceINI = 1;
  std::wstring startFolder;  // the folder's path on the disc without its leading separator
};

// The folder is given with its trailing separator; each TRUE when written whole.
BOOL WriteViewerSettings(const std::wstring& folder, const DiscViewerOptions& options, int sortOrder);
BOOL WriteAutorun(const std::wstring& folder);
BOOL WriteViewerAlbumAttributes(const std::wstring& folder);
// filelist.ini: the number of entries and CR LF, then each file's source and LF, in UTF-16LE.
BOOL WriteDiscFileList(const std::wstring& folder, const CDataDiscList& list);

// The viewer's program files in the folder's order: those always listed, and the optional ones
// that exist there.
std::vector<std::wstring> ViewerProgramFiles(const std::wstring& programFolder);
// Runs the viewer's cache run on the staging folder and waits for it; FALSE when it cannot start.
BOOL RunViewerCache(const std::wstring& programFolder, const std::wstring& stagingFolder);

constexpr wchar_t kViewerProgram[] = L"KCDViewer.exe";
// The disc's launcher, which starts the viewer from the disc (the program of helpers/start).
constexpr wchar_t kDiscLauncherProgram[] = L"start";
constexpr wchar_t kViewerCacheFolder[] = L"CDKLUCache.dat";
constexpr wchar_t kViewerCacheFile[] = L"data.kelvo-rawdata-cache";
