// SPDX-License-Identifier: GPL-3.0-or-later
// The font combo with symbol sets: its font list against fc-list, the last-used fonts and
// symbols in the registry (read back with the sqlite3 program), the items of both modes, the
// characters it builds for them and the keyboard stepping over separators.
#include "klu/controls/fonts/font_combo_ex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "klu/controls/themed/theme_scrollbar.h"
#include "platform/ui/host_null.h"
#include "platform/ui/listbox.h"
#include "platform/ui/message_log.h"
#include "platform/ui/scroll.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;

// A registry root of its own keeps the recursive delete in SetUp() away from other settings.
constexpr char kRoot[] = "Software\\KelvoFontComboTest";
constexpr wchar_t kKey[] = L"Dialogs\\Editor\\FontComboEx";
// Separates the entries of a last-used list. It has to be the character the combo itself reads and
// writes, since the tests both seed and compare stored values with it.
constexpr wchar_t kJoin = L'\u262D';
constexpr UINT kId = 21;

// A REG_SZ value of the key Dialogs\Editor\FontComboEx as the sqlite3 program reads it.
std::wstring StoredText(const std::string& name) {
  // XDG_CONFIG_HOME must be set, as a std::string cannot be built from a null pointer.
  const std::string db = std::string(std::getenv("XDG_CONFIG_HOME")) + "/kelvo/registry.db";
  // The value is found through its key and that key's parent, so another key named FontComboEx
  // elsewhere does not match. hex() makes the binary data printable.
  const std::string query =
      "SELECT hex(v.data) FROM key_values v JOIN keys k ON v.key = k.id JOIN keys p ON k.parent = p.id "
      "WHERE k.name = 'FontComboEx' AND p.name = 'Editor' AND v.name = '" + name + "';";
  const auto run = kelvo::test::RunProgram("/usr/bin/sqlite3", {db, query});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::wstring text;
  // Four hex digits make one UTF-16 unit, low byte first: "2D26" gives low 0x2D and high 0x26,
  // thus U+262D. The loop ends at the line break after the output or at the terminating zero. A
  // missing value and an empty one both come back as an empty string.
  for (size_t at = 0; at + 4 <= run.out.size() && std::isxdigit(static_cast<unsigned char>(run.out[at])); at += 4) {
    const unsigned low = static_cast<unsigned>(std::stoul(run.out.substr(at, 2), nullptr, 16));
    const unsigned high = static_cast<unsigned>(std::stoul(run.out.substr(at + 2, 2), nullptr, 16));
    const wchar_t c = static_cast<wchar_t>(high << 8 | low);
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

// The separator goes in front of a part once there is text before it, so one part stands alone and
// an empty list gives an empty string.
std::wstring Joined(const std::vector<std::wstring>& parts) {
  std::wstring text;
  for (const auto& part : parts) text += (text.empty() ? L"" : std::wstring(1, kJoin)) + part;
  return text;
}

// The owner window is a message log, which lets tests count the notifications the combo sends.
// Tests seed the registry after SetUp() and then call Make(), because the combo takes up its
// last-used lists while it is being made.
class FontComboExTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    KbaSetRegRoot(kRoot);
    // Follows the change of root, so the key it empties is the test's own. Each test thereby
    // starts without last-used fonts or symbols.
    KbaDeleteRegKeyRecursiveW(kKey, 0);
    theThemeManager.Initialize(0, 0, 100, 0);
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.Attach(owner_);
  }
  void TearDown() override {
    // The child goes before its owner, and the theme manager is released last, when no window is
    // left to use it. Detach() gives the handle back so that it is destroyed once, through
    // `owner_`.
    combo_.DestroyWindow();
    parent_.Detach();
    DestroyWindow(owner_);
    theThemeManager.Release();
  }
  // `height` covers the box together with its dropped list. A failed assertion here leaves just
  // this helper, not the calling test.
  void Make(BOOL symbolMode, BOOL themed = FALSE, LONG height = 290) {
    ASSERT_TRUE(combo_.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE |
                                  CBS_HASSTRINGS,
                              RECT{10, 10, 200, 10 + height}, &parent_, kId));
    combo_.Init(themed, symbolMode, nullptr);
  }
  // The item data in list order. It tells fonts, categories, separators and the special entries
  // apart, which the item texts could not do as exactly.
  std::vector<DWORD> Values() const {
    std::vector<DWORD> values;
    for (int i = 0; i < combo_.GetCount(); ++i) values.push_back(static_cast<DWORD>(combo_.GetItemData(i)));
    return values;
  }
  // Compares with exact case and returns -1 for an unknown face. The index refers to Fonts(), not
  // to a row of the list; adding it to kFontItem gives the item's value.
  int FontIndex(const wchar_t* face) const {
    const auto& fonts = combo_.Fonts();
    const auto found = std::find_if(fonts.begin(), fonts.end(), [&](const FontComboFont& f) { return f.face == face; });
    return found == fonts.end() ? -1 : static_cast<int>(found - fonts.begin());
  }
  // WM_COMMAND carries the notification code in the high word and the control's id in the low
  // word.
  int SelChanges() const {
    int count = 0;
    for (const auto& entry : log_.Entries()) {
      if (entry.message == WM_COMMAND && HIWORD(entry.wParam) == CBN_SELCHANGE && LOWORD(entry.wParam) == kId) ++count;
    }
    return count;
  }

  // Declared first and therefore destroyed last, after the members that own windows.
  null_host::Scope host_;
  null_host::MessageLog log_{L"FontComboOwner"};
  HWND owner_ = nullptr;
  CWnd parent_;
  CFontComboEx combo_;
};

