// SPDX-License-Identifier: GPL-3.0-or-later
// The marks of one view as the painter and the view reach them: the grid over the paper, the
// guide lines, the selection frame and the marks of the object being edited, drawn with XOR over
// the rendered picture. This base keeps the lock and the counted switches and draws nothing; the
// document's marks derive from it and draw.
#pragma once

#include <cstdint>

#include "platform/win/sync.h"
#include "platform/win/types.h"
#include "vexport/view/object_base.h"

namespace vexport {
class CKWDoc;
class CNode;
class CStdServer;
}  // namespace vexport

namespace vexport::view {

class CDestDevice;

// The kinds of marks, each behind one counted switch.
enum MarkKind : int32_t {
  kMarkPaperGrid,
  kMarkGrid,
  kMarkFirstGuides,
  kMarkSecondGuides,
  kMarkSelectionFrame,
  kMarkEditMarks,
  kMarkKinds,
};

class CViewMarks : public CObjBase {
 public:
  CViewMarks();
  ~CViewMarks() override;

  // Keeps the device (with a reference) and the document; 1.
  virtual int32_t Bind(CDestDevice* device, CKWDoc* document);
  void Lock() { EnterCriticalSection(&lock_); }
  void Unlock() { LeaveCriticalSection(&lock_); }
  // The view's pair of layer lists, kept under the lock.
  virtual void SetLayerLists(CStdServer* layers_a, CStdServer* layers_b);
  // The page shown (null when it is the master page) and the master page.
  virtual void SetPages(CNode*, CNode*) {}
  // The document grid over the paper, while the paper grid is shown.
  virtual void DrawGrid(HRGN) {}
  // Every kind that is shown, with XOR, clipped to the region.
  virtual void DrawMarks(HRGN, int32_t) {}

  // A kind is shown at count 0. Only on a screen device: off at 0 and on at 1 draw an XOR kind
  // once (taking it away, showing it) under the lock; any other call only moves the count, on
  // down and off up, so that nested hides need as many shows.
  void ShowPaperGrid(int32_t on) { Switch(kMarkPaperGrid, on); }
  void ShowGrid(int32_t on) { Switch(kMarkGrid, on); }
  void ShowFirstGuides(int32_t on) { Switch(kMarkFirstGuides, on); }
  void ShowSecondGuides(int32_t on) { Switch(kMarkSecondGuides, on); }
  void ShowSelectionFrame(int32_t on) { Switch(kMarkSelectionFrame, on); }
  void ShowEditMarks(int32_t on) { Switch(kMarkEditMarks, on); }
  bool IsShown(MarkKind kind) const { return counts_[kind] == 0; }
  int32_t HideCount(MarkKind kind) const { return counts_[kind]; }

 protected:
  // One kind drawn with XOR on the device's window; nothing in the base.
  virtual void DrawKind(MarkKind) {}

  CDestDevice* device_ = nullptr;
  CKWDoc* document_ = nullptr;
  CStdServer* layers_a_ = nullptr;
  CStdServer* layers_b_ = nullptr;

 private:
  void Switch(MarkKind kind, int32_t on);

  CRITICAL_SECTION lock_;
  // As a new view's draw state has them: the second guide lines and the selection frame shown.
  int32_t counts_[kMarkKinds] = {1, 1, 1, 0, 0, 1};
};

// The marks a view makes for itself (reference count 1); null when memory runs out.
CViewMarks* CreateViewMarks();

}  // namespace vexport::view
