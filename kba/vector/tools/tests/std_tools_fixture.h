// SPDX-License-Identifier: GPL-3.0-or-later
// A real page document with a view on a window of the headless host, whose tool host the
// standard tools plug-in has equipped, with the tool panel and the view panel registered as the
// editor's windows register them and a store for the values of the panels' items.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kba/object_packers.h"
#include "kba/orv_selection.h"
#include "kba/tool_events.h"
#include "kba/vector/document/tool_host.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/objects/text_object.h"
#include "kba/vector/render/tests/view_fixture.h"
#include "kba/vector/styles/tool_plugins.h"
#include "kba/vector/tools/auto_scroll_tool.h"
#include "kba/vector/tools/control_tool.h"
#include "kba/vector/tools/curve_create_tool.h"
#include "kba/vector/tools/freehand_create_tool.h"
#include "kba/vector/tools/guide_line_tool.h"
#include "kba/vector/tools/pan_tool.h"
#include "kba/vector/tools/std_shape_create_tool.h"
#include "kba/vector/tools/std_tools_plugin.h"
#include "kba/vector/tools/suck_tool.h"
#include "kba/vector/tools/table_create_tool.h"
#include "kba/vector/tools/tool_manager.h"
#include "kba/vector/tools/zoom_manager.h"
#include "kba/vector/util/double_list.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_host.h"

