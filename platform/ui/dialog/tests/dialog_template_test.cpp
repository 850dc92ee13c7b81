// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/dialog/tests/dialog_test_support.h"

namespace {

using namespace dialog_test;

using DialogTemplate = DialogTest;

// Creates dialogs from templates in memory and checks the windows that come out: their class,
// text, style, place and creation data. Most tests describe a dialog with Spec and Item and let
// CreateTestDialog make it, while ClassicTemplate writes the older layout word by word. Expected
// positions rest on ShellFontUnits, which measures the font through GDI, so that MapDialogRect is
// not just compared with itself. RecordCreateParams leaves its finding in g_create_params, which a
// test clears before it creates the control.
std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

// The 52-letter rule on the 8-point shell font at 96 DPI, measured here on its own.
POINT ShellFontUnits() {
  HDC dc = CreateCompatibleDC(nullptr);
  // 8 points at 96 DPI are 8 * 96 / 72 = 10.67, so 11 pixels; the minus sign asks for character
  // height rather than cell height.
  HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg 2");
  HGDIOBJ previous = SelectObject(dc, font);
  SIZE extent{};
  TEXTMETRICW metrics{};
  GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &extent);
  GetTextMetricsW(dc, &metrics);
  // The font must be out of the DC before it can be deleted.
  SelectObject(dc, previous);
  DeleteObject(font);
  DeleteDC(dc);
  // 52 letters divided by 26 give twice the average width, and adding 1 before halving rounds up.
  // An extent of 286 gives 11, then 12 / 2 = 6.
  return POINT{(extent.cx / 26 + 1) / 2, metrics.tmHeight};
}

TEST_F(DialogTemplate, CreatesEveryItemWithItsClassTextStyleAndPlace) {
  dialog_ = CreateTestDialog(Spec({
      Item(kStatic, L"&Name:", 100, 0, 7, 9, 40, 8),
      Item(kEdit, L"initial", 101, WS_TABSTOP | WS_BORDER, 50, 7, 100, 12),
      Item(kButton, L"OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 40, 90),
  }));
  ASSERT_NE(dialog_, nullptr);
  wchar_t class_name[16] = {};
  GetClassNameW(dialog_, class_name, 16);
  EXPECT_STREQ(class_name, L"#32770");
  EXPECT_EQ(TextOf(dialog_), L"Test dialog");

  HWND edit = GetDlgItem(dialog_, 101);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(ClassOf(edit), kEdit);
  EXPECT_EQ(TextOf(edit), L"initial");
  EXPECT_EQ(GetParent(edit), dialog_);
  const auto style = static_cast<DWORD>(GetWindowLongW(edit, GWL_STYLE));
  // Compares only the three bits of interest, as the window may carry others.
  EXPECT_EQ(style & (WS_CHILD | WS_TABSTOP | WS_BORDER), WS_CHILD | WS_TABSTOP | WS_BORDER);
  EXPECT_EQ(TextOf(GetDlgItem(dialog_, 100)), L"&Name:");
  EXPECT_EQ(ClassOf(GetDlgItem(dialog_, IDOK)), kButton);

  // Positions and sizes are the template's dialog units in the template font.
  const POINT units = ShellFontUnits();
  // The edit's place as corners: 50 + 100 = 150 and 7 + 12 = 19.
  RECT expected{50, 7, 150, 19};
  ASSERT_TRUE(MapDialogRect(dialog_, &expected));
  // A horizontal unit is a quarter of the average width, a vertical one an eighth of the height,
  // both rounded to nearest. With a font of 6 by 13 the corner is (300 + 2) / 4 = 75 and (91 + 4)
  // / 8 = 11.
  EXPECT_EQ(expected.left, (50 * units.x + 2) / 4);
  EXPECT_EQ(expected.top, (7 * units.y + 4) / 8);
  RECT actual{};
  GetWindowRect(edit, &actual);
  // GetWindowRect answers in screen coordinates; the rectangle is mapped to the dialog's client
  // area as two points.
  MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&actual), 2);
  EXPECT_EQ(actual.left, expected.left);
  EXPECT_EQ(actual.top, expected.top);
  EXPECT_EQ(actual.right - actual.left, expected.right - expected.left);
  EXPECT_EQ(actual.bottom - actual.top, expected.bottom - expected.top);
  RECT client{};
  GetClientRect(dialog_, &client);
  // The template's size is that of the client area; caption and border come on top of it.
  RECT dialog_size{0, 0, 200, 120};
  MapDialogRect(dialog_, &dialog_size);
  EXPECT_EQ(client.right, dialog_size.right);
  EXPECT_EQ(client.bottom, dialog_size.bottom);

  // Controls get the dialog's font, which the dialog answers too.
  const LRESULT font = SendMessageW(dialog_, WM_GETFONT, 0, 0);
  EXPECT_NE(font, 0);
}