TEST_F(FontComboExTest, ListsEveryScalableFamilyOnceSortedWithItsFlags) {
  Make(FALSE);
  // The combo lists TrueType fonts: a family whose regular face Fontconfig finds in a Type 1
  // file is a device font, and left out.
  std::set<std::wstring> expected;
  const auto run = kelvo::test::RunProgram("/usr/bin/fc-list", {":scalable=true", "--format", "%{family[0]}\n"});
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    // Asks for the regular, upright face of the family, because its file format decides whether
    // the family belongs in the list.
    const auto format = kelvo::test::RunProgram(
        "/usr/bin/fc-match", {"--format", "%{fontformat}", line + ":scalable=true:weight=80:slant=0"});
    if (format.out != "Type 1") expected.insert(kp::Utf8ToWide(line));
  }
  std::vector<std::wstring> faces;
  for (const auto& font : combo_.Fonts()) faces.push_back(font.face);
  EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
  // Comparing sets alone would hide repeated faces, so the next line compares the sizes too.
  EXPECT_EQ(std::set<std::wstring>(faces.begin(), faces.end()), expected);
  EXPECT_EQ(faces.size(), expected.size()) << "each face once over all its character sets";
  const FontComboFont& sans = combo_.Fonts()[FontIndex(L"DejaVu Sans")];
  EXPECT_TRUE(sans.ansi);
  EXPECT_FALSE(sans.symbolCharset);
  EXPECT_TRUE(sans.symbolBlocks) << "DejaVu Sans has the arrows bit";
  // Text mode without last-used fonts: every font, in list order.
  std::vector<DWORD> values;
  // An item's value is kFontItem plus the font's index: with three fonts the list holds kFontItem,
  // kFontItem + 1 and kFontItem + 2.
  for (size_t i = 0; i < faces.size(); ++i) values.push_back(CFontComboEx::kFontItem + static_cast<DWORD>(i));
  EXPECT_EQ(Values(), values);
}

