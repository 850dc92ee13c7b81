// SPDX-License-Identifier: GPL-3.0-or-later
// Menus as data: building, finding items by position and by command through submenus, item
// information, states, radio checks, default items and destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/menu.h"
#include "platform/win/errors.h"

namespace {

// A menu destroyed at the end of the test unless it was destroyed already.
class OwnedMenu {
 public:
  // The menu becomes this object's to destroy, together with the submenus linked into it by then.
  explicit OwnedMenu(HMENU menu) : menu_(menu) {}
  ~OwnedMenu() {
    // A test may destroy the menu itself, as DestroyFreesSubmenusAndRemoveKeepsThem does; the
    // check then keeps the dead handle from being destroyed a second time.
    if (IsMenu(menu_)) DestroyMenu(menu_);
  }
  // With a copy, two owners would hold one handle, and the first to go would destroy the menu
  // under the other.
  OwnedMenu(const OwnedMenu&) = delete;
  OwnedMenu& operator=(const OwnedMenu&) = delete;
  HMENU get() const { return menu_; }

 private:
  HMENU menu_;
};

// `flags` chooses whether `item` is an id or a position. The returned length leaves out the
// terminator and is 0 for an item that is not found, so a missing item and an empty text both give
// L"". The buffer holds at most 63 characters of text.
std::wstring TextOf(HMENU menu, UINT item, UINT flags) {
  wchar_t buffer[64];
  const int length = GetMenuStringW(menu, item, buffer, 64, flags);
  return std::wstring(buffer, static_cast<size_t>(length));
}

// Lists the ids of this menu's own items in position order, without descending. An item that opens
// a submenu shows up as UINT(-1), because GetMenuItemID gives no id for it.
std::vector<UINT> Ids(HMENU menu) {
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) ids.push_back(GetMenuItemID(menu, i));
  return ids;
}

// File (10 Open, 11 Save, separator, Recent -> (20 One, 21 Two)), 30 Help.
struct SampleMenu {
  // Only the bar has an owner. The other two menus are freed through it, which works because the
  // constructor links them in; a menu left unlinked would need its own DestroyMenu.
  OwnedMenu bar{CreateMenu()};
  HMENU file = CreatePopupMenu();
  HMENU recent = CreatePopupMenu();

  // With MF_POPUP the id argument carries the submenu's handle. The tests rely on the resulting
  // positions: in `file` Open is 0, Save 1, the separator 2 and Recent 3; in the bar File is 0 and
  // Help 1.
  SampleMenu() {
    AppendMenuW(recent, MF_STRING, 20, L"One");
    AppendMenuW(recent, MF_STRING, 21, L"Two");
    AppendMenuW(file, MF_STRING, 10, L"&Open");
    AppendMenuW(file, MF_STRING, 11, L"&Save");
    AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), L"Recent");
    AppendMenuW(bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    AppendMenuW(bar.get(), MF_STRING, 30, L"&Help");
  }
};

TEST(MenuDataTest, AppendsAndInsertsByPositionAndByCommand) {
  const OwnedMenu menu(CreatePopupMenu());
  ASSERT_TRUE(AppendMenuW(menu.get(), MF_STRING, 1, L"one"));
  ASSERT_TRUE(AppendMenuW(menu.get(), MF_STRING, 3, L"three"));
  // By command, the 3 is the id of the item to insert before: the ids 1, 3 become 1, 2, 3.
  ASSERT_TRUE(InsertMenuW(menu.get(), 3, MF_BYCOMMAND | MF_STRING, 2, L"two"));
  ASSERT_TRUE(InsertMenuW(menu.get(), 0, MF_BYPOSITION | MF_STRING, 0, L"zero"));
  // A position past the end appends, so 99 puts the item at position 4.
  ASSERT_TRUE(InsertMenuW(menu.get(), 99, MF_BYPOSITION | MF_STRING, 4, L"four"));
  EXPECT_EQ((std::vector<UINT>{0, 1, 2, 3, 4}), Ids(menu.get()));
  EXPECT_EQ(L"two", TextOf(menu.get(), 2, MF_BYPOSITION));
  EXPECT_EQ(L"three", TextOf(menu.get(), 3, MF_BYCOMMAND));

  // Cleared first, so that an error code left by an earlier call cannot satisfy the check below.
  SetLastError(0);
  // An unknown id does not fall back to appending as a large position does: the call fails and the
  // count stays at 5.
  EXPECT_FALSE(InsertMenuW(menu.get(), 77, MF_BYCOMMAND | MF_STRING, 5, L"x"));
  EXPECT_EQ(ERROR_MENU_ITEM_NOT_FOUND, GetLastError());
  EXPECT_EQ(5, GetMenuItemCount(menu.get()));
}