TEST_F(DialogTemplate, DialogBaseUnitsFollowTheSystemFont) {
  const LONG units = GetDialogBaseUnits();
  EXPECT_GT(LOWORD(static_cast<DWORD>(units)), 0);
  // Width is in the low word and height in the high word, and a letter is taller than it is wide
  // on average.
  EXPECT_GT(HIWORD(static_cast<DWORD>(units)), LOWORD(static_cast<DWORD>(units)));
  RECT rect{0, 0, 4, 8};
  SetLastError(0);
  // Dialog units need a dialog's font, so a plain window is refused and the error says why.
  EXPECT_FALSE(MapDialogRect(CreateOwner(), &rect));
  EXPECT_EQ(GetLastError(), ERROR_WINDOW_NOT_DIALOG);
}

// Writes a classic DLGTEMPLATE by hand: the style first, predefined class ordinals and
// creation data whose first word counts itself.
std::vector<WORD> ClassicTemplate() {
  std::vector<WORD> words;
  const auto dword = [&](DWORD value) {
    // The low word goes first, as a DWORD lies in little-endian memory.
    words.push_back(LOWORD(value));
    words.push_back(HIWORD(value));
  };
  const auto text = [&](const char16_t* value) {
    for (; *value != 0; ++value) words.push_back(*value);
    words.push_back(0);
  };
  dword(WS_POPUP | WS_CAPTION | DS_SETFONT);
  dword(0);
  // Must agree with the number of items the loop below writes.
  words.push_back(2);  // items
  for (const WORD value : {0, 0, 100, 50}) words.push_back(value);
  words.push_back(0);  // menu
  words.push_back(0);  // class
  text(u"Classic");
  // The point size and face name are here only because the style has DS_SETFONT; without it the
  // reader would take them for the first item.
  words.push_back(8);
  text(u"MS Shell Dlg");
  for (const WORD id : {WORD{7}, WORD{8}}) {
    // An odd count of 2-byte words ends off a 4-byte boundary, so one word of padding follows.
    if (words.size() % 2) words.push_back(0);  // items start on 4-byte boundaries
    dword(WS_CHILD | WS_VISIBLE | (id == 7 ? WS_TABSTOP : 0));
    dword(0);
    for (const WORD value : {5, 5, 40, 12}) words.push_back(value);
    words.push_back(id);
    // 0xFFFF says that the next word is a class ordinal and not the start of a class name.
    words.push_back(0xFFFF);
    words.push_back(id == 7 ? 0x0080 : 0x0082);  // Button, Static
    text(id == 7 ? u"Push" : u"Label");
    if (id == 7) {
      // The count is in bytes and includes its own word: 2 + 2 = 4.
      words.push_back(4);  // creation data: the count and one word
      words.push_back(0xBEEF);
    } else {
      words.push_back(0);
    }
  }
  return words;
}

// The first three bytes of the creation data, copied while they are valid.
std::vector<std::byte> g_create_params;

LRESULT RecordCreateParams(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_CREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  const auto* data = static_cast<const std::byte*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
  // Reads exactly three bytes, so a control of this class needs at least that much creation data,
  // or none at all.
  g_create_params = data != nullptr ? std::vector<std::byte>(data, data + 3) : std::vector<std::byte>();
  return 0;
}