TEST_F(FontComboExTest, LastUsedFontsComeFirstAndUnknownNamesAreDropped) {
  // Three saved names: one exact, one unknown and one in other letter case. The second must vanish
  // and the third still find its font.
  KbaSaveRegStringW(kKey, L"LastUsedFonts", Joined({L"Liberation Sans", L"No Such Face", L"dejavu sans"}).c_str(), 0);
  Make(FALSE);
  const DWORD liberation = CFontComboEx::kFontItem + FontIndex(L"Liberation Sans");
  const DWORD dejavu = CFontComboEx::kFontItem + FontIndex(L"DejaVu Sans");
  const std::vector<DWORD> values = Values();
  ASSERT_GT(values.size(), 3u);
  EXPECT_EQ(std::vector<DWORD>(values.begin(), values.begin() + 3),
            (std::vector<DWORD>{liberation, dejavu, CFontComboEx::kSeparator}));
  // Two last-used fonts and a separator come on top of the full list, which keeps those two fonts
  // as well. Their values therefore occur twice.
  EXPECT_EQ(values.size(), combo_.Fonts().size() + 3);
  int index = -1;
  EXPECT_EQ(combo_.FindItemByValue(liberation, &index), S_OK);
  EXPECT_EQ(index, 0) << "the first of the two items";
  EXPECT_EQ(combo_.FindItem(L"DEJAVU SANS", 0, &index), S_OK);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(combo_.FindFontItem(L"No Such Face", &index), E_INVALIDARG);
  EXPECT_EQ(combo_.FindItemByValue(0x20000, &index), E_INVALIDARG);
  CString text;
  DWORD value = 0;
  EXPECT_EQ(combo_.GetItem(1, &text, &value), S_OK);
  EXPECT_EQ(std::wstring(text), L"DejaVu Sans");
  // The item count is one past the last valid index.
  EXPECT_EQ(combo_.GetItem(static_cast<int>(values.size()), &text, &value), E_INVALIDARG);
}

TEST_F(FontComboExTest, AddingFontsMovesThemFirstAndCutsAtFive) {
  Make(FALSE);
  std::vector<std::wstring> seven;
  for (size_t i = 0; i < 7; ++i) seven.push_back(combo_.Fonts().at(i).face);
  KbaSaveRegStringW(kKey, L"LastUsedFonts", Joined(seven).c_str(), 0);
  combo_.LoadLastUsed();
  EXPECT_EQ(combo_.LastUsedFonts().size(), 7u) << "loading does not cut";
  // With more than eight fonts the last one cannot be among the first seven, so adding it is a
  // real insertion and not a move.
  ASSERT_GT(combo_.Fonts().size(), 8u);
  const std::wstring newest = combo_.Fonts().back().face;
  ASSERT_EQ(combo_.AddLastUsedFont(newest.c_str()), S_OK);
  std::vector<std::wstring> expected = {newest};
  // The new font takes one of the five places, so the first four of the seven loaded survive.
  expected.insert(expected.end(), seven.begin(), seven.begin() + 4);
  EXPECT_EQ(StoredText("LastUsedFonts"), Joined(expected));
  ASSERT_EQ(combo_.AddLastUsedFont(seven[2].c_str()), S_OK);
  // Before this call the list is newest, 0, 1, 2, 3. Font 2 leaves its place and goes to the
  // front, the others keep their order and the length stays five.
  expected = {seven[2], newest, seven[0], seven[1], seven[3]};
  EXPECT_EQ(StoredText("LastUsedFonts"), Joined(expected)) << "moved to the front without a duplicate";
  EXPECT_EQ(StoredText("LastUsedSymbols"), L"") << "both values are always written";
  EXPECT_EQ(combo_.AddLastUsedFont(L"No Such Face"), E_INVALIDARG);
  EXPECT_EQ(combo_.AddLastUsedFont(nullptr), E_INVALIDARG);
  // The two rejected calls must leave the stored list as it was.
  EXPECT_EQ(StoredText("LastUsedFonts"), Joined(expected));
  // The open combo's items follow the change at once, without being made again.
  EXPECT_EQ(combo_.GetItemData(0), CFontComboEx::kFontItem + static_cast<DWORD>(FontIndex(seven[2].c_str())));
}

