// SPDX-License-Identifier: GPL-3.0-or-later
// The zoom manager and the zoom tool on a real view: each gesture's zoom is compared with the
// view's own zoom request for the code and the point (or rectangle) the gesture stands for,
// made from the same state.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "kba/vector/model/mapper.h"
#include "kba/vector/tools/tool_geometry.h"
#include "kba/vector/tools/tests/std_tools_fixture.h"
#include "platform/ui/keys.h"

namespace kelvo::test {
namespace {

class ZoomTools : public StdToolsTest {
 protected:
  tagORVZOOMSTATE State() {
    tagORVZOOMSTATE state{};
    view_->GetZoomState(&state);
    return state;
  }
  POINT Doc(POINT pixel) {
    IOrvMapper* mapper = nullptr;
    view_->GetDefaultMapper(&mapper);
    POINT out{};
    mapper->TransformPoints(&pixel, &out, 1, nullptr, nullptr, kMapToDocument);
    mapper->Release();
    return out;
  }
  // The visible rectangle after `gesture` equals the one after the view's own request with the
  // code and data, from the same state; and the gesture changed the zoom.
  void ExpectZoom(const std::function<void()>& gesture, uint32_t code, void* data, const char* name) {
    tagORVZOOMSTATE before = State();
    gesture();
    const tagORVZOOMSTATE after = State();
    view_->Zoom(16, reinterpret_cast<tagORVZOOMDATA*>(&before));
    ASSERT_EQ(view_->Zoom(code, static_cast<tagORVZOOMDATA*>(data)), S_OK) << name;
    const tagORVZOOMSTATE expected = State();
    EXPECT_TRUE(EqualRect(&after.zoom, &expected.zoom)) << name;
    EXPECT_FALSE(EqualRect(&after.zoom, &before.zoom)) << name;
  }
  void Click(POINT from, POINT to) {
    Mouse(kToolLeftDown, from);
    Mouse(kToolMouseMove, to);
    Mouse(kToolLeftUp, to);
  }
  IOrvTool* StartZoomTool() {
    EXPECT_EQ(Command(Find("zoom manager"), false, 11), S_OK);
    return Find("zoom");
  }
};

TEST_F(ZoomTools, CtrlAndTheWheelZoomAtThePointer) {
  const POINT at{120, 90};
  POINT document_point = Doc(at);
  Hold({VK_LCONTROL}, true);
  ExpectZoom([&] { EXPECT_EQ(Wheel(at, 120), S_OK); }, kZoomInAt, &document_point, "wheel up");
  document_point = Doc(at);
  ExpectZoom([&] { EXPECT_EQ(Wheel(at, -120), S_OK); }, kZoomOutAt, &document_point, "wheel down");
  Hold({VK_LSHIFT}, true);
  const tagORVZOOMSTATE before = State();
  Wheel(at, 120);
  const tagORVZOOMSTATE after = State();
  EXPECT_TRUE(EqualRect(&before.zoom, &after.zoom));
  Hold({VK_LSHIFT, VK_LCONTROL}, false);
}

TEST_F(ZoomTools, CtrlAndTheRightButtonZoomIn) {
  const POINT at{200, 150};
  POINT document_point = Doc(at);
  Hold({VK_LCONTROL}, true);
  ExpectZoom([&] { EXPECT_EQ(Mouse(kToolRightDown, at), S_OK); }, kZoomRightClick, &document_point, "right");
  Mouse(kToolRightUp, at);
  Hold({VK_LCONTROL}, false);
}

// Less than 6 pixels of movement is a click at the press; 6 or more a rectangle.
TEST_F(ZoomTools, TheZoomToolClicksOrZoomsToTheRectangle) {
  ASSERT_NE(StartZoomTool(), nullptr);
  EXPECT_EQ(Order(), (std::vector<std::string>{"auto-scroll", "pan", "manager", "zoom manager", "zoom", "control",
                                               "guide-line"}));
  EXPECT_EQ(ToolState(0) & 0x3, 0x1u);
  POINT start = Doc({100, 100});
  ExpectZoom([&] { Click({100, 100}, {105, 100}); }, kZoomInAt, &start, "5 pixels");
  const POINT a = Doc({100, 100}), b = Doc({106, 100});
  RECT area{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  ExpectZoom([&] { Click({100, 100}, {106, 100}); }, kZoomRectangle, &area, "6 pixels");
  // Shift turns the tool to zooming out at the release.
  Hold({VK_LSHIFT}, true);
  POINT end = Doc({150, 120});
  ExpectZoom([&] { Click({150, 120}, {150, 120}); }, kZoomOutAt, &end, "shift");
  Hold({VK_LSHIFT}, false);
  // Another zoom ends the tool, which gives back the panel's mark.
  Hold({VK_LCONTROL}, true);
  Wheel({100, 100}, 120);
  Hold({VK_LCONTROL}, false);
  EXPECT_EQ(Find("zoom"), nullptr);
  EXPECT_EQ(ToolState(0) & 0x3, 0u);
}

TEST_F(ZoomTools, CtrlAndSpaceMakeAClickZoomIn) {
  Hold({VK_LCONTROL, VK_SPACE}, true);
  POINT at = Doc({160, 110});
  ExpectZoom([&] { Click({160, 110}, {160, 110}); }, kZoomInAt, &at, "ctrl space");
  EXPECT_NE(Find("zoom"), nullptr);
  Hold({VK_SPACE, VK_LCONTROL}, false);
}

TEST_F(ZoomTools, PanelItemsZoomTheView) {
  IOrvTool* manager = Find("zoom manager");
  ExpectZoom([&] { EXPECT_EQ(Command(manager, false, 12), S_OK); }, kZoomOut, nullptr, "tool 12");
  ExpectZoom([&] { EXPECT_EQ(Command(manager, false, 14), S_OK); }, kZoomSheet, nullptr, "tool 14");
  // The previous zoom comes back.
  const tagORVZOOMSTATE before = State();
  view_->Zoom(kZoomOut, nullptr);
  EXPECT_EQ(Command(manager, true, 0), S_OK);
  const tagORVZOOMSTATE after = State();
  EXPECT_TRUE(EqualRect(&before.zoom, &after.zoom));
  EXPECT_EQ(Command(manager, false, 40), S_FALSE);
}

TEST_F(ZoomTools, FitSelectionFollowsTheSelectionsPage) {
  EXPECT_EQ(ViewState(2), kUIStateShown);
  SelectOnly({AddRect({20000, 20000, 40000, 40000})});
  EXPECT_EQ(ViewState(2), kUIStateShown | kUIStateEnabled);
  SelectOnly({});
  EXPECT_EQ(ViewState(2), kUIStateShown);
}

// The zoom tools' and the picker's cursors come from the language module.
TEST_F(ZoomTools, TheToolsCursorsAreInTheLanguageModule) {
  for (uint32_t id : {1438u, 1439u, 1694u}) EXPECT_NE(KvdToolCursor(id), nullptr) << id;
}

}  // namespace
}  // namespace kelvo::test
