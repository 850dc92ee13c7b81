// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded property sheet: made as a child of a dialog, its page keys switched off, and
// the page font on a Japanese user interface.
#include "klu/controls/dialogs/modeless_property_sheet.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gdi/objects.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"

namespace {

constexpr int kEdit = 100;
constexpr int kSecondEdit = 101;

std::vector<std::byte> Template(const wchar_t* title, const wchar_t* face, WORD points, DWORD style) {
  kp::ui::DialogSpec spec;
  spec.style = style | DS_SETFONT;
  spec.cx = 160;
  spec.cy = 60;
  spec.title = title;
  spec.face = face;
  spec.point_size = points;
  spec.items = {kp::ui::DialogItem(WC_EDITW, L"", kEdit, WS_TABSTOP | WS_BORDER, 7, 7, 80, 12),
                kp::ui::DialogItem(WC_EDITW, L"", kSecondEdit, WS_TABSTOP | WS_BORDER, 7, 24, 80, 12)};
  return kp::ui::DialogTemplateBytes(spec);
}

class Page : public CPropertyPage {
 public:
  explicit Page(const std::vector<std::byte>& bytes) {
    m_psp.dwFlags |= PSP_DLGINDIRECT;
    m_psp.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data());
  }
};

std::wstring FaceOf(HWND window, LONG* height = nullptr) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof(font), &font);
  if (height != nullptr) *height = font.lfHeight;
  return font.lfFaceName;
}

// Sets LANG (and clears what would override it) for the lifetime of the object.
class ScopedLanguage {
 public:
  explicit ScopedLanguage(const char* lang) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* old = getenv(name);
      saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      unsetenv(name);
    }
    setenv("LANG", lang, 1);
  }
  ~ScopedLanguage() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name, value->c_str(), 1);
      else unsetenv(name);
    }
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

class EmbeddedSheets : public testing::Test {
 protected:
  void SetUp() override {
    kp::ui::DialogSpec host;
    host.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
    host.cx = 240;
    host.cy = 140;
    host.title = L"Host";
    host_template_ = kp::ui::DialogTemplateBytes(host);
    ASSERT_TRUE(host_.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(host_template_.data())));
  }
  void TearDown() override { host_.DestroyWindow(); }

  void Embed(CPropertySheet& sheet) {
    ASSERT_TRUE(CreatePropertySheetEx(&sheet, &host_, WS_CHILD | WS_VISIBLE, 0));
    sheet.ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  }
  static void Pump() {
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (CWnd::WalkPreTranslateTree(nullptr, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  static void Press(std::initializer_list<UINT> keys) {
    for (UINT key : keys) kp::ui::InjectKey(key, true);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) kp::ui::InjectKey(*it, false);
    Pump();
  }

  kp::ui::null_host::Scope host_scope_;
  std::vector<std::byte> host_template_;
  CDialog host_;
  std::vector<std::byte> first_ = Template(L"First", L"Courier New", 10, WS_CHILD);
  std::vector<std::byte> second_ = Template(L"Second", L"Courier New", 10, WS_CHILD);
};

TEST_F(EmbeddedSheets, PageKeysSwitchPagesOnlyWhenAllowed) {
  for (const BOOL allow : {TRUE, FALSE}) {
    CModelessPropertySheet sheet;
    EXPECT_TRUE(sheet.bAllowPageKeys) << "allowed after construction";
    Page first(first_);
    Page second(second_);
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    sheet.bAllowPageKeys = allow;
    Embed(sheet);
    EXPECT_EQ(sheet.GetParent(), &host_);
    SetFocus(GetDlgItem(first.m_hWnd, kEdit));
    for (UINT key : {VK_TAB, VK_NEXT, VK_PRIOR}) {
      Press({VK_CONTROL, key});
      EXPECT_EQ(sheet.GetActiveIndex(), allow ? 1 : 0) << "allowed " << allow << ", key " << key;
      if (allow) sheet.SetActivePage(0);
    }
    SetFocus(GetDlgItem(first.m_hWnd, kEdit));
    Press({VK_TAB});
    EXPECT_EQ(GetFocus(), GetDlgItem(first.m_hWnd, kSecondEdit)) << "plain Tab still moves the focus";
    sheet.DestroyWindow();
  }
}

TEST_F(EmbeddedSheets, PagesKeepTheirFontsOutsideAJapaneseInterface) {
  const ScopedLanguage english("en_US.UTF-8");
  EXPECT_FALSE(UsesJapaneseDialogFont());
  CModelessPropertySheet sheet;
  Page first(first_);
  sheet.AddPage(&first);
  Embed(sheet);
  EXPECT_EQ(FaceOf(first.m_hWnd), L"Courier New");
  sheet.DestroyWindow();
}

TEST_F(EmbeddedSheets, JapaneseInterfaceGivesEveryPageTheShellFont) {
  const ScopedLanguage japanese("ja_JP.UTF-8");
  if (!IsFontInstalled(L"MS UI Gothic")) GTEST_SKIP() << "no font answers for \"MS UI Gothic\" here";
  ASSERT_TRUE(UsesJapaneseDialogFont());
  CModelessPropertySheet sheet;
  Page first(first_);
  Page later(second_);
  sheet.AddPage(&first);
  Embed(sheet);
  AddPageEx(&sheet, &later);
  ASSERT_TRUE(sheet.SetActivePage(1));
  LONG first_height = 0;
  LONG later_height = 0;
  EXPECT_EQ(FaceOf(first.m_hWnd, &first_height), L"MS Shell Dlg");
  EXPECT_EQ(FaceOf(later.m_hWnd, &later_height), L"MS Shell Dlg") << "a page added later gets it too";
  EXPECT_EQ(first_height, later_height);
  sheet.DestroyWindow();
}

TEST_F(EmbeddedSheets, FontsAndPagesThatCannotBe) {
  EXPECT_FALSE(IsFontInstalled(L"No Such Face At All"));
  EXPECT_THROW(IsFontInstalled(L"A face name of thirty-two chars!"), std::invalid_argument);
  {
    const ScopedLanguage japanese("ja_JP.UTF-8");
    EXPECT_EQ(UsesJapaneseDialogFont(), IsFontInstalled(L"MS UI Gothic") != FALSE);
  }
  CModelessPropertySheet sheet;
  EXPECT_THROW(AddPageEx(&sheet, nullptr), std::invalid_argument);
  Page first(first_);
  sheet.AddPage(&first);
  Embed(sheet);
  CPropertyPage unreadable(999);  // no such template
  EXPECT_THROW(AddPageEx(&sheet, &unreadable), std::bad_alloc);
  EXPECT_EQ(sheet.GetPageCount(), 1);
  sheet.DestroyWindow();
}

}  // namespace
