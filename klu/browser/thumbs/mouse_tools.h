// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's mouse tools: what a left press on the thumbnail control's empty space starts,
// fed the mouse until the release. The rubber band marks the items whose cells it meets while
// it is dragged and adds them to the selection at the release.
#pragma once

#include <functional>

#include "kba/kim.h"
#include "klu/browser/thumbs/thumb_layout.h"
#include "platform/win/types.h"

class CKluBrowser;
class CKluBrowserThumbCtrl;

// Points are in the control's view space; a nonzero answer means the message was handled.
class CKluBrowserTool {
 public:
  CKluBrowserTool(CKluBrowser* browser, CKluBrowserThumbCtrl* control) : browser_(browser), control_(control) {}
  virtual ~CKluBrowserTool() = default;
  CKluBrowserTool(const CKluBrowserTool&) = delete;
  CKluBrowserTool& operator=(const CKluBrowserTool&) = delete;

  virtual void Cancel() {}
  virtual int OnMouseMove(POINT /*point*/) { return 0; }
  virtual int OnLButtonDown(POINT /*point*/) { return 0; }
  virtual int OnLButtonUp(POINT /*point*/) { return 0; }
  // Draws over the copied back buffer, into the target rectangle of the DC (view space).
  virtual void Draw(HDC /*dc*/, int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}

 protected:
  CKluBrowser* browser_;
  CKluBrowserThumbCtrl* control_;
};

class CKluBrowserTool_MouseSelect final : public CKluBrowserTool {
 public:
  // Null only when memory runs out.
  static CKluBrowserTool_MouseSelect* Create(CKluBrowser* browser, CKluBrowserThumbCtrl* control);
  ~CKluBrowserTool_MouseSelect() override;

  void Cancel() override;
  int OnMouseMove(POINT point) override;
  int OnLButtonDown(POINT point) override;
  int OnLButtonUp(POINT point) override;
  // A translucent highlight fill and a one-pixel highlight frame; the frame stays inside the
  // content, the fill inside the target. Without the memory DC only the frame is drawn.
  void Draw(HDC dc, int x, int y, int width, int height) override;

  // Marks the in-view items whose cells meet the band (content space, edges inclusive) and
  // clears the marks of those that no longer do; only the touched items are redrawn.
  void MarkItemsInRect(const RECT& band);
  // Clears every mark and adds the items whose cells meet the band to the selection, the
  // folder's listeners hearing of the whole band once.
  void SelectMarkedItems(const RECT& band);
  void ClearMarks();
  BOOL IsActive() const { return active_; }

 private:
  CKluBrowserTool_MouseSelect(CKluBrowser* browser, CKluBrowserThumbCtrl* control);
  RECT Band() const;
  // Sets the mark of each item of the folder's list that has an entry as `marked` answers,
  // redrawing only the items whose mark changed.
  void SetMarks(int32_t list, const std::function<bool(const SThumbLayoutEntry&)>& marked);
  POINT ToContent(POINT view) const;
  void Refresh() const;

  BOOL active_ = FALSE;  // a band is being dragged
  POINT start_{}, current_{};
  HDC dc_ = nullptr;
  HIMAGE pixel_ = 0;  // 1 x 1, the highlight colour, selected into the DC
  HGDIOBJ oldBitmap_ = nullptr;
};