TEST_F(DialogTemplate, ReadsTheClassicLayoutWithClassOrdinals) {
  const std::vector<WORD> words = ClassicTemplate();
  // The words must stay alive until this call returns, because the template is read in place.
  dialog_ = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), nullptr,
                                       TestDialogProc, 0);
  ASSERT_NE(dialog_, nullptr);
  EXPECT_EQ(TextOf(dialog_), L"Classic");
  EXPECT_EQ(ClassOf(GetDlgItem(dialog_, 7)), L"Button");
  EXPECT_EQ(TextOf(GetDlgItem(dialog_, 7)), L"Push");
  EXPECT_EQ(ClassOf(GetDlgItem(dialog_, 8)), L"Static");
  EXPECT_EQ(TextOf(GetDlgItem(dialog_, 8)), L"Label");
}

TEST_F(DialogTemplate, HandsCreationDataToTheControl) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = RecordCreateParams;
  wc.lpszClassName = L"DialogTestCreateParams";
  // The class has to exist before the dialog is made, since creation looks it up by name.
  RegisterClassExW(&wc);
  kp::ui::DialogItemSpec item = Item(L"DialogTestCreateParams", L"", 5, 0, 0, 0);
  item.creation_data = {std::byte{1}, std::byte{2}, std::byte{3}};
  g_create_params.clear();
  dialog_ = CreateTestDialog(Spec({item}));
  ASSERT_NE(dialog_, nullptr);
  EXPECT_EQ(g_create_params, item.creation_data);
}

TEST_F(DialogTemplate, FailsWhenAControlCannotBeMadeUnlessToldNotTo) {
  const std::vector<std::byte> missing_class =
      kp::ui::DialogTemplateBytes(Spec({Item(L"NoSuchClass", L"", 5, 0, 0, 0)}));
  EXPECT_EQ(CreateDialogIndirectParamW(nullptr, AsTemplate(missing_class), nullptr, TestDialogProc, 0), nullptr);
  // The item that fails comes first, which shows that creation goes on to the ones after it.
  kp::ui::DialogSpec tolerant = Spec({Item(L"NoSuchClass", L"", 5, 0, 0, 0), Item(kButton, L"OK", IDOK, 0, 0, 0)},
                                     DS_NOFAILCREATE);
  dialog_ = CreateTestDialog(tolerant);
  ASSERT_NE(dialog_, nullptr);
  EXPECT_EQ(GetDlgItem(dialog_, 5), nullptr);
  EXPECT_NE(GetDlgItem(dialog_, IDOK), nullptr);
}

TEST_F(DialogTemplate, TemplatesFromModulesAreNamedByNumber) {
  SetLastError(0);
  EXPECT_EQ(CreateDialogParamW(nullptr, L"NAMED", nullptr, TestDialogProc, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  // A modal call reports failure as -1, since it has no window handle to return.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(100), nullptr, TestDialogProc, 0), -1);
}

TEST_F(DialogTemplate, ControlDialogsBecomePanelsInsideTheirParent) {
  HWND owner = CreateOwner();
  kp::ui::DialogSpec panel = Spec({Item(kEdit, L"", 1, WS_TABSTOP, 5, 5)}, 0);
  // Replaces the style that Spec chose. WS_CAPTION is asked for on purpose, to see that DS_CONTROL
  // takes it away.
  panel.style = WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT | WS_CAPTION;
  panel.x = 4;
  panel.y = 4;
  HWND inner = CreateTestDialog(panel, owner);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(GetParent(inner), owner);
  EXPECT_EQ(GetWindowLongW(inner, GWL_STYLE) & WS_CAPTION, 0);
  // This extended style is what lets the parent's Tab order run through the panel's controls.
  EXPECT_NE(GetWindowLongW(inner, GWL_EXSTYLE) & WS_EX_CONTROLPARENT, 0);
  // The panel is a child of the owner and goes with it.
  DestroyWindow(owner);
}

}  // namespace
