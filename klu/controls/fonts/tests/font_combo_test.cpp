// SPDX-License-Identifier: GPL-3.0-or-later
// The font combo of the vector engine's fonts: its list against fc-list through the one font
// manager of the process, the chosen font's description, Enter told to the parent, refilling
// on a change of the font list and the sink withdrawn when the combo goes; the preview window
// beside the open list, where it is placed, the font it shows and its closing.
#include "klu/controls/fonts/font_combo.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "kba/components.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/com/com.h"
#include "platform/ui/host_null.h"
#include "platform/ui/listbox.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;
constexpr UINT kId = 41;

// The page engine's module object, whose life starts the engine with its stock font manager,
// as the program makes it at its start.
DEFINE_GUID(CLSID_KvdModuleInit, 0xF49B545D, 0x0938, 0x462B, 0x8F, 0xAD, 0xB4, 0xD4, 0x46, 0x26, 0x93, 0x58);

class StartedEngine {
 public:
  StartedEngine() {
    KbaInit();
    KgiCreateInstance(CLSID_KvdModuleInit, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                      reinterpret_cast<void**>(&module_));
  }
  ~StartedEngine() {
    if (module_) module_->Release();
    KbaDone();
  }
  StartedEngine(const StartedEngine&) = delete;
  StartedEngine& operator=(const StartedEngine&) = delete;

 private:
  IUnknown* module_ = nullptr;
};

IOrvFontManager* CreateManager() {
  IOrvFontManager* manager = nullptr;
  EXPECT_EQ(KgiCreateInstance(CLSID_OrvFontManager, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvFontManager,
                              reinterpret_cast<void**>(&manager)),
            S_OK);
  return manager;
}

class FontComboTest : public testing::Test {
 protected:
  void SetUp() override {
    engine_.emplace();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(0, 0, 100, 0);
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.Attach(owner_);
  }
  void TearDown() override {
    if (combo_.m_hWnd) combo_.DestroyWindow();
    parent_.Detach();
    DestroyWindow(owner_);
    theThemeManager.Release();
    engine_.reset();
  }
  void Make() {
    ASSERT_TRUE(combo_.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED |
                                  CBS_HASSTRINGS,
                              RECT{10, 10, 200, 300}, &parent_, kId));
  }

  null_host::Scope host_;
  std::optional<StartedEngine> engine_;
  null_host::MessageLog log_{L"FontComboOwner"};
  HWND owner_ = nullptr;
  CWnd parent_;
  CFontCombo combo_;
};

TEST_F(FontComboTest, ListsTheFontManagersFontsAndDescribesTheChosenOne) {
  Make();
  std::set<std::wstring> expected;
  const auto run = kelvo::test::RunProgram("/usr/bin/fc-list", {":scalable=true", "--format", "%{family[0]}\n"});
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) expected.insert(kp::Utf8ToWide(line));
  }
  std::set<std::wstring> listed;
  IOrvFontManager* manager = CreateManager();
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(combo_.GetCount(), manager->GetFontCount());
  for (int i = 0; i < combo_.GetCount(); ++i) {
    CString text;
    combo_.GetLBText(i, text);
    listed.insert(text.GetString());
    const char* name = nullptr;
    ASSERT_EQ(manager->GetFontName(static_cast<int>(combo_.GetItemData(i)), &name), S_OK);
    EXPECT_EQ(kp::Utf8ToWide(name), std::wstring(text)) << "item data is the font manager's index";
  }
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(combo_.GetCurSel(), 0);
  LOGFONTW font{};
  ASSERT_TRUE(combo_.GetSelectedFont(&font));
  CString first;
  combo_.GetLBText(0, first);
  EXPECT_EQ(std::wstring(font.lfFaceName), std::wstring(first));
  EXPECT_EQ(font.lfHeight, 36) << "the size in whole points";
  combo_.SetCurSel(-1);
  LOGFONTW untouched{};
  untouched.lfHeight = 7;
  EXPECT_FALSE(combo_.GetSelectedFont(&untouched));
  EXPECT_EQ(untouched.lfHeight, 7);
  const char* name = nullptr;
  EXPECT_EQ(manager->GetFontName(manager->GetFontCount(), &name), E_INVALIDARG);
  EXPECT_EQ(manager->IsTextFont(-1), E_INVALIDARG);
  manager->Release();
}