TEST_F(FontComboExTest, SymbolModeListsCategoriesAndRemembersSymbols) {
  Make(TRUE);
  // Seven categories, the entry for all symbols and a separator: nine items, which is why the
  // fonts start at index 9 below.
  std::vector<DWORD> head;
  for (DWORD k = 0; k < 7; ++k) head.push_back(CFontComboEx::kCategoryItem + k);
  head.push_back(CFontComboEx::kAllSymbols);
  head.push_back(CFontComboEx::kSeparator);
  std::vector<DWORD> values = Values();
  ASSERT_GT(values.size(), head.size());
  EXPECT_EQ(std::vector<DWORD>(values.begin(), values.begin() + 9), head);
  for (size_t i = 9; i < values.size(); ++i) {
    // Font values may have gaps here, since fonts without symbols are left out, so the index is
    // taken from the value and not from the row.
    const FontComboFont& font = combo_.Fonts()[values[i] - CFontComboEx::kFontItem];
    EXPECT_TRUE(font.symbolBlocks || font.symbolCharset) << kp::WideToUtf8(font.face);
  }
  ASSERT_EQ(combo_.AddLastUsedSymbol(0x2192, L"DejaVu Sans"), S_OK);
  ASSERT_EQ(combo_.AddLastUsedSymbol(0x41, L"liberation sans"), S_OK);
  // An entry is the code in hexadecimal, an @ and the face, newest first. The face is written as
  // the font list spells it: "liberation sans" is stored as "Liberation Sans".
  EXPECT_EQ(StoredText("LastUsedSymbols"), Joined({L"41@Liberation Sans", L"2192@DejaVu Sans"}));
  EXPECT_EQ(combo_.AddLastUsedSymbol(0x41, L"No Such Face"), E_INVALIDARG);
  EXPECT_EQ(combo_.GetItemData(0), CFontComboEx::kLastUsedSymbols);
  // The last-used symbols form a single group without a name, in stored order. A character refers
  // to its font by an index into `fonts`, which is the combo's whole font list.
  const CharmapData last = combo_.GetSymbols(0);
  ASSERT_EQ(last.groups.size(), 1u);
  EXPECT_TRUE(last.groups[0].name.empty());
  ASSERT_EQ(last.groups[0].chars.size(), 2u);
  EXPECT_EQ(last.groups[0].chars[0].code, 0x41);
  EXPECT_EQ(last.groups[0].chars[1].font, FontIndex(L"DejaVu Sans"));
  EXPECT_EQ(last.fonts.size(), combo_.Fonts().size());
}

TEST_F(FontComboExTest, CharactersOfCategoriesAndWholeFonts) {
  Make(TRUE);
  int arrows = -1;
  // kCategoryItem with nothing added is the first category, the arrows.
  ASSERT_EQ(combo_.FindItemByValue(CFontComboEx::kCategoryItem, &arrows), S_OK);
  const CharmapData data = combo_.GetSymbols(arrows);
  ASSERT_FALSE(data.groups.empty());
  for (const CharmapGroup& group : data.groups) {
    // A group holds one font's characters, so the first character is enough to find the font. `at`
    // fails on an empty group, which must not occur.
    const FontComboFont& font = combo_.Fonts()[group.chars.at(0).font];
    EXPECT_EQ(group.name, font.face);
    EXPECT_TRUE(font.usb[1] & (1u << (37 - 32))) << "only fonts with the arrows bit";
    for (const CharmapChar& c : group.chars) {
      // Bit 37 stands for three separate Unicode blocks of arrows, so a character may come from
      // any of these ranges.
      const bool arrow = (c.code >= 0x2190 && c.code <= 0x21FF) || (c.code >= 0x27F0 && c.code <= 0x27FF) ||
                         (c.code >= 0x2900 && c.code <= 0x297F);
      EXPECT_TRUE(arrow) << std::hex << c.code;
    }
  }
  // A font item in text mode is the whole font, without code 0 and the space.
  combo_.DestroyWindow();
  Make(FALSE);
  int sans = -1;
  ASSERT_EQ(combo_.FindFontItem(L"DejaVu Sans", &sans), S_OK);
  const CharmapData whole = combo_.GetSymbols(sans);
  ASSERT_EQ(whole.groups.size(), 1u);
  const auto& chars = whole.groups[0].chars;
  // A lower bound, since an empty list would pass the two checks that follow.
  EXPECT_GT(chars.size(), 3000u);
  EXPECT_TRUE(std::is_sorted(chars.begin(), chars.end(), [](auto& a, auto& b) { return a.code < b.code; }));
  EXPECT_TRUE(std::none_of(chars.begin(), chars.end(), [](auto& c) { return c.code == 0 || c.code == 0x20; }));
  // -1 means no item and gives empty data.
  EXPECT_TRUE(combo_.GetSymbols(-1).groups.empty() && combo_.GetSymbols(-1).fonts.empty());
}

