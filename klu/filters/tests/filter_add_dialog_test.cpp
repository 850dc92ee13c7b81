// SPDX-License-Identifier: GPL-3.0-or-later
// The add-filter dialog on the headless host: what it offers with a chain (no second output
// element of a kind the chain has) and without one (the editor's filters only), the
// separators between groups that cannot be chosen, and the filter chosen last selected again.
#include "klu/filters/filter_add_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "klu/filters/filter_registry.h"
#include "klu/filters/tests/filter_dialog_support.h"
#include "platform/ui/tests/dialog_items.h"

namespace {

namespace null_host = kp::ui::null_host;
using AddFilterDialogTest = filters_test::FilterDialogFixture;

// The list keeps each element's command in the item's icon field, so these values are compared
// with icon throughout this test.
constexpr int kFormat = 10020, kFormatWeb = 10384, kPath = 10058, kNegative = 10414, kBlur = 10374;

// Copied out of the dialog, which is gone once Open returns. The initial values are ones the tests
// reject, so a callback that never ran shows up as a failure.
struct Offered {
  std::vector<int> commands;  // 0 for a separator
  int current = 0;            // the command of the item current at opening
  BOOL okEnabledOnSeparator = TRUE;
  int chosen = 0;
};

// Opens the dialog, reads the list, then acts: `pick` (a command, or 0 for the first
// separator) is made current and double-clicked.
Offered Open(CWnd* owner, CFilterQueue* queue, int pick) {
  CFilterAddDialog dialog(owner, queue);
  Offered offered;
  // Queued before DoModal, which blocks until the dialog ends; the callback then runs inside the
  // modal loop, while the locals it captures by reference are still alive.
  null_host::WhenIdle([&] {
    CFilterListCtrl& list = dialog.List();
    for (int i = 0; i < list.GetItemCount(); ++i) offered.commands.push_back(list.GetItem(i)->icon);
    // Has to be read before the first SetCurrent below, which replaces the selection the dialog
    // opened with.
    offered.current = list.GetItem(list.GetCurSel())->icon;
    const auto at = std::find(offered.commands.begin(), offered.commands.end(), 0) - offered.commands.begin();
    list.SetCurrent(static_cast<int>(at), TRUE, TRUE, TRUE);
    // Sampled while the separator is current; selecting the wanted filter afterwards may change
    // the button again.
    offered.okEnabledOnSeparator = ::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, IDOK));
    ::SendMessageW(dialog.m_hWnd, WM_EXTLIST_NOTIFY, MAKEWPARAM(CFilterAddDialog::kListId, kExtListDoubleClick),
                   static_cast<LPARAM>(at));
    // The double click on the separator must have left the dialog open, or this second choice
    // could not decide the result.
    const auto wanted = std::find(offered.commands.begin(), offered.commands.end(), pick) - offered.commands.begin();
    list.SetCurrent(static_cast<int>(wanted), TRUE, TRUE, TRUE);
    ::SendMessageW(dialog.m_hWnd, WM_EXTLIST_NOTIFY, MAKEWPARAM(CFilterAddDialog::kListId, kExtListDoubleClick),
                   static_cast<LPARAM>(wanted));
  });
  EXPECT_EQ(dialog.DoModal(), IDOK) << "a double click on a filter chooses it, one on a separator nothing";
  offered.chosen = dialog.GetChosenCommand();
  return offered;
}

bool Has(const Offered& o, int command) {
  return std::find(o.commands.begin(), o.commands.end(), command) != o.commands.end();
}

