// SPDX-License-Identifier: GPL-3.0-or-later
// The map control wrapper where no map control is installed: it keeps the control's whole
// dispatch table, its creation fails without a window, every operation raises what the
// callers guard, a guarded caller goes on, and nothing loads or registers a control file on
// the way (this program records every module load and export lookup).
#include "klu/gps/map_control.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/ui/host_null.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

// Guards g_loads, since the wrapped loader functions below may be called from any thread.
std::mutex g_lock;
std::vector<std::string> g_loads;

void Record(std::string what) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_loads.push_back(std::move(what));
}

// Returns the record and empties it under one lock, so no entry is lost or seen twice. Tests call
// it first to drop what earlier code loaded.
std::vector<std::string> TakeLoads() {
  std::lock_guard<std::mutex> guard(g_lock);
  return std::exchange(g_loads, {});
}

// RTLD_NEXT finds the definition that comes after this program in the symbol search order, which
// is the window layer's own. Calling the function by its plain name would only enter the wrapper
// again. Function has to match the real signature, as the cast is not checked.
template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The window layer's loader, recorded in this program and then done as it does it.
extern "C" HMODULE LoadLibraryW(LPCWSTR name) {
  // The call is recorded before it is passed on, so a load that fails is seen too. A null name is
  // recorded as empty text but handed on as null.
  Record("LoadLibraryW " + kp::WideToUtf8(name ? name : L""));
  return Next<HMODULE (*)(LPCWSTR)>("LoadLibraryW")(name);
}
// Wrapped separately because a caller using this form directly would not pass through the
// LoadLibraryW above.
extern "C" HMODULE LoadLibraryExW(LPCWSTR name, HANDLE file, DWORD flags) {
  Record("LoadLibraryExW " + kp::WideToUtf8(name ? name : L""));
  return Next<HMODULE (*)(LPCWSTR, HANDLE, DWORD)>("LoadLibraryExW")(name, file, flags);
}
// Lookups are recorded as well, so asking an already loaded module for a registration export would
// also be noticed.
extern "C" FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  Record(std::string("GetProcAddress ") + (name ? name : ""));
  return Next<FARPROC (*)(HMODULE, LPCSTR)>("GetProcAddress")(module, name);
}

