// SPDX-License-Identifier: GPL-3.0-or-later
// The views of one document: the server makes a view on a window, finds the view behind a face,
// and relays to every view what the document does (a change is coming, it is over, an area must
// be drawn again, the origin moved, the selection changed). Each view hears the document's layer
// and page notifications through two small listeners of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/types.h"
#include "vexport/model/notify.h"
#include "vexport/objects/bound_rect.h"
#include "vexport/view/object_base.h"

namespace vexport {
class CKWDoc;
class CNode;
}  // namespace vexport

namespace vexport::view {

class CPaint;
struct IOrvaneView2;

class CPaintServer : public CObjBase {
 public:
  ~CPaintServer() override;

  int32_t OInit(CKWDoc* document);
  // A view on the window, set up while every other view's painter stands still; null on failure.
  CPaint* AddPaintOnHWND(HWND window, int32_t reserved, const RECT* client);
  // The document's display settings applied, the view's output mode 6, the view kept.
  CPaint* AddPaint(CPaint* view);
  // 1 when the view was in the list (it is not released), else 0.
  int32_t DeletePaint(CPaint* view);
  CPaint* FindPaint(IOrvaneView2* face);
  void HandsOffDB(CPaint* skip, int32_t drop_list);
  void RestoreDB(CPaint* skip);
  void RebuildViews();
  void PauseOtherViews(int32_t command, CPaint* skip);
  void SetOrigin(const POINT* origin);
  void EnableRedraw();
  void DisableRedraw();
  void InvalidateSelection();
  void HoldViews(int32_t hold);
  void ReleaseOtherViews(int32_t release, CPaint* skip);
  // The area of the page drawn again in every view (the first one given repaints at once).
  void UpdateViews(CNode* page, const tagBOUNDRECT* area, CPaint* first);

  const std::vector<CPaint*>& Views() const { return views_; }
  int32_t RedrawSuspension() const { return suspension_; }

 private:
  std::vector<CPaint*> views_;
  CKWDoc* document_ = nullptr;
  int32_t suspension_ = 0;
  int32_t flag_ = 1;
  int32_t initialised_ = 0;
};

// A view's listener of the document's layers: the window is drawn again when a layer of the
// shown page that had content changes or goes, or layers change otherwise.
class CPaintLayNotify : public CLayerNotify {
 public:
  explicit CPaintLayNotify(CPaint* view) : view_(view) {}
  void OnLayerDeleting(const char* name) override;
  void OnLayerDeleted(const char* name) override;
  void OnLayerChanged(const char* name, int32_t redraw) override;
  void OnLayerAdded(const char* name) override;
  void OnLayerRenamed(const char* old_name, const char* new_name) override;

 private:
  void RedrawWindow();

  CPaint* view_;
  int32_t pending_ = 0;
};

// A view's listener of the document's pages: when the shown page goes, the view moves to the
// page after it (or before it when it was the last).
class CPaintPageNotify : public CPageNotify {
 public:
  explicit CPaintPageNotify(CPaint* view) : view_(view) {}
  void OnPageDeleting(CNode* page) override;
  void OnPageDeleted(CNode* page) override;

 private:
  CPaint* view_;
  int32_t removed_ = 0;
  CNode* next_ = nullptr;
};

}  // namespace vexport::view