TEST(MenuDataTest, CommandsAreFoundInNestedSubmenus) {
  SampleMenu sample;
  const HMENU bar = sample.bar.get();
  EXPECT_EQ(2, GetMenuItemCount(bar));
  EXPECT_EQ(sample.file, GetSubMenu(bar, 0));
  EXPECT_EQ(sample.recent, GetSubMenu(sample.file, 3));
  EXPECT_EQ(nullptr, GetSubMenu(bar, 1));
  EXPECT_EQ(static_cast<UINT>(-1), GetMenuItemID(bar, 0));  // opens a submenu
  EXPECT_EQ(30u, GetMenuItemID(bar, 1));
  EXPECT_EQ(static_cast<UINT>(-1), GetMenuItemID(bar, 2));

  // An item that opens a submenu has the submenu's handle as id and answers to it by command.
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_ID;
  // TRUE makes the second argument a position; FALSE would make it an id.
  ASSERT_TRUE(GetMenuItemInfoW(bar, 0, TRUE, &info));
  EXPECT_EQ(static_cast<UINT>(reinterpret_cast<UINT_PTR>(sample.file)), info.wID);
  EXPECT_EQ(L"&File", TextOf(bar, info.wID, MF_BYCOMMAND));

  EXPECT_EQ(L"Two", TextOf(bar, 21, MF_BYCOMMAND));
  EXPECT_EQ(L"&Save", TextOf(bar, 11, MF_BYCOMMAND));
  // Id 99 is in none of the three menus, so the search through the submenus comes back empty.
  EXPECT_EQ(L"", TextOf(bar, 99, MF_BYCOMMAND));

  // Changed where found: the item lies in the submenu two levels down.
  ASSERT_TRUE(ModifyMenuW(bar, 20, MF_BYCOMMAND | MF_STRING, 22, L"Uno"));
  // The item was replaced in place: 20 became 22 at position 0, and 21 kept its position.
  EXPECT_EQ((std::vector<UINT>{22, 21}), Ids(sample.recent));
  // The bar is only where the search starts. The item is removed from `file`, whose four items
  // become three.
  ASSERT_TRUE(DeleteMenu(bar, 11, MF_BYCOMMAND));
  EXPECT_EQ(3, GetMenuItemCount(sample.file));
  EXPECT_EQ(L"Uno", TextOf(sample.file, 22, MF_BYCOMMAND));
}

TEST(MenuDataTest, ReportsStatesAndChangesThem) {
  SampleMenu sample;
  const HMENU bar = sample.bar.get();
  // EnableMenuItem and CheckMenuItem return the state before the call, so each line here also
  // verifies what the previous one set.
  EXPECT_EQ(MF_ENABLED, static_cast<UINT>(EnableMenuItem(bar, 10, MF_BYCOMMAND | MF_GRAYED)));
  EXPECT_EQ(MF_GRAYED, static_cast<UINT>(EnableMenuItem(bar, 10, MF_BYCOMMAND | MF_ENABLED)));
  EXPECT_EQ(MF_UNCHECKED, CheckMenuItem(bar, 1, MF_BYPOSITION | MF_CHECKED));
  EXPECT_EQ(MF_CHECKED, CheckMenuItem(bar, 1, MF_BYPOSITION | MF_UNCHECKED));
  EXPECT_EQ(static_cast<DWORD>(-1), CheckMenuItem(bar, 99, MF_BYCOMMAND | MF_CHECKED));
  EXPECT_EQ(-1, EnableMenuItem(bar, 99, MF_BYCOMMAND | MF_GRAYED));

  CheckMenuItem(bar, 21, MF_BYCOMMAND | MF_CHECKED);
  // Item 21 lies two levels below the bar, so both the change and the query have to search the
  // submenus.
  EXPECT_EQ(MF_CHECKED, GetMenuState(bar, 21, MF_BYCOMMAND));
  EXPECT_EQ(MF_SEPARATOR, GetMenuState(sample.file, 2, MF_BYPOSITION));
  // A submenu's item: its flags with MF_POPUP in the low byte, its item count in the high byte.
  EXPECT_EQ((2u << 8) | MF_POPUP, GetMenuState(sample.file, 3, MF_BYPOSITION));
  EXPECT_EQ(static_cast<UINT>(-1), GetMenuState(bar, 5, MF_BYPOSITION));
}

