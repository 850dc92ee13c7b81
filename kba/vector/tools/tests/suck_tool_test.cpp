// SPDX-License-Identifier: GPL-3.0-or-later
// The picker started by the tool manager on a real view of the headless host: the screen colour
// under a click, an object's style of the picked kind, and one picker at a time.
#include <gtest/gtest.h>

#include "kba/vector/tools/tests/std_tools_fixture.h"

namespace kelvo::test {
namespace {

class SuckTool : public StdToolsTest {
 protected:
  // The picker of the mode, started as the tool panel's command 130 starts it.
  void StartPicker(int32_t mode) {
    values_.values[131] = mode;
    EXPECT_EQ(Command(Find("manager"), false, 130), S_OK);
  }
  int32_t PickAt(POINT pixel) {
    values_.values[133] = 12345;
    Mouse(kToolLeftDown, pixel);
    Mouse(kToolLeftUp, pixel);
    return values_.values[133];
  }
  // A box on the pixels (100, 80) to (200, 130), drawn.
  void ShowBox() {
    AddRect({100 * kWholePixelUnits, 80 * kWholePixelUnits, 200 * kWholePixelUnits, 130 * kWholePixelUnits});
    ASSERT_EQ(view_->DrawDocument(nullptr), S_OK);
    ASSERT_EQ(view_->Synchronize(), S_OK);
    tcProcessCalls(0);
  }
};

TEST_F(SuckTool, ModeZeroReadsTheScreenPixel) {
  ShowBox();
  StartPicker(0);
  EXPECT_EQ(PickAt({150, 100}), static_cast<int32_t>(RGB(200, 30, 40)));
  EXPECT_EQ(PickAt({300, 250}), static_cast<int32_t>(RGB(255, 255, 255)));
  EXPECT_NE(Find("picker"), nullptr);
}

TEST_F(SuckTool, TheOtherModesTakeTheObjectsStyle) {
  ShowBox();
  StartPicker(static_cast<int32_t>(kStyleKindFill));
  EXPECT_EQ(PickAt({150, 100}), static_cast<int32_t>(fills_[0]));
  // Empty space changes nothing.
  EXPECT_EQ(PickAt({300, 250}), 12345);
  StartPicker(static_cast<int32_t>(kStyleKindPen));
  EXPECT_EQ(PickAt({150, 100}), -1);
}

TEST_F(SuckTool, ANewPickerEndsTheFirst) {
  StartPicker(0);
  StartPicker(1);
  int pickers = 0;
  for (IOrvTool* tool : Tools()) pickers += KindOf(tool) == "picker";
  EXPECT_EQ(pickers, 1);
  Command(Find("manager"), false, 15);
  EXPECT_EQ(Find("picker"), nullptr);
}

}  // namespace
}  // namespace kelvo::test