namespace {

using Map = CSmartmapsocxctrl;

// An expected table entry: the dispatch id, the name, one character per parameter giving its
// variant type, and the type of the result.
struct Row {
  DISPID id;
  const wchar_t* name;
  std::string params;
  VARTYPE result;
};

// These variant type codes fit into a char, so a parameter list is a string with one character per
// argument: {R8, R8} is a string of length 2, and {} means no arguments.
constexpr char I4 = VT_I4, R8 = VT_R8, BS = VT_BSTR, BO = VT_BOOL;

// Compares position by position, so the order of the table counts too. The size check is fatal
// because the loop indexes members by the rows' count; the trace names the entry a failure belongs
// to.
void ExpectTable(std::span<const Map::Member> members, const std::vector<Row>& rows) {
  ASSERT_EQ(members.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(kp::WideToUtf8(rows[i].name));
    EXPECT_EQ(members[i].id, rows[i].id);
    EXPECT_STREQ(members[i].name, rows[i].name);
    EXPECT_EQ(std::string(members[i].params), rows[i].params);
    EXPECT_EQ(members[i].result, rows[i].result);
  }
}

TEST(MapControl, KeepsTheControlsDispatchTable) {
  // The ids have gaps and have to match exactly, since a dispatch call selects its method by
  // number and not by name. The parameter types matter as much, because the arguments are passed
  // on by them. -552 is the standard id for an About box.
  ExpectTable(Map::Operations(), {
                                     {1, L"Initialize", {BS}, VT_I4},
                                     {2, L"SetCoordType", {I4}, VT_I4},
                                     {12, L"MapCenterToCoord", {R8, R8}, VT_EMPTY},
                                     {13, L"MapZoomIn", {}, VT_EMPTY},
                                     {14, L"MapZoomOut", {}, VT_EMPTY},
                                     {17, L"MapSetMap", {I4, I4}, VT_I4},
                                     {20, L"MapZoomToRect", {R8, R8, R8, R8}, VT_EMPTY},
                                     {21, L"MapGetMapName", {I4}, VT_BSTR},
                                     {22, L"MapGetZoomScale", {I4}, VT_BSTR},
                                     {26, L"ExportAvailableMapsText", {I4, I4}, VT_BSTR},
                                     {64, L"MapGetCurrentMapId", {}, VT_I4},
                                     {65, L"MapGetCurrentZoomId", {}, VT_I4},
                                     {76, L"MapGetVisibleCoordRect", {}, VT_BSTR},
                                     {81, L"LineDelete", {I4}, VT_I4},
                                     {82, L"LineSetVisibility", {I4, I4}, VT_EMPTY},
                                     {84, L"MapZoomToLine", {I4}, VT_EMPTY},
                                     {86, L"LineGetLength", {I4}, VT_R8},
                                     {88, L"ObjectAddCategory", {BS, BS, BS}, VT_EMPTY},
                                     {89, L"ObjectAddObject", {BS, BS, BS, BS, R8, R8, BO, BO}, VT_EMPTY},
                                     {93, L"ObjectDeleteObjectsInCategory", {BS}, VT_EMPTY},
                                     {94, L"ObjectDeleteObject", {BS}, VT_EMPTY},
                                     {95, L"ObjectAddIcon", {BS, BS, I4, I4, I4}, VT_BOOL},
                                     {99, L"ObjectDeleteCategory", {BS}, VT_EMPTY},
                                     {100, L"LineCreate", {}, VT_I4},
                                     {101, L"LineAddPoint", {I4, R8, R8, I4}, VT_EMPTY},
                                     {-552, L"AboutBox", {}, VT_EMPTY},
                                 });
  // Events have a table of their own, with ids separate from the operations'; they are what the
  // control calls in its container.
  ExpectTable(Map::Events(), {
                                 {3, L"MapRButtonDown", {R8, R8, I4, I4, I4, BS}, VT_EMPTY},
                                 {5, L"MapZoomChange", {I4, I4}, VT_EMPTY},
                             });
  CLSID expected{};
  ASSERT_EQ(CLSIDFromString(L"{665ACE25-2FEC-4452-A866-866E58929295}", &expected), S_OK);
  EXPECT_EQ(Map::kClassId, expected);
  // Made by its run-time class, as an empty window object.
  const std::unique_ptr<CObject> made(RUNTIME_CLASS(CSmartmapsocxctrl)->CreateObject());
  // Fatal, because the next two checks use the object. The unique_ptr deletes it through CObject's
  // virtual destructor.
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CWnd)));
  EXPECT_EQ(static_cast<CWnd*>(made.get())->GetSafeHwnd(), nullptr);
}