TEST_F(FontComboTest, SymbolFontsOnlyKeepsTheManagersSymbolFonts) {
  combo_.symbolFontsOnly = TRUE;
  Make();
  IOrvFontManager* manager = CreateManager();
  ASSERT_NE(manager, nullptr);
  std::vector<DWORD_PTR> symbols;
  for (int i = 0; i < manager->GetFontCount(); ++i) {
    if (manager->IsTextFont(i) == 0) symbols.push_back(static_cast<DWORD_PTR>(i));
  }
  std::vector<DWORD_PTR> listed;
  for (int i = 0; i < combo_.GetCount(); ++i) listed.push_back(combo_.GetItemData(i));
  EXPECT_EQ(listed, symbols);
  manager->Release();
}

TEST_F(FontComboTest, EnterGoesToTheParentAsSelEndOk) {
  Make();
  log_.Clear();
  MSG msg{combo_.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(combo_.PreTranslateMessage(&msg));
  int seen = 0;
  for (const auto& entry : log_.Entries()) {
    if (entry.message == WM_COMMAND && entry.wParam == MAKEWPARAM(kId, CBN_SELENDOK) &&
        entry.lParam == reinterpret_cast<LPARAM>(combo_.m_hWnd)) {
      ++seen;
    }
  }
  EXPECT_EQ(seen, 1);
}

TEST_F(FontComboTest, FollowsFontListChangesUntilDestroyed) {
  Make();
  const int cookie = combo_.GetCookie();
  ASSERT_GE(cookie, 0);
  ASSERT_GT(combo_.GetCount(), 3);
  combo_.SetCurSel(3);
  IOrvFontManager* manager = CreateManager();
  ASSERT_NE(manager, nullptr);
  // The system's announcement of a font change reaches the TrueType font driver's window.
  const HWND driver = FindWindowW(L"{9972E7F8-5B2F-4916-A4A4-561989206693}", nullptr);
  ASSERT_NE(driver, nullptr);
  SendMessageW(driver, WM_FONTCHANGE, 0, 0);
  EXPECT_EQ(combo_.GetCurSel(), 0) << "refilled, the first font selected";
  EXPECT_EQ(combo_.GetCount(), manager->GetFontCount());
  combo_.DestroyWindow();
  EXPECT_EQ(combo_.GetCookie(), -1);
  EXPECT_EQ(manager->Unadvise(cookie), E_INVALIDARG) << "the sink was withdrawn through a later creation";
  manager->Release();
}

// The preview owned by the combo's parent window, which hands the combo its drawing and
// notifications back.
class FontComboPreviewTest : public testing::Test {
 protected:
  void SetUp() override {
    engine_.emplace();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(0, 0, 100, 0);
  }
  void TearDown() override {
    if (combo_.m_hWnd) combo_.DestroyWindow();
    if (parent_.m_hWnd) parent_.DestroyWindow();
    theThemeManager.Release();
    engine_.reset();
  }
  void Make(POINT at, LONG height) {
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, at.x, at.y, 400, 300, nullptr, nullptr));
    ASSERT_TRUE(combo_.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED |
                                  CBS_HASSTRINGS,
                              RECT{10, 10, 200, 10 + height}, &parent_, kId));
    ASSERT_GT(combo_.GetCount(), 6) << "needs more than six installed font families";
  }
  LONG_PTR Shown() const { return GetWindowLongPtrW(combo_.GetPreviewWindow(), GWLP_USERDATA); }
  // The centre of item `index` of the open list on the screen.
  POINT ItemPoint(int index) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    combo_.GetComboBoxInfo(&info);
    RECT item{};
    ::SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    POINT point{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(info.hwndList, &point);
    return point;
  }

  null_host::Scope host_;
  std::optional<StartedEngine> engine_;
  CWnd parent_;
  CFontCombo combo_;
};