TEST_F(FontComboExTest, KeysStepOverSeparatorsAndNotify) {
  // The rows are then 0 and 1 for the saved fonts, 2 for the separator and 3 for the first font of
  // the full list.
  KbaSaveRegStringW(kKey, L"LastUsedFonts", Joined({L"Liberation Sans", L"DejaVu Sans"}).c_str(), 0);
  Make(FALSE);
  combo_.SetCurSel(1);
  // Drops what the owner received so far, so the counts below cover the steps alone.
  log_.Clear();
  // One step down from row 1 would land on the separator in row 2, so the selection goes on to 3.
  // The step back up skips it the same way.
  combo_.SelectStep(1, TRUE);
  EXPECT_EQ(combo_.GetCurSel(), 3) << "over the separator";
  combo_.SelectStep(-1, TRUE);
  EXPECT_EQ(combo_.GetCurSel(), 1);
  combo_.SelectStep(combo_.GetCount() - 1, FALSE);
  combo_.SelectStep(10, TRUE);
  EXPECT_EQ(combo_.GetCurSel(), combo_.GetCount() - 1) << "Page Down on the last item keeps it";
  // Four steps give four notifications, including the one that left the selection on the last
  // item.
  EXPECT_EQ(SelChanges(), 4);
  // Returns 1 when the item was already selected and 0 when the selection moved.
  EXPECT_EQ(combo_.SetCurSelIfChanged(combo_.GetCount() - 1), 1);
  EXPECT_EQ(combo_.SetCurSelIfChanged(0), 0);
  EXPECT_EQ(combo_.GetCurSel(), 0);
  EXPECT_EQ(SelChanges(), 4) << "without notification";
}

TEST_F(FontComboExTest, ThemedComboPaintsThroughTheLookObject) {
  // SetUp() has already initialised the manager without this look, so it is released before it
  // starts again.
  theThemeManager.Release();
  theThemeManager.Initialize(3, 0, 100, 0);
  Make(FALSE, TRUE);
  combo_.SetCurSel(0);
  RECT client{};
  GetClientRect(combo_.m_hWnd, &client);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  combo_.GetComboBoxInfo(&info);
  const RECT frameEdge{0, 0, 3, client.bottom};
  // Builds the painter for one state. The inner lambda copies `state`, because the parameter is
  // gone when the painter runs, while the other captures are locals of the test and still alive.
  const auto draw = [&](int state) {
    return [&, state](HDC dc) {
      theThemeManager.DrawComboFrame(dc, combo_.m_hWnd, client, state, FALSE, TRUE);
      theThemeManager.DrawComboDropButton(dc, combo_.m_hWnd, info.rcButton, state, TRUE);
    };
  };
  EXPECT_EQ(themed_test::Drawn(combo_.m_hWnd, frameEdge, draw(1)), themed_test::Shown(combo_.m_hWnd, frameEdge));
  EXPECT_EQ(themed_test::Drawn(combo_.m_hWnd, info.rcButton, draw(1)),
            themed_test::Shown(combo_.m_hWnd, info.rcButton));
  // Disabling must repaint the button in another state, 4 instead of 1.
  combo_.EnableWindow(FALSE);
  EXPECT_EQ(themed_test::Drawn(combo_.m_hWnd, info.rcButton, draw(4)),
            themed_test::Shown(combo_.m_hWnd, info.rcButton))
      << "disabled";
  // The selected font's name is drawn in the item field in the scheme's grey text.
  const COLORREF grey = theThemeManager.GetColorScheme(TRUE)->clrGrayText;
  EXPECT_GT(themed_test::ShownNear(combo_.m_hWnd, info.rcItem, grey), 0);
}

