// SPDX-License-Identifier: GPL-3.0-or-later
// The images a viewer shows: a doubly linked list of entries that the slide
// show walks. While the list is locked, removals only mark nodes, so that
// positions held elsewhere stay valid.
#pragma once

#include "kba/folder_items.h"
#include "platform/win/types.h"

// One image: its file-system path, its path object (one reference held) and the
// rotation the user gave it in the slide show.
struct ViewerImageEntry {
  wchar_t path[MAX_PATH] = {};
  IKluPath* pathObject = nullptr;
  int rotation = 0;
};

struct ViewerImageNode {
  ViewerImageEntry entry;
  ViewerImageNode* previous = nullptr;
  ViewerImageNode* next = nullptr;
  // Bit 0: removed while the list was locked.
  unsigned flags = 0;
};

constexpr unsigned kViewerNodeRemoved = 0x1;

class ViewerImageList {
 public:
  ViewerImageList() = default;
  ViewerImageList(const ViewerImageList&) = delete;
  ViewerImageList& operator=(const ViewerImageList&) = delete;
  ~ViewerImageList() {
    RemoveAll();
    FreeEntries();
  }

  // Links a copy of the entry (which keeps its reference) after the last node.
  ViewerImageNode* Append(const ViewerImageEntry& entry);
  // Removes every node not yet removed, releasing its path object; while locked
  // the nodes are only marked removed.
  void RemoveAll();
  // Frees every node without releasing the path objects.
  void FreeEntries();

  ViewerImageNode* first = nullptr;
  ViewerImageNode* last = nullptr;
  int locked = 0;
  int hasRemoved = 0;

 private:
  ViewerImageNode* FirstUnmarked() const;
  void Unlink(ViewerImageNode* node);
};
