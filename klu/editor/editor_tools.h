// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's tools as the view drives them: the mapping between the view's client area and
// the document's pixels, client points that keep their place in the image while the view zooms
// or scrolls, the base every tool derives from (button state, cursor overlays, colour picking)
// and the cursor and drag overlays several tools share. The 27 tool objects the view owns are
// declared here too; a tool whose own behaviour is not built yet is a plain tool-base object.
#pragma once

#include <list>

#include "klu/editor/overlay_base.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/win/types.h"

class CKluEditorView;
class CKluImageDocument;
class IrViewRenderer;

// Where the zoomed image lies in the view: the displayed rectangle in client coordinates (right
// and bottom inclusive) and the document's size in pixels.
struct SKluViewMapping {
  int left = 0, top = 0, right = 0, bottom = 0;
  int w = 0, h = 0;

  int DisplayedWidth() const;
  int DisplayedHeight() const;
  // The larger of the displayed-to-document ratios; 0 without a size.
  float GetScale() const;
  // The client rectangle of a document pixel; 1 for a pixel inside the image.
  int ImagePixelToClientRect(int x, int y, int allowOutside, RECT* out) const;
  // The client point at the centre of a document pixel; 0 (and -1, -1) outside unless noCheck.
  int ImageToClient(int x, int y, int noCheck, POINT* out) const;
  // The document pixel under a client point; 0 when it lies outside (then clamped unless noClamp).
  int ClientToImage(POINT client, int rounding, int noClamp, POINT* out) const;
  void ClientToImageExact(double cx, double cy, double* x, double* y) const;
  void ImageToClientExact(double x, double y, double* cx, double* cy) const;
};

// A client point that keeps its place in the image while the view zooms or scrolls.
struct SKluAnchoredPoint {
  POINT point{};
  RECT rectAtCapture{};
  const RECT* liveRect = nullptr;

  void Clear() { *this = SKluAnchoredPoint{}; }
  void Bind(const RECT* rect) { liveRect = rect; }
  void Capture(POINT at);
  POINT Resolve() const;
};

// The pointer's position in the window's client coordinates (screen coordinates without one).
POINT PointerInClient(HWND hwnd);

class CKluEditorTool {
 public:
  CKluEditorTool() = default;
  CKluEditorTool(const CKluEditorTool&) = delete;
  CKluEditorTool& operator=(const CKluEditorTool&) = delete;
  virtual ~CKluEditorTool();

