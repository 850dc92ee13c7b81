// SPDX-License-Identifier: GPL-3.0-or-later
// `CPaintServer`, the list of the views showing one document: a node per view, in the order
// they were added. The list holds no reference of its views: a view lives while its users hold
// it and leaves the list as it is destroyed. The window a view is made on is the view's own
// business: a maker installed by the view's module builds it, and without one no view can be
// made on a window.
#pragma once

#include <cstdint>

#include "kba/node_server.h"
#include "kba/orv_view.h"

class CKWDoc;
class CMapper;
class CPaint;

// Makes a view of the document on the window, with one reference for the caller, or null.
using KvdViewMaker = IOrvView* (*)(CKWDoc* document, HWND window, uint32_t flags);
// Installs the maker of views (null removes it).
void KvdSetViewMaker(KvdViewMaker maker);

class CPaintServer : public CObjBase {
 public:
  CPaintServer();
  CPaintServer(const CPaintServer&) = delete;
  CPaintServer& operator=(const CPaintServer&) = delete;
  ~CPaintServer() override;

  void OInit(CKWDoc* document) { document_ = document; }
  CKWDoc* Document() const { return document_; }
  // The first view's node, or null.
  CStdNode* GetFirst() const { return views_ ? views_->GetFirst() : nullptr; }
  CStdNode* GetNext(CStdNode* node) const { return node ? views_->GetNext(node) : nullptr; }
  // The view a node holds, no reference added; null for a node of no list of views.
  IOrvView* ViewOf(CStdNode* node) const;
  // Adds a view at the end of the list, the other views held off while it is added. Its node,
  // or null when it cannot be held.
  CStdNode* AddView(IOrvView* view);
  // Takes the view out of the list; S_FALSE when absent.
  HRESULT RemoveView(IOrvView* view);
  // A view on the window, added to the list and handed out with a reference for the caller;
  // null when no maker is installed or it made nothing.
  IOrvView* AddPaintOnHWND(HWND window, uint32_t flags);
  // The node of the view, or null.
  CStdNode* FindPaint(IOrvView* view) const;
  // The mapper of a view of the list made by this module, or null.
  CMapper* MapperOf(IOrvView* view) const;

  // The views made by this module: a view leaving the list as it is destroyed (1 when it was
  // there), and the operations on every view's render worker. `except` is left out.
  int DeletePaint(CPaint* paint);
  void PauseViews();
  void ResumeViews();
  void HandsOffDB(CPaint* except);
  void RestoreDB(CPaint* except);
  void SetOrigin(const POINT& origin);

 private:
  CStdServer* views_;
  CKWDoc* document_ = nullptr;
};
