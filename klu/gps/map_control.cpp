// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/gps/map_control.h"

#include <array>
#include <type_traits>

namespace {

using Member = CSmartmapsocxctrl::Member;

// Turns typed C++ calls into dispatch calls on a hosted ActiveX control. Each operation's row in
// this table gives its id, parameter types and result type; the public methods name an id, and
// Call finds the row at compile time and passes it to InvokeHelper. The control has to be created
// before an operation can reach it. A row and its method's signature must be changed together,
// since the compiler does not compare them.
constexpr std::array kOperations = {
    Member{1, L"Initialize", VTS_BSTR, VT_I4},
    Member{2, L"SetCoordType", VTS_I4, VT_I4},
    Member{12, L"MapCenterToCoord", VTS_R8 VTS_R8, VT_EMPTY},
    Member{13, L"MapZoomIn", VTS_NONE, VT_EMPTY},
    Member{14, L"MapZoomOut", VTS_NONE, VT_EMPTY},
    Member{17, L"MapSetMap", VTS_I4 VTS_I4, VT_I4},
    Member{20, L"MapZoomToRect", VTS_R8 VTS_R8 VTS_R8 VTS_R8, VT_EMPTY},
    Member{21, L"MapGetMapName", VTS_I4, VT_BSTR},
    Member{22, L"MapGetZoomScale", VTS_I4, VT_BSTR},
    Member{26, L"ExportAvailableMapsText", VTS_I4 VTS_I4, VT_BSTR},
    Member{64, L"MapGetCurrentMapId", VTS_NONE, VT_I4},
    Member{65, L"MapGetCurrentZoomId", VTS_NONE, VT_I4},
    Member{76, L"MapGetVisibleCoordRect", VTS_NONE, VT_BSTR},
    Member{81, L"LineDelete", VTS_I4, VT_I4},
    Member{82, L"LineSetVisibility", VTS_I4 VTS_I4, VT_EMPTY},
    Member{84, L"MapZoomToLine", VTS_I4, VT_EMPTY},
    Member{86, L"LineGetLength", VTS_I4, VT_R8},
    Member{88, L"ObjectAddCategory", VTS_BSTR VTS_BSTR VTS_BSTR, VT_EMPTY},
    Member{89, L"ObjectAddObject", VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_R8 VTS_R8 VTS_BOOL VTS_BOOL, VT_EMPTY},
    Member{93, L"ObjectDeleteObjectsInCategory", VTS_BSTR, VT_EMPTY},
    Member{94, L"ObjectDeleteObject", VTS_BSTR, VT_EMPTY},
    Member{95, L"ObjectAddIcon", VTS_BSTR VTS_BSTR VTS_I4 VTS_I4 VTS_I4, VT_BOOL},
    Member{99, L"ObjectDeleteCategory", VTS_BSTR, VT_EMPTY},
    Member{100, L"LineCreate", VTS_NONE, VT_I4},
    Member{101, L"LineAddPoint", VTS_I4 VTS_R8 VTS_R8 VTS_I4, VT_EMPTY},
    Member{-552, L"AboutBox", VTS_NONE, VT_EMPTY},
};

// Kept apart from the operations because these calls come from the control. OperationOf does not
// search this table, so Call with id 5 would not compile.
constexpr std::array kEvents = {
    Member{3, L"MapRButtonDown", VTS_R8 VTS_R8 VTS_I4 VTS_I4 VTS_I4 VTS_BSTR, VT_EMPTY},
    Member{5, L"MapZoomChange", VTS_I4 VTS_I4, VT_EMPTY},
};

// The operation of the id; an id that is not in the table does not compile.
constexpr const Member& OperationOf(DISPID id) {
  // Call uses the result to initialise a constexpr reference, so the search runs in the compiler:
  // id 12 yields the MapCenterToCoord row, while an unknown id reaches the throw, which no
  // constant expression may do.
  for (const Member& member : kOperations) {
    if (member.id == id) return member;
  }
  throw "not an operation of the map control";
}

}  // namespace

// Lets the framework create the wrapper from its runtime class, for which the class needs its
// default constructor.
IMPLEMENT_DYNCREATE(CSmartmapsocxctrl, CWnd)

const CLSID CSmartmapsocxctrl::kClassId = {0x665ACE25, 0x2FEC, 0x4452,
                                           {0xA8, 0x66, 0x86, 0x6E, 0x58, 0x92, 0x92, 0x95}};

// The span views a table with static lifetime, so callers may keep it.
std::span<const Member> CSmartmapsocxctrl::Operations() { return kOperations; }

std::span<const Member> CSmartmapsocxctrl::Events() { return kEvents; }

