// SPDX-License-Identifier: GPL-3.0-or-later
// The document's own listeners of its layers and pages, registered with its owner: before a
// layer or a page goes, the undo and redo lists are emptied, since their records may point into
// what goes. Every event passes on along the chain first.
#pragma once

#include "vexport/model/notify.h"

namespace vexport {

class CKWDoc;

class CDocLayerNotify : public CLayerNotify {
 public:
  explicit CDocLayerNotify(CKWDoc* document) : document_(document) {}
  void OnLayerDeleting(const char* name) override;

 private:
  CKWDoc* document_;
};

class CDocPageNotify : public CPageNotify {
 public:
  explicit CDocPageNotify(CKWDoc* document) : document_(document) {}
  void OnPageDeleting(CNode* page) override;

 private:
  CKWDoc* document_;
};

}  // namespace vexport