// The open list's preview on the 1920 x 1080 screen: beside the list on its right, or on its
// left near the screen's right edge; below the combo, or pulled up when the list does not fit
// below, never above the screen's top.
TEST_F(FontComboPreviewTest, StandsBesideTheOpenList) {
  enum Side { kRight, kLeft };
  enum Height { kBelow, kPulledUp, kScreenTop };
  const struct {
    POINT at;
    LONG height;
    Side side;
    Height vertical;
  } cases[] = {
      {{100, 100}, 290, kRight, kBelow},
      {{1920 - 260, 100}, 290, kLeft, kBelow},
      {{100, 1080 - 150}, 290, kRight, kPulledUp},
      {{100, 100}, 1000, kRight, kScreenTop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << " list " << c.height);
    Make(c.at, c.height);
    combo_.SetCurSel(2);
    combo_.ShowDropDown(TRUE);
    HWND preview = combo_.GetPreviewWindow();
    ASSERT_NE(preview, nullptr);
    RECT list{}, combo{}, shown{};
    combo_.GetDroppedControlRect(&list);
    GetWindowRect(combo_.m_hWnd, &combo);
    GetWindowRect(preview, &shown);
    EXPECT_EQ(shown.right - shown.left, 250);
    EXPECT_EQ(shown.bottom - shown.top, 50);
    EXPECT_EQ(c.side == kRight ? shown.left : shown.right, c.side == kRight ? list.right : list.left);
    const LONG top = c.vertical == kBelow      ? combo.bottom
                     : c.vertical == kPulledUp ? combo.bottom - (list.bottom - list.top) + 13
                                               : 0;
    EXPECT_EQ(shown.top, top);
    EXPECT_TRUE(IsWindowVisible(preview));
    EXPECT_EQ(GetWindow(preview, GW_OWNER), parent_.m_hWnd);
    EXPECT_NE(GetActiveWindow(), preview) << "shown without activation";
    wchar_t title[32] = {};
    GetWindowTextW(preview, title, 32);
    EXPECT_STREQ(title, L"Font Combo Preview");
    EXPECT_EQ(Shown(), static_cast<LONG_PTR>(combo_.GetItemData(2))) << "the selected font";
    combo_.ShowDropDown(FALSE);
    EXPECT_EQ(combo_.GetPreviewWindow(), nullptr);
    EXPECT_FALSE(IsWindow(preview)) << "closing the list destroys the preview";
    combo_.DestroyWindow();
    parent_.DestroyWindow();
  }
}

// Clicked open, the preview shows the font under the pointer as it moves over the list, and
// goes when a click on an item closes the list.
TEST_F(FontComboPreviewTest, FollowsThePointerUntilTheListCloses) {
  Make({200, 200}, 290);
  combo_.SetCurSel(0);
  RECT box{};
  GetWindowRect(combo_.m_hWnd, &box);
  null_host::Click({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
  ASSERT_TRUE(combo_.GetDroppedState());
  HWND preview = combo_.GetPreviewWindow();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(Shown(), static_cast<LONG_PTR>(combo_.GetItemData(0)));
  for (const int item : {3, 5, 4}) {
    null_host::MoveMouse(ItemPoint(item));
    EXPECT_EQ(combo_.GetCurSel(), item);
    EXPECT_EQ(Shown(), static_cast<LONG_PTR>(combo_.GetItemData(item))) << "item " << item;
  }
  null_host::AdvanceClock(1000);
  null_host::Click(ItemPoint(6));
  EXPECT_FALSE(combo_.GetDroppedState());
  EXPECT_EQ(combo_.GetCurSel(), 6);
  EXPECT_EQ(combo_.GetPreviewWindow(), nullptr);
  EXPECT_FALSE(IsWindow(preview));
}

}  // namespace