  virtual int ReleaseOverlays();
  virtual void Activate();
  virtual void Deactivate() {}
  virtual void Reset() {}
  virtual void OnDocumentChanged(int isCurrent, unsigned changeFlags, int sizeChanged);
  virtual int SetToolCursor();
  virtual void OnMouseMove(unsigned flags, const POINT* point, float pressure);
  virtual void OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick);
  virtual void OnLButtonUp(unsigned flags, const POINT* point, float pressure);
  virtual void OnRButtonDown(unsigned flags, const POINT* point, int doubleClick);
  virtual void OnRButtonUp(unsigned flags, const POINT* point);
  virtual void OnMButtonDown(unsigned flags, const POINT* point, int doubleClick);
  virtual void OnMButtonUp(unsigned flags, const POINT* point);
  virtual void OnMouseLeave();
  virtual int OnKeyDown(unsigned key, unsigned repeat, unsigned flags);
  virtual void OnKeyUp(unsigned key, unsigned repeat, unsigned flags);
  virtual void OnResume() {}
  virtual void OnSuspend() {}
  virtual void OnModuleShow() {}
  virtual void OnModuleHide() {}
  virtual int UsesSelection() { return 0; }
  // A floating layer or a result the tool holds until it is applied or cancelled; a tool that
  // holds none answers 0 and ignores both.
  virtual int HasPendingLayer() { return 0; }
  virtual void ApplyPendingLayer() {}
  virtual void CancelPendingLayer() {}
  virtual int PreTranslateKey(const MSG* message);
  virtual void GetRegistrySubkey(CString& key);
  virtual void LoadSettings(CString key, int, int);
  virtual void SaveSettings(CString key, int);

  void AttachToView(CKluEditorView* view);
  HRESULT AddCursorOverlay(IroBase* overlay);
  HRESULT RemoveCursorOverlay(IroBase* overlay);
  HRESULT ShowCursorOverlays();
  HRESULT HideCursorOverlays();
  void MoveCursorOverlays(POINT point);
  // A press in the view's colour-pick mode picks the colour under the point; nonzero then.
  int PickScreenColor(unsigned flags, const POINT* point, float pressure);
  // The window under the pointer sets its cursor again.
  static void RefreshCursor();
  int IsSnapActive() const;
  // The image edge nearest the document point across a short vertical (or horizontal) search,
  // and the corner of edges running into the quadrant q (0 right and down, 1 right and up, 2
  // left and down, 3 left and up) near it; 1 and the point when found.
  int FindEdgeNear(POINT point, int vertical, POINT* out) const;
  int FindCornerNear(POINT point, int quadrant, POINT* out) const;
  void SetSnapOption(int on) { snapOption_ = on; }
  // Whether the check box `control` of the view's option bar is on; false while the bar has no window.
  bool IsOptionChecked(int control) const;
  // The pixel at the document point as a colour, from the background layer or from all layers
  // blended; `out` is -1 and the answer 0 without a document, outside it or when the copy fails.
  int ReadBackgroundPixel(POINT point, COLORREF* out) const;
  int ReadBlendedPixel(POINT point, COLORREF* out) const;
  // How many steps undo can go back past the kinds open edits hold; 0 without a document.
  int GetUndoReach() const;
  int GetLayerOpacityOption() const;
  void SetLayerOpacityOption(int value);
  int GetLayerBlendModeOption() const;
  void SetLayerBlendModeOption(int value);

  // The view reads and clears the refusal right after a left press.
  int TakeCaptureRefusal();
  bool IsLeftPressed() const { return leftPressed_ != 0; }
  bool IsRightPressed() const { return rightPressed_ != 0; }
  bool IsMiddlePressed() const { return middlePressed_ != 0; }
  POINT LastPoint() const { return lastPoint_; }
  const SKluAnchoredPoint& LeftPressPoint() const { return leftPress_; }
  bool CursorOverlaysShown() const { return cursorOverlaysShown_ != 0; }
  int CursorOverlayCount() const { return static_cast<int>(cursorOverlays_.size()); }

 protected:
  void RefuseCapture() { captureRefusal_ = 1; }
  // The left button counts as up: a drag given up with Escape ignores its release.
  void ClearLeftPressed() { leftPressed_ = 0; }
  // Status pane 4: the shape's place and size in document pixels, or empty with `clear`.
  void ShowShapeSize(int valid, int left, int top, int width, int height, int clear);
  CKluEditorView* View() const { return view_; }
  // An overlay the tool keeps in `slot`: shown (the old one released first; nothing without the
  // view's overlay host), with `timed` running the view's repaint timer while it lasts.
  void ShowOwnOverlay(IroBase*& slot, IroBase* overlay, bool timed);
  void DropOwnOverlay(IroBase*& slot, bool timed);
  const SKluViewMapping* Mapping() const { return mapping_; }
  IrViewRenderer* OverlayHost() const { return overlayHost_; }
  CKluImageDocument* Document() const { return document_; }

 private:
  void SetCursorForDrag();

  CKluEditorView* view_ = nullptr;
  const SKluViewMapping* mapping_ = nullptr;
  IrViewRenderer* overlayHost_ = nullptr;
  CKluImageDocument* document_ = nullptr;
  POINT lastPoint_{};
  int leftPressed_ = 0, rightPressed_ = 0, middlePressed_ = 0;
  SKluAnchoredPoint leftPress_, rightPress_, middlePress_;
  int captureRefusal_ = 0;
  std::list<IroBase*> cursorOverlays_;
  int cursorOverlaysShown_ = 0;
  int snapOption_ = 0;

 public:
  // The cursor overlays: a position and two values, drawn by XOR with tight bounds.
  class IroMouseCursorBase : public IroBase {
   public:
    IroMouseCursorBase(CKluEditorTool* tool, IrViewRenderer* renderer);
    void SetSize(int a, int b);
    void SetOffset(POINT offset);
    void SetPosition(POINT position);
    POINT Position() const { return position_; }

   protected:
    void Store(int a, int b);
    CKluEditorTool* const tool_;
    POINT position_{};
    int a_ = 0, b_ = 0;
  };
  // A circle of a diameter in document pixels (a), with a plus (b = 1) or minus (b = 2) mark.
  class IroMouseCursor_Circle : public IroMouseCursorBase {
   public:
    using IroMouseCursorBase::IroMouseCursorBase;
    HRESULT GetBounds(RECT* out) override;
    HRESULT Draw(IrDrawContext* context, const RECT* rects, int count) override;
    // The circle's box in client coordinates; false when it is too small to draw.
    bool Box(RECT* box) const;
  };
  // A cross centred at the position moved by an offset in client pixels (a, b).
  class IroMouseCursor_Cross : public IroMouseCursorBase {
   public:
    using IroMouseCursorBase::IroMouseCursorBase;
    HRESULT GetBounds(RECT* out) override;
    HRESULT Draw(IrDrawContext* context, const RECT* rects, int count) override;
  };
  // The rectangle or ellipse of a drag, in client coordinates, inclusive.
  class IroDragRect : public IroBase {
   public:
    IroDragRect(CKluEditorTool* tool, IrViewRenderer* renderer);
    void SetRect(const RECT& rect);
    void SetCorners(POINT a, POINT b);
    HRESULT GetBounds(RECT* out) override;
    HRESULT Draw(IrDrawContext* context, const RECT* rects, int count) override;

   protected:
    CKluEditorTool* const tool_;
    int valid_ = 0;
    RECT rect_{};
  };
  class IroDragEllipse : public IroDragRect {
   public:
    using IroDragRect::IroDragRect;
    HRESULT GetBounds(RECT* out) override;
    HRESULT Draw(IrDrawContext* context, const RECT* rects, int count) override;
  };
};

