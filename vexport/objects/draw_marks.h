// SPDX-License-Identifier: GPL-3.0-or-later
// The marks a view shows over the rendered document: grid points, the guide lines of the page
// and of the master page, the selection and the edit cursor, each drawn in XOR on the window so
// that showing and hiding needs no new rendering; and the grid lines, drawn into the view's
// off-screen buffer while it renders. Each mark has a hide counter and shows while it is 0.
#pragma once

#include <cstdint>

#include "platform/win/sync.h"
#include "platform/win/types.h"
#include "vexport/model/obj_base.h"

namespace vexport {

class CKWDoc;
class CNode;
namespace view {
class CDestDevice;
}

class CDrawMarks : public CObjBase {
 public:
  // Grid points, grid lines, page guides and the edit cursor hidden; master guides and the
  // selection shown.
  CDrawMarks();
  ~CDrawMarks() override;
  CDrawMarks(const CDrawMarks&) = delete;
  CDrawMarks& operator=(const CDrawMarks&) = delete;

  // Keeps the device (with a reference) and the document (without); 1.
  int32_t Attach(view::CDestDevice* device, CKWDoc* document);
  // The page shown (null when it is the master page) and the master page.
  void SetPages(CNode* page, CNode* master);
  void Lock() { EnterCriticalSection(&lock_); }
  void Unlock() { LeaveCriticalSection(&lock_); }

  // Every shown XOR mark drawn again on the window, within the region when one is given.
  void Redraw(HRGN region);
  // The grid lines into the device's buffer while they are shown and a step is 4 pixels or more.
  void DrawGridLines(HRGN region);

  // Show (1) or hide (0): on a screen only, a hide of a shown mark and the show that makes it
  // shown again draw it once; other calls only count.
  void ShowGridPoints(int32_t show) { Switch(kGridPoints, show); }
  void ShowPageGuides(int32_t show) { Switch(kPageGuides, show); }
  void ShowMasterGuides(int32_t show) { Switch(kMasterGuides, show); }
  void ShowSelection(int32_t show) { Switch(kSelection, show); }
  void ShowEditCursor(int32_t show) { Switch(kEditCursor, show); }
  // Counts only: the view renders again.
  void ShowGridLines(int32_t show);

  // One XOR pass of the mark.
  void DrawGridPoints(HDC dc);
  void DrawPageGuides(HDC dc);
  void DrawMasterGuides(HDC dc);

  int32_t HideCount(int32_t mark) const { return hidden_[mark]; }
  enum Mark : int32_t { kGridPoints, kGridLines, kPageGuides, kMasterGuides, kSelection, kEditCursor, kMarks };

 private:
  bool OnScreen() const;
  void Switch(Mark mark, int32_t show);
  void Draw(Mark mark, HDC dc);
  // The page the selection and the edit cursor are drawn for.
  CNode* ShownPage() const;

  CRITICAL_SECTION lock_;
  view::CDestDevice* device_ = nullptr;
  CKWDoc* document_ = nullptr;
  CNode* page_ = nullptr;
  CNode* master_ = nullptr;
  int32_t hidden_[kMarks] = {1, 1, 1, 0, 0, 1};
};

}  // namespace vexport