// The themed bars laid over the open list's own, found among the thread's windows.
std::vector<CThemeScrollBar*> ListBars(HWND list) {
  // EnumThreadWindows takes a plain function pointer, so the lambda cannot capture and gets its
  // target and results through this struct.
  struct Search {
    HWND list;
    std::vector<CThemeScrollBar*> found;
  } search{list, {}};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM param) {
        auto& s = *reinterpret_cast<Search*>(param);
        wchar_t name[64] = {};
        GetClassNameW(hwnd, name, 64);
        // The class name is checked before the static_cast below, which does no check of its own.
        // Returning TRUE keeps the enumeration going.
        if (std::wstring(name) != L"KLUThemeScrollBar") return TRUE;
        // Finds the existing object of a window and creates none, so the result can be null.
        auto* bar = static_cast<CThemeScrollBar*>(CWnd::FromHandlePermanent(hwnd));
        if (bar && bar->target == s.list) s.found.push_back(bar);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The open list shows at least fifteen fonts though the combo box was made shorter, and a
// themed combo box lays the look's scroll bar over the list's own, which scrolls the open
// list; both go with the combo.
TEST_F(FontComboExTest, OpenListShowsFifteenItemsAndThemedBars) {
  for (const BOOL themed : {FALSE, TRUE}) {
    theThemeManager.Release();
    theThemeManager.Initialize(themed ? 3 : 0, 0, 100, 0);
    Make(FALSE, themed, 120);
    ASSERT_GT(combo_.GetCount(), 15) << "needs more than 15 installed font families";
    EXPECT_EQ(combo_.GetMinVisible(), 15);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    combo_.GetComboBoxInfo(&info);
    // Measured before the list opens, as opening it makes it taller.
    RECT made{};
    combo_.GetDroppedControlRect(&made);
    combo_.ShowDropDown(TRUE);
    RECT client{};
    GetClientRect(info.hwndList, &client);
    int fifteen = 0;
    // Item heights can differ in a variable-height owner-drawn list, so they are added up one by
    // one.
    for (int i = 0; i < 15; ++i) fifteen += combo_.GetItemHeight(i);
    EXPECT_GT(fifteen, made.bottom - made.top) << "the combo box was made shorter than fifteen items";
    EXPECT_GE(client.bottom, fifteen);
    const std::vector<CThemeScrollBar*> bars = ListBars(info.hwndList);
    if (!themed) {
      EXPECT_TRUE(bars.empty());
    } else {
      ASSERT_EQ(bars.size(), 2u) << "a horizontal and a vertical bar";
      // The order in which the windows are enumerated is not fixed, so the bar is picked by its
      // direction.
      const CThemeScrollBar* vertical = bars[0]->vertical ? bars[0] : bars[1];
      SCROLLBARINFO own{};
      own.cbSize = sizeof own;
      ASSERT_TRUE(GetScrollBarInfo(info.hwndList, OBJID_VSCROLL, &own));
      RECT shown{};
      GetWindowRect(vertical->m_hWnd, &shown);
      EXPECT_TRUE(IsWindowVisible(vertical->m_hWnd));
      EXPECT_TRUE(EqualRect(&shown, &own.rcScrollBar)) << "laid over the list's own bar";
      // A click on its lower arrow scrolls the list, which stays open with the mouse back.
      const POINT arrow{(shown.left + shown.right) / 2, shown.bottom - GetSystemMetrics(SM_CYVSCROLL) / 2};
      null_host::AdvanceClock(1000);
      null_host::Click(arrow);
      EXPECT_EQ(::SendMessageW(info.hwndList, LB_GETTOPINDEX, 0, 0), 1);
      EXPECT_TRUE(combo_.GetDroppedState());
      // An open combo list needs the mouse capture to notice clicks outside it, so the bar has to
      // hand it back after its own click.
      EXPECT_EQ(GetCapture(), combo_.m_hWnd);
      // Also when the release was queued for the combo before the bar took the mouse.
      null_host::AdvanceClock(1000);
      // Press and release are both injected before any message is pumped, so the release is
      // already waiting while the press is handled.
      kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, true, arrow);
      kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, false, arrow);
      null_host::PumpMessages();
      EXPECT_EQ(::SendMessageW(info.hwndList, LB_GETTOPINDEX, 0, 0), 2);
      EXPECT_TRUE(combo_.GetDroppedState());
      EXPECT_EQ(GetCapture(), combo_.m_hWnd);
    }
    combo_.ShowDropDown(FALSE);
    combo_.DestroyWindow();
    // The list window is gone by now; its handle serves merely as a value to compare the remaining
    // bars' targets with.
    EXPECT_TRUE(ListBars(info.hwndList).empty());
  }
}

}  // namespace
