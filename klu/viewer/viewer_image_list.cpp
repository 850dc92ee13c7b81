// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/viewer_image_list.h"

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

void ViewerImageList::Unlink(ViewerImageNode* node) {
  (node->previous ? node->previous->next : first) = node->next;
  (node->next ? node->next->previous : last) = node->previous;
  delete node;
}

void ViewerImageList::RemoveAll() {
  while (ViewerImageNode* node = FirstUnmarked()) {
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

void ViewerImageList::FreeEntries() {
  while (first) {
    ViewerImageNode* next = first->next;
    delete first;
    first = next;
  }
  last = nullptr;
}
