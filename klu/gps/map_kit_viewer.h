// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's window over a map of a map kit library: the library makes a viewer object that
// opens, draws and turns positions into map coordinates; the window drags and wheels the map,
// marks a position with a red ring and cross and offers, on a right click, to take the point as
// the position (message 0x8085 to the parent) or to zoom there.
#pragma once

#include "platform/ui/afx/afxwnd.h"

// The viewer object a map kit makes, its operations in this order.
struct IPLMapViewer {
  virtual int OpenMap(const wchar_t* directory) = 0;  // nonzero on success
  virtual void Release() = 0;
  virtual void SetSize(int width, int height) = 0;
  virtual void CenterOn(double x, double y) = 0;
  virtual void Pan(int dx, int dy) = 0;
  virtual void ZoomIn() = 0;
  virtual void ZoomOut() = 0;
  virtual int ZoomStepCount() = 0;
  virtual int ZoomStep() = 0;  // 0 is the widest
  virtual void Unused() = 0;
  virtual void ClientToMap(int x, int y, double* mapX, double* mapY) = 0;
  virtual void MapToClient(double mapX, double mapY, double* x, double* y) = 0;
  virtual void Draw(HDC dc, const RECT* rect) = 0;
  virtual void LatLonToMap(double latitude, double longitude, double* mapX, double* mapY) = 0;
  virtual void MapToLatLon(double mapX, double mapY, double* latitude, double* longitude) = 0;

 protected:
  ~IPLMapViewer() = default;
};

class CPLMapViewerWnd : public CWnd {
 public:
  static constexpr const wchar_t* kClassName = L"KLU_WND_PLMAPVIEWERWND";
  static constexpr UINT kPositionMessage = 0x8085;
  // The context menu's items.
  enum : UINT { kSetPosition = 1, kZoomInHere = 2, kZoomOutHere = 3 };
  using CreateFunction = IPLMapViewer* (*)();

  CPLMapViewerWnd() = default;
  ~CPLMapViewerWnd() override;

  // The viewer object from the library's create function, then the child window.
  BOOL CreateViewer(HMODULE library, const RECT& rect, CWnd* parent, UINT id);
  BOOL OpenMap(const wchar_t* directory);
  void CloseMap();
  void CenterOnPosition(double latitude, double longitude);
  void SetMarker(double latitude, double longitude);

  BOOL IsMapOpen() const { return m_bMapOpen; }
  BOOL HasViewer() const { return m_pViewer != nullptr; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ReleaseViewer();
  void Paint();
  void DrawMarker(HDC dc, POINT at);
  void OnContextMenu(POINT client);
  void EndDrag();

  CreateFunction m_create = nullptr;
  BOOL m_bMapOpen = FALSE;
  IPLMapViewer* m_pViewer = nullptr;
  BOOL m_bDragging = FALSE;
  POINT m_lastPoint{};
  double m_markerX = 0, m_markerY = 0;
  BOOL m_bMarkerShown = FALSE;
};
