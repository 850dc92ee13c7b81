// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/viewer_image_list.h"

#include <utility>

// Keeps the viewer's images in a doubly linked list whose nodes stay at their address until they
// are freed. Removal has two stages while the list is locked: Remove and RemoveAll mark the node,
// the walks pass over it, and Compact frees it after unlocking. The path object's reference is
// given up at removal, so the later freeing of a node never releases it.
ViewerImageNode* ViewerImageList::Append(const ViewerImageEntry& entry) {
  auto* node = new ViewerImageNode();
  node->entry = entry;
  node->previous = last;
  if (last) {
    last->next = node;
  } else {
    first = node;
  }
  last = node;
  return node;
}

ViewerImageNode* ViewerImageList::FirstUnmarked() const {
  for (ViewerImageNode* node = first; node; node = node->next) {
    if (!(node->flags & kViewerNodeRemoved)) return node;
  }
  return nullptr;
}

// Does not release the path object; callers settle that reference themselves. A missing neighbour
// means that first or last is patched instead, so unlinking the sole node leaves both null.
void ViewerImageList::Unlink(ViewerImageNode* node) {
  (node->previous ? node->previous->next : first) = node->next;
  (node->next ? node->next->previous : last) = node->previous;
  delete node;
}

// With nodes A, B marked removed, and C, index 1 gives C. The copy shares the path object pointer
// without a reference of its own, and is left untouched when null is returned.
ViewerImageNode* ViewerImageList::GetAt(int n, ViewerImageEntry* copy) const {
  if (n < 0) return nullptr;
  ViewerImageNode* node = FirstUnmarked();
  for (; node && n > 0; --n) node = NextOf(node);
  if (node && copy) *copy = node->entry;
  return node;
}

int ViewerImageList::GetCount() const {
  int count = 0;
  for (ViewerImageNode* node = FirstUnmarked(); node; node = NextOf(node)) ++count;
  return count;
}

int ViewerImageList::IndexOf(const ViewerImageNode* wanted) const {
  int index = 0;
  for (ViewerImageNode* node = FirstUnmarked(); node && wanted; node = NextOf(node), ++index) {
    if (node == wanted) return index;
  }
  return -1;
}

ViewerImageNode* ViewerImageList::Last() const {
  ViewerImageNode* node = last;
  while (node && (node->flags & kViewerNodeRemoved)) node = node->previous;
  return node;
}

// A marked node is a valid start, since it keeps its links until it is freed; a walk can thus
// continue from an image removed under the lock.
ViewerImageNode* ViewerImageList::NextOf(const ViewerImageNode* node) {
  ViewerImageNode* next = node ? node->next : nullptr;
  while (next && (next->flags & kViewerNodeRemoved)) next = next->next;
  return next;
}

ViewerImageNode* ViewerImageList::PreviousOf(const ViewerImageNode* node) {
  ViewerImageNode* before = node ? node->previous : nullptr;
  while (before && (before->flags & kViewerNodeRemoved)) before = before->previous;
  return before;
}

void ViewerImageList::Remove(ViewerImageNode* node, ViewerImageEntry* copy) {
  // The mark check keeps a second call from releasing the same reference twice.
  if (!node || (node->flags & kViewerNodeRemoved)) return;
  IKluPath* pathObject = node->entry.pathObject;
  if (copy) {
    *copy = node->entry;
  } else if (pathObject) {
    pathObject->Release();
  }
  if (locked) {
    // The node's entry still holds the pathObject pointer, but its reference is gone: do not use
    // it through a marked node.
    node->flags |= kViewerNodeRemoved;
    hasRemoved = 1;
  } else {
    Unlink(node);
  }
}

// Relinks nodes rather than exchanging entries, so a held node pointer keeps its image.
void ViewerImageList::Swap(ViewerImageNode* a, ViewerImageNode* b) {
  if (!a || !b || a == b) return;
  // Afterwards neighbours are in the order a, b. They need their own branch, because exchanging
  // their links would make each point to itself.
  if (b->next == a) std::swap(a, b);
  if (a->next == b) {
    // Neighbours: b moves in front of a.
    ViewerImageNode* before = a->previous;
    ViewerImageNode* after = b->next;
    b->previous = before;
    b->next = a;
    a->previous = b;
    a->next = after;
    (before ? before->next : first) = b;
    (after ? after->previous : last) = a;
    return;
  }
  std::swap(a->previous, b->previous);
  std::swap(a->next, b->next);
  (a->previous ? a->previous->next : first) = a;
  (a->next ? a->next->previous : last) = a;
  (b->previous ? b->previous->next : first) = b;
  (b->next ? b->next->previous : last) = b;
}

void ViewerImageList::Compact() {
  if (!hasRemoved) return;
  if (!locked) {
    for (ViewerImageNode* node = first; node;) {
      // Read first, because Unlink deletes the node.
      ViewerImageNode* next = node->next;
      if (node->flags & kViewerNodeRemoved) Unlink(node);
      node = next;
    }
  }
  hasRemoved = 0;
}

void ViewerImageList::RemoveAll() {
  while (ViewerImageNode* node = FirstUnmarked()) {
    // Copied because Unlink deletes the node before the release below.
    const ViewerImageEntry entry = node->entry;
    if (locked) {
      node->flags |= kViewerNodeRemoved;
      hasRemoved = 1;
    } else {
      Unlink(node);
    }
    if (entry.pathObject) entry.pathObject->Release();
  }
}

// Ignores marks and the lock, so after RemoveAll in the destructor it also frees nodes that were
// only marked.
void ViewerImageList::FreeEntries() {
  while (first) {
    ViewerImageNode* next = first->next;
    delete first;
    first = next;
  }
  last = nullptr;
}
