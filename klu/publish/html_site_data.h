// SPDX-License-Identifier: GPL-3.0-or-later
// The records that describe an album published as a web site, as the site bar hands them to
// the gallery wizard: the tree of the site's galleries (every folder below the site's root
// whose name does not begin with "_!_") and, for publishing, one record per gallery with its
// output folder, its pictures and sub-galleries, and the album data file holding its
// settings. Paths end in '/'; relative paths are below the site's root, empty for the root.
//
// Both walks follow links to folders outside the site once; a link into the site (or to a
// folder that holds it) is not walked, as its folder is walked at its own place, and no
// folder is walked twice, so a link back up ends the walk there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win/types.h"

class CWnd;
struct IKdaFolder;

// One gallery of the site and its sub-galleries.
struct SGallery {
  // 1 marks the gallery the wizard is asked to configure.
  int selected = 0;
  std::wstring relativePath;
  std::vector<std::unique_ptr<SGallery>> subGalleries;
};

// One gallery to publish.
struct SHtmlPublishSitePublishItem {
  int root = 0;
  std::wstring relativePath;
  // The site's output folder followed by the relative path.
  std::wstring outputFolder;
  // The names of the sub-galleries and the full paths of the pictures, in the folder's order.
  std::vector<std::wstring> items;
  // The album data file holding the gallery's settings: its own when it has them, else the
  // site root's.
  std::wstring effectiveSettingsFile;
  std::wstring ownSettingsFile;
};

// The folder path without its trailing '/' (a root keeps it), as the album data calls take it.
std::wstring WithoutTrailingSlash(std::wstring folder);
// The full name of the folder's album data file; empty when it cannot be made.
std::wstring AlbumDataFileOf(const std::wstring& folder);

// The folder that the generated pages of the whole site go to: the root followed by
// "_!_Output/".
std::wstring SiteOutputFolder(const std::wstring& root);

// Fills the gallery for the relative path below the root and, recursively, every sub-folder.
// FALSE, with the gallery's sub-galleries freed, when the tree cannot be made.
BOOL BuildGalleryTree(const wchar_t* root, const wchar_t* relativePath, SGallery& gallery);
// Frees every sub-gallery, recursively, and empties the list.
void FreeGalleryTree(SGallery& gallery);

// The full paths of the folder's pictures and sub-folders that go into the site, in the
// folder's order (names beginning with "_!_" never do).
std::vector<std::wstring> SiteItemPaths(IKdaFolder* folder);
// Lists a folder object that was just opened or bound, so that its items can be read now.
void ListFolderNow(IKdaFolder* folder);

// Appends the record of the gallery in the folder (listed already) and, recursively, of its
// sub-galleries, creating their output folders. The bar is the parent of the questions about
// names that are not web-safe and of the notice of a gallery whose settings were never made.
// Nonzero when everything was collected; 0 when publishing is to stop.
int CollectPublishItems(CWnd* bar, IKdaFolder* folder, const wchar_t* root, const wchar_t* relativePath,
                        std::vector<SHtmlPublishSitePublishItem>& items, int rootFlag);