// Replaces the ordinary window creation with that of the control. The creation parameter is
// dropped like the class name, and the result is that of CreateControl.
BOOL CSmartmapsocxctrl::Create(LPCWSTR /*lpszClassName*/, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                               CWnd* pParentWnd, UINT nID, LPVOID /*lpParam*/) {
  return CreateControl(kClassId, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

// InvokeHelper takes variable arguments and reads them by the parameter string, so the number and
// types of `args` must match the row exactly. No conversion happens on the way: Args is deduced
// from what the public method passes.
template <typename Result, DISPID id, typename... Args>
Result CSmartmapsocxctrl::Call(Args... args) {
  constexpr const Member& member = OperationOf(id);
  // The VTS_ macros are string literals that join into one string with an entry per parameter;
  // InvokeHelper wants it as bytes.
  const BYTE* params = reinterpret_cast<const BYTE*>(member.params);
  if constexpr (std::is_void_v<Result>) {
    InvokeHelper(member.id, DISPATCH_METHOD, member.result, nullptr, params, args...);
  } else {
    // InvokeHelper writes through an untyped pointer according to member.result, so Result must
    // fit it: LONG for VT_I4, double for VT_R8, CString for VT_BSTR, BOOL for VT_BOOL. The braces
    // give it a defined value beforehand.
    Result result{};
    InvokeHelper(member.id, DISPATCH_METHOD, member.result, &result, params, args...);
    return result;
  }
}

LONG CSmartmapsocxctrl::Initialize(LPCWSTR dataFolder) { return Call<LONG, 1>(dataFolder); }

LONG CSmartmapsocxctrl::SetCoordType(LONG coordType) { return Call<LONG, 2>(coordType); }

// The typed signature matters: MapCenterToCoord(14, 50) converts to 14.0 and 50.0 here, while
// integers given straight to Call would be read as doubles.
void CSmartmapsocxctrl::MapCenterToCoord(double x, double y) { Call<void, 12>(x, y); }

void CSmartmapsocxctrl::MapZoomIn() { Call<void, 13>(); }

void CSmartmapsocxctrl::MapZoomOut() { Call<void, 14>(); }

LONG CSmartmapsocxctrl::MapSetMap(LONG mapId, LONG setDefaults) { return Call<LONG, 17>(mapId, setDefaults); }

void CSmartmapsocxctrl::MapZoomToRect(double x1, double y1, double x2, double y2) { Call<void, 20>(x1, y1, x2, y2); }

CString CSmartmapsocxctrl::MapGetMapName(LONG mapId) { return Call<CString, 21>(mapId); }

CString CSmartmapsocxctrl::MapGetZoomScale(LONG zoomId) { return Call<CString, 22>(zoomId); }

CString CSmartmapsocxctrl::ExportAvailableMapsText(LONG mapType, LONG enabledOnly) {
  return Call<CString, 26>(mapType, enabledOnly);
}

LONG CSmartmapsocxctrl::MapGetCurrentMapId() { return Call<LONG, 64>(); }

LONG CSmartmapsocxctrl::MapGetCurrentZoomId() { return Call<LONG, 65>(); }

CString CSmartmapsocxctrl::MapGetVisibleCoordRect() { return Call<CString, 76>(); }

LONG CSmartmapsocxctrl::LineDelete(LONG lineId) { return Call<LONG, 81>(lineId); }

void CSmartmapsocxctrl::LineSetVisibility(LONG lineId, LONG visible) { Call<void, 82>(lineId, visible); }

void CSmartmapsocxctrl::MapZoomToLine(LONG lineId) { Call<void, 84>(lineId); }

double CSmartmapsocxctrl::LineGetLength(LONG lineId) { return Call<double, 86>(lineId); }

void CSmartmapsocxctrl::ObjectAddCategory(LPCWSTR categoryCode, LPCWSTR name, LPCWSTR iconCode) {
  Call<void, 88>(categoryCode, name, iconCode);
}

void CSmartmapsocxctrl::ObjectAddObject(LPCWSTR code, LPCWSTR categoryCode, LPCWSTR name, LPCWSTR description,
                                        double x, double y, BOOL visible, BOOL redraw) {
  // Row 89 expects four strings, two doubles and two VTS_BOOL values in this order; swapping two
  // strings would still compile.
  Call<void, 89>(code, categoryCode, name, description, x, y, visible, redraw);
}

void CSmartmapsocxctrl::ObjectDeleteObjectsInCategory(LPCWSTR categoryCode) { Call<void, 93>(categoryCode); }

void CSmartmapsocxctrl::ObjectDeleteObject(LPCWSTR code) { Call<void, 94>(code); }

BOOL CSmartmapsocxctrl::ObjectAddIcon(LPCWSTR iconCode, LPCWSTR iconFile, LONG iconType, LONG centreX, LONG centreY) {
  return Call<BOOL, 95>(iconCode, iconFile, iconType, centreX, centreY);
}

void CSmartmapsocxctrl::ObjectDeleteCategory(LPCWSTR categoryCode) { Call<void, 99>(categoryCode); }

LONG CSmartmapsocxctrl::LineCreate() { return Call<LONG, 100>(); }

// Here `redraw` travels as VTS_I4 and is a LONG, unlike the VTS_BOOL of the same name in
// ObjectAddObject.
void CSmartmapsocxctrl::LineAddPoint(LONG lineId, double x, double y, LONG redraw) {
  Call<void, 101>(lineId, x, y, redraw);
}

// The negative id is the standard DISPID_ABOUTBOX; DISPID is signed, so it works as a template
// argument like the others.
void CSmartmapsocxctrl::AboutBox() { Call<void, -552>(); }

// MapZoomToRect returns nothing, so the absence of an exception is the sign of success. Only
// COleException is caught; other exceptions go on to the caller.
bool RestoreRememberedMapArea(CSmartmapsocxctrl& map, double left, double top, double right, double bottom) {
  try {
    map.MapZoomToRect(left, top, right, bottom);
    return true;
  } catch (COleException* failure) {
    // Framework exceptions are thrown as pointers, and the handler that ends one must release it
    // with Delete.
    failure->Delete();
    return false;
  }
}