// The first chain holds FormatWeb, which takes both Format and FormatWeb off the list, while its
// Negative is still offered: only output elements are limited to one of a kind.
TEST_F(AddFilterDialogTest, OffersWhatTheChainLacksAndSeparatesTheGroups) {
  CFilterQueue withWeb, withPath;
  ASSERT_TRUE(LoadChainText(withWeb, L"Negative | FormatWeb"));
  ASSERT_TRUE(LoadChainText(withPath, L"Path"));
  // Both command lists are samples to look for, not the full contents of the dialog.
  const struct {
    const char* what;
    CFilterQueue* queue;
    std::vector<int> offered, left;
  } cases[] = {
      {"a chain with a web format", &withWeb, {kPath, kNegative, kBlur}, {kFormat, kFormatWeb}},
      {"a chain with a rename", &withPath, {kFormat, kFormatWeb, kNegative}, {kPath}},
      {"the editor", nullptr, {kNegative, kBlur}, {kFormat, kFormatWeb, kPath}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Negative is offered in all three cases, so the same pick can close each dialog.
    const Offered o = Open(Owner(), c.queue, kNegative);
    for (const int command : c.offered) EXPECT_TRUE(Has(o, command)) << command;
    for (const int command : c.left) EXPECT_FALSE(Has(o, command)) << command;
    // No separator at either end and, below, no two in a row: together they mean that each one
    // stands between two filters.
    EXPECT_NE(o.commands.front(), 0);
    EXPECT_NE(o.commands.back(), 0);
    EXPECT_EQ(std::adjacent_find(o.commands.begin(), o.commands.end(), [](int a, int b) { return !a && !b; }),
              o.commands.end())
        << "no group is empty";
    EXPECT_TRUE(Has(o, 0)) << "groups are separated";
    EXPECT_FALSE(o.okEnabledOnSeparator);
    EXPECT_EQ(o.chosen, kNegative);
    // Without a queue, the commands listed are looked up in the registry, whose rows must carry
    // the flag for use without one.
    if (c.queue == nullptr) {
      for (const int command : o.commands) {
        if (command == 0) continue;
        for (int row = 0; row < kFilterRegistryRows; ++row) {
          const sFilterRegistryEntry* entry = GetFilterRegistryEntry(row);
          if (static_cast<int>(entry->commandId) == command) EXPECT_EQ(entry->offeredWithoutQueue, 1u) << command;
        }
      }
    }
  }
}

// Each Open reads the current item before making its own pick, so it sees the pick of the call
// before: blur, then Negative. The memory is shared by the chain's list and the editor's, and both
// offer these two filters.
TEST_F(AddFilterDialogTest, TheFilterChosenLastIsSelectedAgainByEitherCaller) {
  CFilterQueue chain;
  EXPECT_EQ(Open(Owner(), &chain, kBlur).chosen, kBlur);
  EXPECT_EQ(Open(Owner(), nullptr, kNegative).current, kBlur) << "the editor's list has the blur too";
  EXPECT_EQ(Open(Owner(), &chain, kBlur).current, kNegative);
}

}  // namespace

namespace {

TEST_F(AddFilterDialogTest, OverImagesInMemoryTheChainListExplainsItsOutputElements) {
  CFilterListCtrl list;
  ASSERT_TRUE(list.Create(RECT{0, 0, 210, 200}, Owner(), 1, TRUE));
  // All rows get the same text, so a tip can only differ by the command in icon.
  for (const int command : {kFormat, kFormatWeb, kPath, kNegative}) {
    ExtListItem* item = NewExtListItem(L"element");
    item->icon = command;
    list.AddItem(item, FALSE, FALSE);
  }
  const struct {
    BOOL inMemory;
    std::vector<std::wstring> tips;
  } cases[] = {
      {TRUE, {Text(30912), Text(30912), Text(30914), L""}},
      {FALSE, {L"", L"", L"", L""}},
  };
  for (const auto& c : cases) {
    // Switched on a list that is already filled: the tips must follow the flag without the items
    // being added again.
    list.markOutputs = c.inMemory;
    for (int i = 0; i < 4; ++i) {
      // A null tip and an empty one count as the same here.
      const wchar_t* tip = list.GetToolTipText(i);
      EXPECT_EQ(tip != nullptr ? std::wstring(tip) : std::wstring(), c.tips[i]) << c.inMemory << " row " << i;
    }
  }
  // Text gives an empty string for a missing resource; without this check, missing texts could
  // match missing tips above.
  EXPECT_FALSE(Text(30912).empty());
  list.DestroyWindow();
}

}  // namespace
