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

  // Every walk below skips the nodes marked removed.
  // The n-th node (zero-based), its entry copied into `copy` when given; null past the end.
  ViewerImageNode* GetAt(int n, ViewerImageEntry* copy = nullptr) const;
  int GetCount() const;
  // Zero-based position; -1 for null or a node not in the list.
  int IndexOf(const ViewerImageNode* node) const;
  ViewerImageNode* Last() const;
  static ViewerImageNode* NextOf(const ViewerImageNode* node);
  static ViewerImageNode* PreviousOf(const ViewerImageNode* node);
  // Copies the entry out when asked; the caller then owns its path object's reference, else it
  // is released. While locked the node is only marked removed.
  void Remove(ViewerImageNode* node, ViewerImageEntry* copy);
  // Exchanges the places of two nodes, neighbours included.
  void Swap(ViewerImageNode* a, ViewerImageNode* b);
  // Frees the nodes marked removed unless the list is locked; then no removal is pending.
  void Compact();

  ViewerImageNode* first = nullptr;
  ViewerImageNode* last = nullptr;
  int locked = 0;
  int hasRemoved = 0;

 private:
  ViewerImageNode* FirstUnmarked() const;
  void Unlink(ViewerImageNode* node);
};