TEST(MenuDataTest, RadioCheckMarksOneItemOfARange) {
  const OwnedMenu menu(CreatePopupMenu());
  for (UINT id : {40u, 41u, 42u}) AppendMenuW(menu.get(), MF_STRING, id, L"choice");
  AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu.get(), MF_STRING, 43, L"outside");
  // Checked by hand and outside the range 40 to 42, to show that the radio calls leave it alone.
  CheckMenuItem(menu.get(), 43, MF_BYCOMMAND | MF_CHECKED);

  ASSERT_TRUE(CheckMenuRadioItem(menu.get(), 40, 42, 41, MF_BYCOMMAND));
  // By position now: 2 is item 42. The mark moves there from 41, which loses MF_CHECKED but keeps
  // the MFT_RADIOCHECK type it got from the first call. Item 40 was never chosen and so has
  // neither.
  ASSERT_TRUE(CheckMenuRadioItem(menu.get(), 0, 2, 2, MF_BYPOSITION));
  const struct {
    UINT id;
    UINT state;
  } expected[] = {{40, 0}, {41, MFT_RADIOCHECK}, {42, MFT_RADIOCHECK | MF_CHECKED}, {43, MF_CHECKED}};
  for (const auto& item : expected) {
    SCOPED_TRACE(item.id);
    EXPECT_EQ(item.state, GetMenuState(menu.get(), item.id, MF_BYCOMMAND));
  }
  // The range must end at an existing item; there is no id 99.
  EXPECT_FALSE(CheckMenuRadioItem(menu.get(), 40, 99, 41, MF_BYCOMMAND));
}

TEST(MenuDataTest, DefaultItemIsUniqueAndCanReachIntoSubmenus) {
  SampleMenu sample;
  const HMENU bar = sample.bar.get();
  EXPECT_EQ(static_cast<UINT>(-1), GetMenuDefaultItem(sample.file, FALSE, 0));
  ASSERT_TRUE(SetMenuDefaultItem(sample.file, 10, FALSE));
  // Position 1 is Save, id 11. It takes over from Open, since a menu has one default item at most.
  ASSERT_TRUE(SetMenuDefaultItem(sample.file, 1, TRUE));
  EXPECT_EQ(11u, GetMenuDefaultItem(sample.file, FALSE, 0));
  EXPECT_EQ(1u, GetMenuDefaultItem(sample.file, TRUE, 0));
  // MF_STRING is 0: Open has lost its default state without gaining any other.
  EXPECT_EQ(MF_STRING, GetMenuState(sample.file, 10, MF_BYCOMMAND));

  EnableMenuItem(sample.file, 11, MF_BYCOMMAND | MF_GRAYED);
  // A grayed default item is passed over unless GMDI_USEDISABLED asks for it.
  EXPECT_EQ(static_cast<UINT>(-1), GetMenuDefaultItem(sample.file, FALSE, 0));
  EXPECT_EQ(11u, GetMenuDefaultItem(sample.file, FALSE, GMDI_USEDISABLED));

  ASSERT_TRUE(SetMenuDefaultItem(bar, 0, TRUE));
  EXPECT_EQ(0u, GetMenuDefaultItem(bar, TRUE, 0));
  // The search starts at the bar's default item, File, and goes on to that submenu's own default,
  // 11. Item 11 is still grayed, so both flags are needed.
  EXPECT_EQ(11u, GetMenuDefaultItem(bar, FALSE, GMDI_GOINTOPOPUPS | GMDI_USEDISABLED));

  // An item of -1 clears the default.
  ASSERT_TRUE(SetMenuDefaultItem(bar, static_cast<UINT>(-1), TRUE));
  EXPECT_EQ(static_cast<UINT>(-1), GetMenuDefaultItem(bar, TRUE, 0));
  EXPECT_FALSE(SetMenuDefaultItem(bar, 21, FALSE));  // only this menu's own items
}

