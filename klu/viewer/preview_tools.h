// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse tools of a zoom-enabled preview control. The owner hands the active tool its mouse
// events with points already in the control's client coordinates; the zoom tool zooms in or
// out at a click and into a dragged rectangle, the pan tool drags the picture and turns a
// middle click into the full-screen command.
#pragma once

#include "platform/win/types.h"

class CKluPreviewCtrl;

class CKluPreviewTool {
 public:
  explicit CKluPreviewTool(CKluPreviewCtrl* control) : ctrl(control) {}
  virtual ~CKluPreviewTool() = default;
  CKluPreviewTool(const CKluPreviewTool&) = delete;
  CKluPreviewTool& operator=(const CKluPreviewTool&) = delete;

  // Draws what the tool shows over the picture again (around repaints).
  virtual void DrawOverlay() {}
  // Forgets the buttons; 0.
  virtual int Activate();
  virtual void Deactivate() {}
  // TRUE when the tool set its own cursor.
  virtual BOOL SetCursor() { return FALSE; }
  virtual void OnMouseMove(UINT flags, POINT* pt);
  virtual void OnLButtonDown(UINT flags, POINT* pt);
  virtual void OnLButtonUp(UINT flags, POINT* pt);
  virtual void OnRButtonDown(UINT flags, POINT* pt);
  virtual void OnRButtonUp(UINT flags, POINT* pt);
  virtual void OnMButtonDown(UINT flags, POINT* pt);
  virtual void OnMButtonUp(UINT flags, POINT* pt);
  // TRUE when the tool used the key.
  virtual BOOL OnKeyDown(UINT /*vk*/) { return FALSE; }
  // Hands a mouse message (a move or a button's press or release) to the handler above that
  // takes it; FALSE for any other message.
  BOOL OnMouseMessage(UINT message, UINT flags, POINT* pt);

 protected:
  void Pressed(BOOL& down, POINT& press, const POINT& pt);
  void Released(BOOL& down, const POINT& pt);

  CKluPreviewCtrl* ctrl;
  POINT lastPoint{};
  BOOL leftDown = FALSE;
  POINT leftPress{};
  BOOL rightDown = FALSE;
  POINT rightPress{};
  BOOL middleDown = FALSE;
  POINT middlePress{};
};

class CKluPreviewTool_Zoom : public CKluPreviewTool {
 public:
  explicit CKluPreviewTool_Zoom(CKluPreviewCtrl* control);
  ~CKluPreviewTool_Zoom() override;

  void DrawOverlay() override;
  int Activate() override;
  BOOL SetCursor() override;
  void OnMouseMove(UINT flags, POINT* pt) override;
  void OnLButtonUp(UINT flags, POINT* pt) override;
  void OnRButtonDown(UINT flags, POINT* pt) override;
  BOOL OnKeyDown(UINT vk) override;

 private:
  void RemoveBand();

  BOOL bandShown = FALSE;
  HICON cursor = nullptr;
};

class CKluPreviewTool_Pan : public CKluPreviewTool {
 public:
  // The command a middle click without movement posts to the owner's parent.
  static constexpr UINT kFullScreenCommand = 10631;

  explicit CKluPreviewTool_Pan(CKluPreviewCtrl* control);
  ~CKluPreviewTool_Pan() override;

  BOOL SetCursor() override;
  void OnMouseMove(UINT flags, POINT* pt) override;
  void OnLButtonDown(UINT flags, POINT* pt) override;
  void OnLButtonUp(UINT flags, POINT* pt) override;
  void OnMButtonDown(UINT flags, POINT* pt) override;
  void OnMButtonUp(UINT flags, POINT* pt) override;

 private:
  void StartDrag();
  void Move(POINT pt);

  HICON cursor = nullptr;
  BOOL dragging = FALSE;
  int movedX = 0, movedY = 0;
};