// The tool ids the view selects tools by.
enum : int {
  kToolNone = 0,
  kToolZoom = 1,
  kToolPan = 2,
  kToolCrop = 3,
  kToolRotate = 4,
  kToolColinearity = 5,
  kToolRER = 6,
  kToolPerspective = 9,
  kToolPolygonalLasso = 13,
  kToolFill = 15,
  kToolPasteImage = 16,
  kToolPasteText = 17,
  kToolGradualFilter = 18,
  kToolMagneticLasso = 20,
  kToolMorphingMesh = 21,
  kToolDroste = 24,
  kToolPasteSymbol = 27,
  kToolCount = 27,
};

// The tools of the selection outline's users and the rest, until each gets its own behaviour.
class CKluEditorToolSelecting : public CKluEditorTool {
 public:
  int UsesSelection() override { return 1; }
};
// Zooms a step in at a click, out at a click with Alt or Shift held or at a right click, and to
// a dragged rectangle.
class CKluEditorTool_Zoom : public CKluEditorToolSelecting {
 public:
  ~CKluEditorTool_Zoom() override;
  void Activate() override;
  int SetToolCursor() override;
  void OnMouseMove(unsigned flags, const POINT* point, float pressure) override;
  void OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) override;
  void OnLButtonUp(unsigned flags, const POINT* point, float pressure) override;
  void OnRButtonDown(unsigned flags, const POINT* point, int doubleClick) override;
  int OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;

 private:
  void DropRectangle();

  int clickArmed_ = 0, dragging_ = 0;
  HCURSOR cursor_ = nullptr;
  IroDragRect* rectangle_ = nullptr;
};
// Drags the view's scroll position with the pointer while the left or the middle button is down;
// Space and the middle button also choose it for as long as they are held.
class CKluEditorTool_Pan : public CKluEditorToolSelecting {
 public:
  ~CKluEditorTool_Pan() override;
  int SetToolCursor() override;
  void OnMouseMove(unsigned flags, const POINT* point, float pressure) override;
  void OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) override;
  void OnLButtonUp(unsigned flags, const POINT* point, float pressure) override;
  void OnMButtonDown(unsigned flags, const POINT* point, int doubleClick) override;
  void OnMButtonUp(unsigned flags, const POINT* point) override;
  int OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;

 private:
  // The pointer's move from the last point to this one, which the view is to scroll by once
  // the drag has gone past its first pixels; (0, 0) before.
  POINT DragStep(POINT point);
  void Scroll(POINT move);

  HCURSOR cursor_ = nullptr;
  int moved_ = 0;
  POINT pending_{};
};