TEST(MenuDataTest, ItemInfoRoundTripsEveryMember) {
  const OwnedMenu menu(CreatePopupMenu());
  const HMENU submenu = CreatePopupMenu();
  // A writable array, because dwTypeData is a pointer to non-const text even when it is only read.
  wchar_t text[] = L"&Properties";
  MENUITEMINFOW in{};
  in.cbSize = sizeof in;
  in.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_DATA | MIIM_STRING | MIIM_BITMAP;
  in.fType = MFT_RADIOCHECK | MFT_MENUBARBREAK | MFT_RIGHTJUSTIFY;
  in.fState = MFS_CHECKED | MFS_DEFAULT | MFS_HILITE;
  in.wID = 77;
  in.hSubMenu = submenu;
  // The bitmap handles here are plain numbers: the test only compares the values that come back,
  // and no menu is drawn.
  in.hbmpChecked = reinterpret_cast<HBITMAP>(0x1001);
  in.hbmpUnchecked = reinterpret_cast<HBITMAP>(0x1002);
  in.dwItemData = 0xDA7A;
  in.dwTypeData = text;
  in.hbmpItem = reinterpret_cast<HBITMAP>(0x1003);
  ASSERT_TRUE(InsertMenuItemW(menu.get(), 0, TRUE, &in));

  wchar_t buffer[32] = {};
  MENUITEMINFOW out{};
  out.cbSize = sizeof out;
  out.fMask = in.fMask;
  out.dwTypeData = buffer;
  // On input cch is the buffer's size with room for the terminator; on return it is the text's
  // length without it, 11 for "&Properties".
  out.cch = 32;
  ASSERT_TRUE(GetMenuItemInfoW(menu.get(), 0, TRUE, &out));
  EXPECT_EQ(in.fType, out.fType);
  EXPECT_EQ(in.fState, out.fState);
  EXPECT_EQ(77u, out.wID);
  EXPECT_EQ(submenu, out.hSubMenu);
  EXPECT_EQ(in.hbmpChecked, out.hbmpChecked);
  EXPECT_EQ(in.hbmpUnchecked, out.hbmpUnchecked);
  EXPECT_EQ(0xDA7Au, out.dwItemData);
  EXPECT_EQ(in.hbmpItem, out.hbmpItem);
  EXPECT_EQ(std::wstring(L"&Properties"), buffer);
  EXPECT_EQ(11u, out.cch);

  // A short buffer is cut with a terminator; cch still tells the whole length.
  out.fMask = MIIM_STRING;
  // Set again because the call before left 11 here. Four units hold "&Pr" and the terminator.
  out.cch = 4;
  ASSERT_TRUE(GetMenuItemInfoW(menu.get(), 77, FALSE, &out));
  EXPECT_EQ(std::wstring(L"&Pr"), buffer);
  EXPECT_EQ(11u, out.cch);
  // Without a buffer the call only reports the length.
  out.dwTypeData = nullptr;
  ASSERT_TRUE(GetMenuItemInfoW(menu.get(), 77, FALSE, &out));
  EXPECT_EQ(11u, out.cch);

  MENUITEMINFOW change{};
  change.cbSize = sizeof change;
  // The state is replaced as a whole, so checked, default and highlighted go away. MIIM_SUBMENU is
  // not in the mask, so the submenu stays linked and MF_POPUP still shows below.
  change.fMask = MIIM_TYPE | MIIM_STATE;
  change.fType = MFT_STRING;
  change.fState = MFS_GRAYED;
  wchar_t renamed[] = L"Renamed";
  change.dwTypeData = renamed;
  ASSERT_TRUE(SetMenuItemInfoW(menu.get(), 0, TRUE, &change));
  EXPECT_EQ(L"Renamed", TextOf(menu.get(), 0, MF_BYPOSITION));
  EXPECT_EQ(MFS_GRAYED | MF_POPUP, GetMenuState(menu.get(), 0, MF_BYPOSITION));  // no items in its submenu

  MENUITEMINFOW wrong_size = change;
  // Every other field is valid, so the size alone makes the call fail.
  wrong_size.cbSize = 12;
  SetLastError(0);
  EXPECT_FALSE(SetMenuItemInfoW(menu.get(), 0, TRUE, &wrong_size));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

TEST(MenuDataTest, FlagFormsOfItemsKeepTheirContent) {
  const OwnedMenu menu(CreatePopupMenu());
  const auto bitmap = reinterpret_cast<HBITMAP>(0x2001);
  // The last argument depends on the flags: a bitmap handle for MF_BITMAP, the item's data for
  // MF_OWNERDRAW, otherwise the text.
  AppendMenuW(menu.get(), MF_BITMAP, 1, reinterpret_cast<LPCWSTR>(bitmap));
  AppendMenuW(menu.get(), MF_OWNERDRAW, 2, reinterpret_cast<LPCWSTR>(0x5150));
  AppendMenuW(menu.get(), MF_STRING | MF_MENUBREAK | MF_GRAYED | MF_CHECKED, 3, L"text");
  AppendMenuW(menu.get(), MF_STRING, 4, nullptr);  // no text: a separator

  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_TYPE | MIIM_BITMAP;
  ASSERT_TRUE(GetMenuItemInfoW(menu.get(), 1, FALSE, &info));
  EXPECT_EQ(MFT_BITMAP, info.fType);
  EXPECT_EQ(bitmap, info.hbmpItem);
  // MIIM_TYPE returns the bitmap through dwTypeData, MIIM_BITMAP through hbmpItem; both must
  // agree.
  EXPECT_EQ(reinterpret_cast<LPWSTR>(bitmap), info.dwTypeData);

  info.fMask = MIIM_FTYPE | MIIM_DATA;
  ASSERT_TRUE(GetMenuItemInfoW(menu.get(), 2, FALSE, &info));
  EXPECT_EQ(MFT_OWNERDRAW, info.fType);
  EXPECT_EQ(0x5150u, info.dwItemData);

  // The state word mixes type bits, here MF_MENUBREAK, with state bits.
  EXPECT_EQ(MF_MENUBREAK | MF_GRAYED | MF_CHECKED, GetMenuState(menu.get(), 3, MF_BYCOMMAND));
  EXPECT_EQ(MF_SEPARATOR, GetMenuState(menu.get(), 4, MF_BYCOMMAND));
}

TEST(MenuDataTest, DestroyFreesSubmenusAndRemoveKeepsThem) {
  SampleMenu sample;
  const HMENU kept = CreatePopupMenu();
  AppendMenuW(sample.bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(kept), L"Kept");
  // Position 2 follows File and Help. RemoveMenu only unlinks the submenu, where DeleteMenu would
  // also destroy it.
  ASSERT_TRUE(RemoveMenu(sample.bar.get(), 2, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(kept));

  ASSERT_TRUE(DestroyMenu(sample.bar.get()));
  // The owner still returns the old handle after the menu is gone.
  EXPECT_FALSE(IsMenu(sample.bar.get()));
  EXPECT_FALSE(IsMenu(sample.file));
  EXPECT_FALSE(IsMenu(sample.recent));
  EXPECT_TRUE(IsMenu(kept));
  // Unlinked from the bar, this menu was not freed with it and must be destroyed on its own.
  EXPECT_TRUE(DestroyMenu(kept));

  SetLastError(0);
  EXPECT_EQ(-1, GetMenuItemCount(sample.file));
  EXPECT_EQ(ERROR_INVALID_MENU_HANDLE, GetLastError());
  EXPECT_FALSE(DestroyMenu(sample.file));
  EXPECT_FALSE(AppendMenuW(sample.file, MF_STRING, 1, L"late"));
  EXPECT_FALSE(AppendMenuW(CreatePopupMenu(), MF_POPUP, reinterpret_cast<UINT_PTR>(sample.file), L"stale"));
}

TEST(MenuDataTest, ASubmenuLinkedIntoItselfEndsLookupsAndDestruction) {
  const HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 1, L"one");
  ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), L"self"));
  // Id 99 does not exist, so the search tries every submenu, including the link back to the menu
  // itself; it must still end.
  EXPECT_EQ(static_cast<UINT>(-1), GetMenuState(menu, 99, MF_BYCOMMAND));
  EXPECT_EQ(L"one", TextOf(menu, 1, MF_BYCOMMAND));
  // Destruction follows submenus too, and must not enter this menu again through its own item.
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(menu));
}

}  // namespace
