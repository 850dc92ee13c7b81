// SPDX-License-Identifier: GPL-3.0-or-later
// How a viewer lists the images of a folder of the folder model: the folder's
// files in its order, or its selected files, or those of every sub-folder too,
// each kind of image left out when its setting says so. The walk is synchronous
// and can be cancelled between nodes.
#pragma once

#include <set>

#include "klu/shell/files/folder_identity.h"
#include "klu/viewer/slide_show_settings.h"
#include "klu/viewer/viewer_image_list.h"

// The list kinds of the slide-show settings' Type.
constexpr int kViewerListAllFiles = 0;
constexpr int kViewerListSelected = 1;
constexpr int kViewerListWithSubfolders = 2;

// Detaches a folder the viewer opened from notifications and lets its listing arrive.
void SettleFolder(IUnknown* folder);

class CViewerFolderWalk {
 public:
  // Lists the folder's images into the list, starting from the start node's
  // position when one is given; 1 when done, 0 with the list emptied when
  // cancelled or without a folder.
  int CollectFolder(IUnknown* folder, SlideShowSettings* settings, ViewerImageList* list, KDAITEM startNode);
  // Ends the walk before its next node.
  void CancelListing() { listingCancelled = TRUE; }
  int GetListedCount() const { return listedCount; }

  // The progress window, hidden until the walk has run for a while; its waiting messages (and
  // only those) are dispatched between nodes, so that its Cancel button acts during the walk.
  HWND progressWindow = nullptr;
  BOOL listingCancelled = FALSE;
  int listedCount = 0;
  uint32_t listingStartTick = 0;

 private:
  int EnumerateFolder(IUnknown* folder, SlideShowSettings* settings, ViewerImageList* list, KDAITEM startNode);
  // One node: a sub-folder walked or a file listed; 0 when a sub-folder's walk was cancelled.
  int VisitNode(IUnknown* folder, IKdaFolder* object, KDAITEM node, SlideShowSettings* settings, ViewerImageList* list,
                KDAITEM startNode);
  void ServeProgress();
  int WalkSubfolder(IUnknown* folder, KDAITEM node, SlideShowSettings* settings, ViewerImageList* list);
  void ListFile(IKdaFolder* folder, KDAITEM node, IKdaItem* item, SlideShowSettings* settings, ViewerImageList* list,
                KDAITEM startNode);
  // False when the folder was walked already in this walk (or cannot be told).
  bool Enter(IKdaFolder* folder);

  // The folders walked, as the file system knows them: links to folders are
  // followed, and a link to an ancestor would make the walk endless.
  std::set<FolderIdentity> walked_;
};