namespace kelvo::test {

// A control object of panel items that its test owns: counting deletes nothing, and state
// changes are taken without a look.
class TestControl : public IOrvUICtrlObject {
 public:
  // Offers no interface at all, and clears the result so that a caller is not left with a stale
  // pointer.
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed numbers instead of a count, so the object can be a plain member such as values_. It has
  // to outlive the panels that point to it.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT StateChanged(uint32_t, uint32_t, uint32_t) override { return S_OK; }
};

// The editor's values of the panels' items: 32 bits an item, handed over as the value itself
// and read by address.
class PanelValues final : public TestControl {
 public:
  // Keeps the low 32 bits under the item's number. The group is ignored, so an item number means
  // the same slot whichever panel it comes from.
  HRESULT Invoke(uint32_t, uint32_t item, intptr_t value) override {
    values[item] = static_cast<int32_t>(value);
    return S_OK;
  }
  // The last argument is an address with room for 32 bits. An item nobody has set is created by
  // the lookup and reads as 0.
  HRESULT Query(uint32_t, uint32_t item, intptr_t at) override {
    std::memcpy(reinterpret_cast<void*>(at), &values[item], sizeof(int32_t));
    return S_OK;
  }
  // Reads the stored bits as a float without converting the number: a slot holding 0x3F800000
  // gives 1.0. Use it only for items stored as floats.
  float Float(uint32_t item) {
    float value = 0;
    std::memcpy(&value, &values[item], sizeof value);
    return value;
  }
  void SetFloat(uint32_t item, float value) { std::memcpy(&values[item], &value, sizeof value); }
  std::map<uint32_t, int32_t> values;
};

// SetUp takes references that TearDown gives back, and builds in a fixed order: document, view,
// panels, plug-in, tools. Tests then reach the tools through the host, with Mouse and Wheel, or
// one at a time, with Find and Command.
class StdToolsTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_EQ(document_->QueryInterface(IID_IOrvToolHost, reinterpret_cast<void**>(&tools_)), S_OK);
    ASSERT_EQ(document_->GetSelection(&selection_), S_OK);
    view_ = Show();
    ASSERT_NE(view_, nullptr);
    WholePixels(view_, {0, 0});
    ASSERT_EQ(document_->GetUIManager(&tool_panel_), S_OK);
    tool_index_ = Register(tool_panel_, GUID_UIDocument);
    ASSERT_EQ(view_->GetViewUIManager(&view_panel_, 1), S_OK);
    view_index_ = Register(view_panel_, GUID_UIView);
    // Only these items get their values from values_. The index comes from the registration above,
    // so this cannot be done earlier.
    for (uint32_t item : {0u, 2u, 4u, 5u, 18u, 26u, 27u, 59u, 64u, 94u, 131u, 133u, 134u}) {
      tool_panel_->SetControl(tool_index_, item, &values_);
    }
    // The engine's list of plug-ins, which the standard-shape functions ask.
    ASSERT_EQ(KvdLoadToolPlugin(CLSID_StdToolsPlugIn), S_OK);
    plugin_ = static_cast<IOrvPlugIn*>(static_cast<IUnknown*>(KvdConstructStdToolsPlugIn(0)));
    // This is the reference that TearDown gives back before the plug-ins are unloaded.
    plugin_->AddRef();
    intptr_t chain = 0;
    ASSERT_EQ(plugin_->AttachToolHost(tools_, &chain), S_OK);
    // The plug-in returns its chain of tools as an integer, and the host keeps it as provider
    // data. That has to happen before Start, and it is also where Tools finds the list.
    static_cast<CToolHost*>(tools_)->SetProviderData(reinterpret_cast<void*>(chain));
    ASSERT_EQ(tools_->Start(), S_FALSE);
    // Makes the view the host's active one; TearDown has to send the matching inactive event.
    tagORVEVENT_VIEW active{sizeof active, 1, view_};
    tools_->OnEvent(nullptr, kToolViewActive, &active);
    HWND window = nullptr;
    view_->GetHWND(&window);
    SetForegroundWindow(window);
    SetFocus(window);
    // Key tracking is tied to one host for the whole process, so TearDown resets it to null.
    ASSERT_EQ(KvdSetKeyTrackingHost(tools_), S_OK);
  }
  void TearDown() override {
    // First of all, so that no key event reaches the host while it is being taken apart.
    KvdSetKeyTrackingHost(nullptr);
    // The host holds its active view, which holds the document, until the view goes inactive.
    if (tools_ && view_) {
      tagORVEVENT_VIEW inactive{sizeof inactive, 1, view_};
      tools_->OnEvent(nullptr, kToolViewInactive, &inactive);
    }
    // Pending updates and queued calls are worked off while the plug-in, the panels and the host
    // still exist.
    if (view_) view_->Synchronize();
    tcProcessCalls(0);
    // The plug-in object goes before the unloading, and the engine's list is emptied last, so the
    // next test can load the plug-in afresh.
    if (plugin_) plugin_->Release();
    KvdUnloadToolPlugins();
    KvdForgetToolPlugins();
    if (tool_panel_) tool_panel_->Release();
    if (view_panel_) view_panel_->Release();
    if (selection_) selection_->Release();
    if (tools_) tools_->Release();
    ViewTest::TearDown();
  }

  static uint32_t Register(IOrvUIManager* manager, const GUID& group) {
    uint32_t made = 0;
    // EXPECT and not ASSERT, because gtest's ASSERT needs a function that returns void. If the
    // registration fails, the index stays 0.
    EXPECT_EQ(manager->RegisterGroup(&group, 200, nullptr, 1, &made), S_OK);
    return made;
  }

  // The host's tools in delivery order, by kind.
  static std::string KindOf(IOrvTool* tool) {
    // A failed dynamic_cast gives null, so a null tool, like a kind not listed here, ends up as
    // "other". Find and the expected orders in tests depend on these exact strings.
    if (dynamic_cast<CAutoScrollTool*>(tool)) return "auto-scroll";
    if (dynamic_cast<CPanTool*>(tool)) return "pan";
    if (dynamic_cast<CToolManager*>(tool)) return "manager";
    if (dynamic_cast<CZoomManager*>(tool)) return "zoom manager";
    if (dynamic_cast<CZoomTool*>(tool)) return "zoom";
    if (dynamic_cast<CControlTool*>(tool)) return "control";
    if (dynamic_cast<CGLTool*>(tool)) return "guide-line";
    if (dynamic_cast<CCurveCreateTool*>(tool)) return "curve";
    if (dynamic_cast<CFreeHandCreateTool*>(tool)) return "freehand";
    if (dynamic_cast<CStdShapeCreateTool*>(tool)) return "shape";
    if (dynamic_cast<CTableCreateTool*>(tool)) return "table";
    if (dynamic_cast<CSuckTool*>(tool)) return "picker";
    return "other";
  }
  std::vector<IOrvTool*> Tools() { return Tools(tools_); }
  // The provider data may point at any item of the list, so this walks back to the head and then
  // forward, skipping items without data. The pointers are borrowed and hold only as long as the
  // tools stay in the host.
  static std::vector<IOrvTool*> Tools(IOrvToolHost* host) {
    void* panel = nullptr;
    host->GetProviderData(&panel);
    auto* item = static_cast<dsDListItem*>(panel);
    while (item && item->previous) item = item->previous;
    std::vector<IOrvTool*> found;
    for (; item; item = item->next) {
      if (item->data) found.push_back(static_cast<IOrvTool*>(item->data));
    }
    return found;
  }
  std::vector<std::string> Order() { return Order(tools_); }
  static std::vector<std::string> Order(IOrvToolHost* host) {
    std::vector<std::string> kinds;
    for (IOrvTool* tool : Tools(host)) kinds.push_back(KindOf(tool));
    return kinds;
  }
  // The first tool of that kind in delivery order, or null if the host has none; no reference is
  // added.
  IOrvTool* Find(const std::string& kind) {
    for (IOrvTool* tool : Tools()) {
      if (KindOf(tool) == kind) return tool;
    }
    return nullptr;
  }

  // A command of a panel straight to one tool: its own answer.
  HRESULT Command(IOrvTool* tool, bool view_panel, uint32_t item) {
    tagORVTOOLPROPERTY command{sizeof command, 2, nullptr, view_panel ? view_ : nullptr,
                               view_panel ? view_panel_ : tool_panel_,
                               static_cast<int32_t>(view_panel ? view_index_ : tool_index_),
                               static_cast<int32_t>(item)};
    return tool->OnEvent(nullptr, kToolPropertyChanged, &command);
  }
  uint32_t ToolState(uint32_t item) { return State(tool_panel_, tool_index_, item); }
  uint32_t ViewState(uint32_t item) { return State(view_panel_, view_index_, item); }
  static uint32_t State(IOrvUIManager* manager, uint32_t index, uint32_t item) {
    // Starts at 0 so that a state the manager does not fill in reads as not enabled.
    uint32_t state = 0;
    manager->GetState(index, item, &state);
    return state;
  }
  static bool Enabled(uint32_t state) { return (state & kUIStateEnabled) != 0; }

  // Objects on page 1, selected afterwards.
  tagOBJECTDATA AddRect(const RECT& r) { return Place(Box(document_, r, fills_[0])); }
  // Makes a frame 20000 wide and 5000 high with its top left corner at the given point.
  tagOBJECTDATA AddText(POINT at, uint32_t flags = 0) {
    void* made = nullptr;
    EXPECT_EQ(KgiCreateInstance(CLSID_TextObj, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made), S_OK);
    auto* object = static_cast<IOrvObject*>(made);
    object->SetDocument(document_);
    const POINT p0{at.x, at.y}, p1{at.x + 20000, at.y}, p2{at.x + 20000, at.y + 5000}, p3{at.x, at.y + 5000};
    // Called without a buffer, the packer only returns the size needed; the second call must pass
    // the same arguments, or the size no longer fits.
    const uint32_t size = objPackTextFrame(nullptr, 0, kNoStyle, kNoStyle, kNoStyle, &p0, &p1, &p2, &p3, flags);
    // 64-bit words give the record the alignment its header needs. The extra word rounds up: 100
    // bytes need 13 words, or 104 bytes.
    std::vector<uint64_t> words(size / 8 + 1);
    objPackTextFrame(words.data(), size, kNoStyle, kNoStyle, kNoStyle, &p0, &p1, &p2, &p3, flags);
    reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data())->type = 58;
    EXPECT_EQ(object->ApplyRecord(reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(words.data())), S_OK);
    return Place(object);
  }
  // Takes over the caller's reference and releases it after the insertion, so the object must
  // afterwards be addressed by the returned data. A null object fails the test and gives zeroed
  // data.
  tagOBJECTDATA Place(IOrvObject* object) {
    tagOBJECTDATA placed{};
    EXPECT_NE(object, nullptr);
    if (!object) return placed;
    EXPECT_EQ(document_->InsertObject(object, 1, 0, &placed), S_OK);
    object->Release();
    return placed;
  }
  void SelectOnly(const std::vector<tagOBJECTDATA>& objects) {
    selection_->DeselectAll();
    for (const tagOBJECTDATA& object : objects) selection_->Select(&object);
    // Sent once, after the last Select, so the tools look at the complete selection and not at
    // each step towards it. An empty list just deselects everything.
    KvdToolSendEvent(tools_, nullptr, 431, nullptr);
  }

  // The modifier keys go through the engine's hooks as a window's message loop removes them.
  static void Hold(const std::vector<uint32_t>& keys, bool down) {
    for (uint32_t key : keys) kp::ui::InjectKey(key, down);
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  HRESULT Mouse(uint32_t code, POINT pixel) {
    tagTOOLEVENT_MOUSE record{sizeof record, 1, view_, pixel.x, pixel.y};
    return KvdToolSendEvent(tools_, nullptr, code, &record);
  }
  HRESULT Wheel(POINT pixel, int32_t delta) {
    // The delta counts 120 for each notch, negative when the wheel turns backwards.
    tagTOOLEVENT_WHEEL record{sizeof record, 1, view_, pixel.x, pixel.y, delta};
    return KvdToolSendEvent(tools_, nullptr, kToolMouseWheel, &record);
  }

  IOrvToolHost* tools_ = nullptr;
  IOrvSelection* selection_ = nullptr;
  CPaint::XOrvView* view_ = nullptr;
  IOrvUIManager* tool_panel_ = nullptr;
  IOrvUIManager* view_panel_ = nullptr;
  uint32_t tool_index_ = 0, view_index_ = 0;
  PanelValues values_;
  IOrvPlugIn* plugin_ = nullptr;
};

}  // namespace kelvo::test
