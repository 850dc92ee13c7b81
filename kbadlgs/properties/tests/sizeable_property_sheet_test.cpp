// SPDX-License-Identifier: GPL-3.0-or-later
// The sizeable sheet and its pages on a real modeless sheet: the page that becomes active fills
// the page area, and resizing the sheet resizes the active page only, where it is.
#include "kbadlgs/properties/sizeable_property_sheet.h"

#include <gtest/gtest.h>

#include <vector>

#include "kbadlgs/properties/tests/page_fixtures.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Puts two pages made from one template on a modeless sheet and follows a change of size from the
// sheet to its pages. Resizing the sheet reaches the active page alone; the other one takes the
// page area's size when it becomes active. The test therefore measures both pages before and after
// the resize, then switches pages.
std::vector<std::byte> PageTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_CHILD | DS_SETFONT;
  spec.cx = 120;
  spec.cy = 50;
  spec.title = L"Page";
  return kp::ui::DialogTemplateBytes(spec);
}

using Page = IndirectPage<CKbaDlgsSizeablePropertyPage>;

TEST(SizeableSheet, ResizingTheSheetResizesTheActivePageOnlyAndTheNextActivePageFillsTheArea) {
  kp::ui::null_host::Scope host;
  // Both pages point into these bytes, so they are declared first and outlive the pages.
  const std::vector<std::byte> bytes = PageTemplate();
  CKbaDlgsSizeablePropertySheet sheet;
  Page first(bytes), second(bytes);
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  ASSERT_TRUE(sheet.Create());
  // Activating the second page and then the first gives both a window, so the inactive one has a
  // rectangle to compare.
  ASSERT_TRUE(sheet.SetActivePage(1));
  ASSERT_TRUE(sheet.SetActivePage(0));
  const RECT secondBefore = InParent(second.m_hWnd);
  const RECT firstBefore = InParent(first.m_hWnd);
  RECT outer{};
  sheet.GetWindowRect(&outer);
  ::SetWindowPos(sheet.m_hWnd, nullptr, 0, 0, outer.right - outer.left + 100, outer.bottom - outer.top + 60,
                 SWP_NOMOVE | SWP_NOZORDER);

  const RECT area = SheetPageArea(sheet.m_hWnd);
  const RECT firstAfter = InParent(first.m_hWnd);
  EXPECT_EQ(firstAfter.left, firstBefore.left) << "the active page is not moved";
  EXPECT_EQ(firstAfter.top, firstBefore.top);
  EXPECT_EQ(firstAfter.right - firstAfter.left, area.right - area.left);
  EXPECT_EQ(firstAfter.bottom - firstAfter.top, area.bottom - area.top);
  // At least 100 wider, not exactly: the page is fitted to the area rather than grown by the
  // sheet's difference.
  EXPECT_GE(firstAfter.right - firstAfter.left, firstBefore.right - firstBefore.left + 100);
  const RECT secondNow = InParent(second.m_hWnd);
  EXPECT_EQ(secondNow.right - secondNow.left, secondBefore.right - secondBefore.left) << "an inactive page keeps its size";

  ASSERT_TRUE(sheet.SetActivePage(1));
  const RECT activated = InParent(second.m_hWnd);
  // On activation the position must match as well, not just the size.
  EXPECT_TRUE(activated.left == area.left && activated.top == area.top && activated.right == area.right &&
              activated.bottom == area.bottom);
  EXPECT_TRUE(sheet.IsKindOf(RUNTIME_CLASS(CModelessPropertySheet)));
  EXPECT_TRUE(RUNTIME_CLASS(CKbaDlgsSizeablePropertyPage)->IsDerivedFrom(RUNTIME_CLASS(CPropertyPage)));
  // Destroys the windows while the pages and the window host still exist.
  sheet.DestroyWindow();
}

}  // namespace