// Runs in a fixed order: a real parent window, a cleared record, the failing creation, every
// operation on the control that was not created, a guarded caller, and last the look at the
// record.
TEST(MapControl, CreationFailsEveryOperationRaisesAndNoControlFileIsLoaded) {
  // Declared first so that it is destroyed last, after the map object and the dialog that live on
  // this host.
  kp::ui::null_host::Scope host;
  CWnd dialog;
  // The parent is a valid window, so the failure to create the control cannot be put down to a
  // missing parent.
  ASSERT_TRUE(dialog.CreateEx(0, nullptr, L"GPS", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  // Drops whatever creating the dialog may have loaded; the final check then covers only the map
  // control's own work.
  TakeLoads();
  Map map;
  EXPECT_FALSE(map.Create(nullptr, Map::kWindowName, WS_CHILD | WS_VISIBLE, RECT{10, 10, 390, 290}, &dialog, 21329));
  EXPECT_EQ(map.GetSafeHwnd(), nullptr);
  // A failed creation must not leave a half-made child window in the dialog.
  EXPECT_EQ(GetWindow(dialog.GetSafeHwnd(), GW_CHILD), nullptr);

  // Each call is paired with the id it stands for and wrapped in a function, so that it runs
  // inside the try block of the loop below. The argument values do not matter, since each call is
  // expected to raise.
  const std::vector<std::pair<DISPID, std::function<void()>>> calls = {
      {1, [&] { map.Initialize(L"/maps"); }},
      {2, [&] { map.SetCoordType(2); }},
      {12, [&] { map.MapCenterToCoord(13.4, 52.5); }},
      {13, [&] { map.MapZoomIn(); }},
      {14, [&] { map.MapZoomOut(); }},
      {17, [&] { map.MapSetMap(3, 1); }},
      {20, [&] { map.MapZoomToRect(1, 2, 3, 4); }},
      {21, [&] { map.MapGetMapName(3); }},
      {22, [&] { map.MapGetZoomScale(4); }},
      {26, [&] { map.ExportAvailableMapsText(0, 1); }},
      {64, [&] { map.MapGetCurrentMapId(); }},
      {65, [&] { map.MapGetCurrentZoomId(); }},
      {76, [&] { map.MapGetVisibleCoordRect(); }},
      {81, [&] { map.LineDelete(1); }},
      {82, [&] { map.LineSetVisibility(1, 0); }},
      {84, [&] { map.MapZoomToLine(1); }},
      {86, [&] { map.LineGetLength(1); }},
      {88, [&] { map.ObjectAddCategory(L"cat", L"Photos", L"icon"); }},
      {89, [&] { map.ObjectAddObject(L"pos", L"cat", L"Here", L"", 13.4, 52.5, TRUE, TRUE); }},
      {93, [&] { map.ObjectDeleteObjectsInCategory(L"cat"); }},
      {94, [&] { map.ObjectDeleteObject(L"pos"); }},
      {95, [&] { map.ObjectAddIcon(L"icon", L"/marker.bmp", 0, -1, -1); }},
      {99, [&] { map.ObjectDeleteCategory(L"cat"); }},
      {100, [&] { map.LineCreate(); }},
      {101, [&] { map.LineAddPoint(1, 13.4, 52.5, 0); }},
      {-552, [&] { map.AboutBox(); }},
  };
  std::set<DISPID> called, offered;
  for (const auto& [id, call] : calls) {
    SCOPED_TRACE(id);
    called.insert(id);
    // An operation that simply returns is the failure here: callers depend on the exception to
    // learn that there is no control.
    try {
      call();
      ADD_FAILURE() << "the operation returned";
    } catch (COleException* failure) {
      EXPECT_EQ(failure->m_sc, E_NOINTERFACE);
      // MFC throws its exceptions as pointers, and whoever catches one has to free it with Delete.
      failure->Delete();
    }
  }
  // The ids are collected from the real table, so an operation added there without a call in the
  // list above makes the two sets differ.
  for (const Map::Member& member : Map::Operations()) offered.insert(member.id);
  EXPECT_EQ(called, offered) << "every operation is called once above";

  // The guarded caller passes the failure over and goes on.
  EXPECT_FALSE(RestoreRememberedMapArea(map, 1, 2, 3, 4));
  // Checked last, so it covers the creation, each operation and the guarded caller together.
  EXPECT_TRUE(TakeLoads().empty());
  dialog.DestroyWindow();
}

// Keeps the empty record of the previous test meaningful: if the wrappers were not reached at all,
// that record would be empty as well.
TEST(MapControl, TheRecordingLoaderSeesLoadsAndLookups) {
  // The recorder itself: a load and an export lookup through the window layer are seen.
  TakeLoads();
  const HMODULE module = LoadLibraryW(L"no-such-module-here");
  EXPECT_EQ(module, nullptr);
  // The result is ignored because only the lookup's entry counts. GetModuleHandleW is not wrapped
  // and so adds none.
  GetProcAddress(GetModuleHandleW(nullptr), "DllRegisterServer");
  // The whole list is compared, so an extra entry or a different order fails too.
  EXPECT_EQ(TakeLoads(), (std::vector<std::string>{"LoadLibraryW no-such-module-here",
                                                  "GetProcAddress DllRegisterServer"}));
}

}  // namespace
