// SPDX-License-Identifier: GPL-3.0-or-later
// The map control of the GPS dialogs: a thin dispatch wrapper that creates the hosted map
// control by its class identifier and calls it, every operation one dispatch call with a
// fixed member id, result type and parameter list. The wrapper keeps no state of its own.
//
// No map control is installed with the suite and the window layer hosts no controls, so
// creation fails and every call raises COleException; the GPS dialogs then go without the
// control's maps. No control file is loaded or registered to try again.
#pragma once

#include <span>

#include "platform/ui/afx/afxdisp.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxwnd.h"

class CSmartmapsocxctrl : public CWnd {
  DECLARE_DYNCREATE(CSmartmapsocxctrl)

 public:
  // The control's class identifier ({665ACE25-2FEC-4452-A866-866E58929295}), its default and
  // event dispatch interfaces and the window name the dialogs create it with.
  static const CLSID kClassId;
  static constexpr const wchar_t* kDispatchInterface = L"_DSmartMapsOCX2";
  static constexpr const wchar_t* kEventInterface = L"_DSmartMapsOCXEvents2";
  static constexpr const wchar_t* kWindowName = L"SmartMapsOCX";

  // One member of the control's dispatch interfaces: its id, its name in the control's type
  // library, its parameter type string and its result type (VT_EMPTY: none).
  struct Member {
    DISPID id;
    const wchar_t* name;
    const char* params;
    VARTYPE result;
  };
  // The operations the application calls, all DISPATCH_METHOD.
  static std::span<const Member> Operations();
  // The events the GPS dialogs handle.
  static std::span<const Member> Events();

  CSmartmapsocxctrl() = default;
  ~CSmartmapsocxctrl() override = default;

  // The control of kClassId as a child window (the class name is not used).
  BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, LPVOID lpParam = nullptr) override;

  LONG Initialize(LPCWSTR dataFolder);
  LONG SetCoordType(LONG coordType);
  void MapCenterToCoord(double x, double y);
  void MapZoomIn();
  void MapZoomOut();
  LONG MapSetMap(LONG mapId, LONG setDefaults);
  void MapZoomToRect(double x1, double y1, double x2, double y2);
  CString MapGetMapName(LONG mapId);
  CString MapGetZoomScale(LONG zoomId);
  CString ExportAvailableMapsText(LONG mapType, LONG enabledOnly);
  LONG MapGetCurrentMapId();
  LONG MapGetCurrentZoomId();
  CString MapGetVisibleCoordRect();
  LONG LineDelete(LONG lineId);
  void LineSetVisibility(LONG lineId, LONG visible);
  void MapZoomToLine(LONG lineId);
  double LineGetLength(LONG lineId);
  void ObjectAddCategory(LPCWSTR categoryCode, LPCWSTR name, LPCWSTR iconCode);
  void ObjectAddObject(LPCWSTR code, LPCWSTR categoryCode, LPCWSTR name, LPCWSTR description, double x, double y,
                       BOOL visible, BOOL redraw);
  void ObjectDeleteObjectsInCategory(LPCWSTR categoryCode);
  void ObjectDeleteObject(LPCWSTR code);
  BOOL ObjectAddIcon(LPCWSTR iconCode, LPCWSTR iconFile, LONG iconType, LONG centreX, LONG centreY);
  void ObjectDeleteCategory(LPCWSTR categoryCode);
  LONG LineCreate();
  void LineAddPoint(LONG lineId, double x, double y, LONG redraw);
  void AboutBox();

 private:
  // The dispatch call of operation `id` and its result.
  template <typename Result, DISPID id, typename... Args>
  Result Call(Args... args);
};

// Shows the remembered visible area again (left, top, right, bottom); a control that fails the
// call is passed over, as the area is only a convenience. True when the control took it.
bool RestoreRememberedMapArea(CSmartmapsocxctrl& map, double left, double top, double right, double bottom);
