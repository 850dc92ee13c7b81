// SPDX-License-Identifier: GPL-3.0-or-later
// The document's views around a change made through its faces: while the change lasts the
// views' painters stand still and let go of the document's lists and the selection frame is
// taken away; afterwards the painters take the lists back and the frame shows again where the
// selection now is. An edit also has the selection's area repainted where it was and where it
// went; a change of the layers has the views build their drawing lists anew from the layers the
// pages hold then. A document no view ever asked for has no views to stand still: its view
// list is not made for a change.
#pragma once

namespace vexport {

class CKWDoc;
namespace view {
class CPaintServer;
}

class CViewsHandsOff {
 public:
  enum Repaint { kFrameOnly, kSelectionArea, kLayerLists };
  CViewsHandsOff(CKWDoc* document, Repaint repaint);
  ~CViewsHandsOff();
  CViewsHandsOff(const CViewsHandsOff&) = delete;
  CViewsHandsOff& operator=(const CViewsHandsOff&) = delete;

 private:
  view::CPaintServer* views_;
  Repaint repaint_;
};

}  // namespace vexport
