// SPDX-License-Identifier: GPL-3.0-or-later
// The metadata list: editors opened by a double click on editable rows only, values the owner
// accepts, changes or refuses, Enter, Escape and scrolling, the choices of a custom field, the
// date editor, check boxes, fitting the value column and rows freed with the list.
#include "klu/controls/lists/metadata_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kba/kim_info.h"
#include "platform/com/hresult.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;

// The empty entry between `b` and `c` is deliberate: the choice editor must not show it as a
// second blank line.
constexpr char kFields[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<custompanel>
  <element label="Stage" type="text" prefix="proj" namespace="http://example.invalid/project/" name="Stage"
           choices="a;b;;c"/>
</custompanel>
)";
// Row numbers in the order SetUp adds the rows; adding or moving a row there means changing these
// as well.
constexpr int kText = 0, kChoice = 1, kDate = 2, kFixed = 3, kBare = 4;

// A copy of what the owner was asked, taken while the message is handled, so tests can look at it
// after the editor has closed.
struct Asked {
  UINT message;
  int row;
  std::wstring text;
  SYSTEMTIME time;
};

// Holds a metadata list whose owner is a logged window. The handler set in SetUp plays the owner:
// it records each question in asked_, may change the text through replacement_ and answers with
// accept_, which a test sets before it ends an edit.
class MetadataListTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(0, 0, 100, 0);
    const std::filesystem::path file = kelvo::test::MakeTempDir("fields") / "custominfo.xml";
    kelvo::test::WriteFileBytes(file, kFields);
    // The custom field definitions are read from this file until TearDown resets the path.
    KimSetCustomInfoXMLPath(kp::Utf8ToWide(file.string()).c_str(), 1);
    log_.SetHandler([this](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      // Only the two questions about an edit are answered here; any other message gets no answer
      // from this handler.
      if (message != WM_METADATA_SETTEXT && message != WM_METADATA_SETDATE) return std::nullopt;
      auto* result = reinterpret_cast<MetadataEditResult*>(lParam);
      // Recorded before the replacement is written, so asked_ holds what the editor proposed and
      // not what the owner made of it.
      asked_.push_back(Asked{message, result->row, result->text, result->time});
      // The answer goes back in the list's own buffer. `size` counts characters, and one is held
      // back for the closing zero.
      if (!replacement_.empty()) wcsncpy(result->text, replacement_.c_str(), static_cast<size_t>(result->size) - 1);
      return accept_;
    });
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 420, 300, nullptr,
                             nullptr, nullptr, nullptr);
    // Attaches a CWnd to the logged window so that it can be the list's parent; TearDown detaches
    // it again before the window is destroyed.
    parent_.SubclassWindow(owner_);
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, RECT{10, 10, 400, 160},
                             &parent_, 50));
    list_.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    list_.InsertColumn(0, L"Field", LVCFMT_LEFT, 180);
    list_.InsertColumn(1, L"Value", LVCFMT_LEFT, 150);
    // The widths 180 and 20 of the outer columns are the 200 that the fitting test subtracts.
    list_.InsertColumn(2, L"", LVCFMT_LEFT, 20);
    list_.Init(0, L"-");
    AddRow(L"Project", L"Kelvo", MLE_TEXT, 0);
    // The value `zzz` is none of the choices in kFields, so the editor has to add it.
    AddRow(L"Stage", L"zzz", MLE_CHOICE, 109);
    AddRow(L"Shot on", L"01/02/2024 10:00:00", MLE_DATE, 0);
    AddRow(L"Fixed", L"42", MLE_NONE, 0);
    // This row gets no record at all, unlike the fixed one, whose record says MLE_NONE. The list
    // has to cope with both.
    list_.InsertItem(kBare, L"Bare");
  }
  void TearDown() override {
    // The list goes first, while its parent and the theme still exist.
    list_.DestroyWindow();
    parent_.UnsubclassWindow();
    DestroyWindow(owner_);
    KimSetCustomInfoXMLPath(nullptr, 1);
    theThemeManager.Release();
  }
  // Appends a row with its record. The record is passed to the list as item data and belongs to it
  // from then on: the list frees it with the row, and a test must not delete it.
  void AddRow(const wchar_t* name, const wchar_t* value, int kind, int field) {
    const int row = list_.InsertItem(list_.GetItemCount(), name);
    list_.SetItemText(row, 1, value);
    auto* record = new MetadataRow{};
    record->editKind = kind;
    record->fieldId = field;
    if (kind == MLE_DATE) {
      // The fields run year, month, day of the week, day: Thursday, 1 February 2024, 10:00, the
      // same moment as the row's text, which puts the day first.
      const SYSTEMTIME time{2024, 2, 4, 1, 10, 0, 0, 0};
      SystemTimeToFileTime(&time, &record->date);
    }
    list_.SetItemData(row, reinterpret_cast<DWORD_PTR>(record));
  }
  // A point 10 pixels into the value cell at half its height, in screen coordinates for the mouse
  // helpers.
  POINT OnValue(int row) const {
    const RECT cell = list_.ValueRect(row);
    POINT p{cell.left + 10, (cell.top + cell.bottom) / 2};
    ClientToScreen(list_.m_hWnd, &p);
    return p;
  }
  // Like OnValue, but x counts from the left edge of the row, so a test can aim at the check box
  // or at the name.
  POINT OnName(int row, int x) const {
    RECT bounds{};
    list_.GetItemRect(row, &bounds, LVIR_BOUNDS);
    POINT p{bounds.left + x, (bounds.top + bounds.bottom) / 2};
    ClientToScreen(list_.m_hWnd, &p);
    return p;
  }
  std::wstring Value(int row) const { return list_.GetItemText(row, 1).GetString(); }
  void Key(UINT vk) { null_host::PressKey(vk); }

  null_host::Scope host_;
  null_host::MessageLog log_{L"MetadataOwner"};
  HWND owner_ = nullptr;
  CWnd parent_;
  CMetadataListCtrl list_;
  std::vector<Asked> asked_;
  LRESULT accept_ = 1;
  std::wstring replacement_;
};

TEST_F(MetadataListTest, OnlyEditableRowsOpenAnEditorAndNotLeftOfTheName) {
  null_host::DoubleClick(OnName(kText, 10));  // on the check box's side of the name
  EXPECT_EQ(nullptr, list_.GetTextEditor());
  // Two ways of not being editable: a record that says so, and no record.
  for (const int row : {kFixed, kBare}) {
    null_host::DoubleClick(OnValue(row));
    EXPECT_EQ(nullptr, list_.GetTextEditor()) << row;
    EXPECT_EQ(-1, list_.GetEditedRow()) << row;
  }
  null_host::DoubleClick(OnValue(kText));
  ASSERT_NE(nullptr, list_.GetTextEditor());
  EXPECT_EQ(kText, list_.GetEditedRow());
  // The editor needs the focus, since the other tests type into it without clicking it first.
  EXPECT_EQ(list_.GetTextEditor()->m_hWnd, GetFocus());
  EXPECT_EQ(kMetadataEditorId, static_cast<UINT>(GetDlgCtrlID(list_.GetTextEditor()->m_hWnd)));
  CString shown;
  list_.GetTextEditor()->GetWindowText(shown);
  EXPECT_STREQ(L"Kelvo", shown.GetString());
}

TEST_F(MetadataListTest, EnterAsksTheOwnerWhoMayChangeOrRefuseTheText) {
  struct Case {
    LRESULT accept;
    const wchar_t* replacement;
    const wchar_t* shown;
  };
  // The cases build on each other: the last one is refused and must still show `Changed`, which
  // the second one left in the row.
  for (const Case& c : {Case{1, L"", L"Hello"}, Case{1, L"Changed", L"Changed"}, Case{0, L"", L"Changed"}}) {
    accept_ = c.accept;
    replacement_ = c.replacement;
    null_host::DoubleClick(OnValue(kText));
    ASSERT_NE(nullptr, list_.GetTextEditor());
    // The typed text must replace the old value, not follow it: the owner is asked about `Hello`
    // and not `KelvoHello`.
    null_host::TypeText(L"Hello");
    Key(VK_RETURN);
    EXPECT_EQ(nullptr, list_.GetTextEditor());
    ASSERT_FALSE(asked_.empty());
    EXPECT_EQ(static_cast<UINT>(WM_METADATA_SETTEXT), asked_.back().message);
    EXPECT_EQ(kText, asked_.back().row);
    EXPECT_EQ(L"Hello", asked_.back().text);
    EXPECT_EQ(c.shown, Value(kText));
  }
}

TEST_F(MetadataListTest, EscapeScrollingAndOverlongTextsAskNothing) {
  null_host::DoubleClick(OnValue(kText));
  null_host::TypeText(L"Lost");
  Key(VK_ESCAPE);
  EXPECT_EQ(nullptr, list_.GetTextEditor());
  null_host::DoubleClick(OnValue(kText));
  null_host::TypeText(L"Lost too");
  // Turning the wheel over another row closes the editor and drops the text, just as Escape does.
  null_host::Wheel(OnValue(kFixed), -WHEEL_DELTA);
  EXPECT_EQ(nullptr, list_.GetTextEditor());
  null_host::DoubleClick(OnValue(kText));
  // Set directly, because an edit control's limit on typing does not apply to SetWindowText. All
  // 256 characters reach EndEdit, which must drop them without asking.
  list_.GetTextEditor()->SetWindowText(std::wstring(256, L'x').c_str());
  list_.EndEdit();
  EXPECT_EQ(nullptr, list_.GetTextEditor());
  // Checked once for all three ways, as any question asked along the way would still be in asked_.
  EXPECT_TRUE(asked_.empty());
  EXPECT_EQ(L"Kelvo", Value(kText));
}

TEST_F(MetadataListTest, ChoicesOfTheFieldWithTheValueAddedLast) {
  null_host::DoubleClick(OnValue(kChoice));
  ASSERT_NE(nullptr, list_.GetChoiceEditor());
  auto& combo = *list_.GetChoiceEditor();
  std::vector<std::wstring> entries;
  for (int i = 0; i < combo.GetCount(); ++i) {
    CString entry;
    combo.GetLBText(i, entry);
    entries.emplace_back(entry.GetString());
  }
  // From `a;b;;c` come a blank entry in front, then a, b and c; the row's own `zzz` follows at
  // index 4 and is the one selected.
  EXPECT_EQ((std::vector<std::wstring>{L"", L"a", L"b", L"c", L"zzz"}), entries);
  EXPECT_EQ(4, combo.GetCurSel());
  // Index 2 is `b`, as the blank entry takes index 0.
  combo.SetCurSel(2);
  Key(VK_RETURN);
  ASSERT_EQ(1u, asked_.size());
  EXPECT_EQ(L"b", asked_[0].text);
  EXPECT_EQ(L"b", Value(kChoice));
}

TEST_F(MetadataListTest, TheDateEditorKeepsTheDateOnEscapeAndAsksOnEnter) {
  auto* record = reinterpret_cast<MetadataRow*>(list_.GetItemData(kDate));
  // A copy, because the record itself is what an accepted edit changes.
  const FILETIME before = record->date;
  null_host::DoubleClick(OnValue(kDate));
  ASSERT_NE(nullptr, list_.GetDateEditor());
  SYSTEMTIME shown{};
  list_.GetDateEditor()->GetTime(&shown);
  EXPECT_EQ(2024, shown.wYear);
  EXPECT_EQ(2, shown.wMonth);
  // 9 July 2025, 08:30:15. The day of the week is left at 0, which the conversion to a FILETIME
  // ignores.
  const SYSTEMTIME later{2025, 7, 0, 9, 8, 30, 15, 0};
  list_.GetDateEditor()->SetTime(&later);
  // The new date is already in the editor here; Escape must keep it out of the record and ask
  // nothing.
  Key(VK_ESCAPE);
  EXPECT_EQ(before.dwLowDateTime, record->date.dwLowDateTime);
  EXPECT_TRUE(asked_.empty());
  null_host::DoubleClick(OnValue(kDate));
  list_.GetDateEditor()->SetTime(&later);
  Key(VK_RETURN);
  ASSERT_EQ(1u, asked_.size());
  EXPECT_EQ(static_cast<UINT>(WM_METADATA_SETDATE), asked_[0].message);
  EXPECT_EQ(2025, asked_[0].time.wYear);
  EXPECT_EQ(L"09/07/2025 08:30:15", asked_[0].text);
  EXPECT_EQ(L"09/07/2025 08:30:15", Value(kDate));
  SYSTEMTIME stored{};
  // An accepted date has to reach both places: the text in the cell and the record from which the
  // next edit starts.
  FileTimeToSystemTime(&record->date, &stored);
  EXPECT_EQ(2025, stored.wYear);
  EXPECT_EQ(15, stored.wSecond);
}

TEST_F(MetadataListTest, TheCheckBoxTogglesAndTheValueColumnFits) {
  EXPECT_FALSE(list_.GetCheck(kFixed));
  // 8 pixels in is on the check box and toggles it; 40 pixels in is on the name and must leave it
  // as it is.
  null_host::Click(OnName(kFixed, 8));
  EXPECT_TRUE(list_.GetCheck(kFixed));
  null_host::Click(OnName(kFixed, 40));
  EXPECT_TRUE(list_.GetCheck(kFixed));
  // Set before the resize, since the column is fitted when the list changes size.
  list_.bFitValueColumn = 1;
  list_.MoveWindow(10, 10, 300, 100);
  RECT client{};
  GetClientRect(list_.m_hWnd, &client);
  // The value column gets what the other two leave, client width less 180 and 20.
  EXPECT_EQ(client.right - 200, list_.GetColumnWidth(1));
  list_.MoveWindow(10, 10, 150, 100);
  // At a width of 150 nothing is left, as 150 less 200 is negative, so the column stops at its
  // minimum of 20.
  EXPECT_EQ(20, list_.GetColumnWidth(1));
}

TEST_F(MetadataListTest, RowsAreFreedWithTheirRowsAndTheWindow) {
  // Rows go in three ways: through the list's own call, through the plain item call and all at
  // once, where the row without a record is among them.
  list_.DeleteRow(kText);
  EXPECT_EQ(4, list_.GetItemCount());
  list_.DeleteItem(0);  // deleted by the owner directly: the record goes too
  EXPECT_EQ(3, list_.GetItemCount());
  list_.DeleteAllRows();
  EXPECT_EQ(0, list_.GetItemCount());
  // Left in place on purpose, so that TearDown destroys a list that still owns a record.
  AddRow(L"Kept", L"", MLE_TEXT, 0);
  EXPECT_EQ(L"", Value(0));  // the placeholder is only drawn
}

}  // namespace

namespace {

// The leftmost column of `area` in the canvas that holds a pixel darker than mid grey, or -1.
int FirstDarkColumn(HDC dc, const RECT& area) {
  // Goes column by column, so the first dark pixel found is in the leftmost column. Green alone
  // stands for brightness, which is enough for greyish text.
  for (int x = area.left; x < area.right; ++x) {
    for (int y = area.top; y < area.bottom; ++y) {
      if (GetGValue(GetPixel(dc, x, y)) < 128) return x;
    }
  }
  return -1;
}

}  // namespace

TEST_F(MetadataListTest, TextAfterATabStartsAtTheNextSixtyPixelStop) {
  // Turns the check boxes off, so the name starts at the cell's left inset and the expected
  // positions need not allow for a box.
  list_.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's context: a new memory context holds a monochrome bitmap, and one
  // compatible with it would have no colours.
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 30);
  ReleaseDC(nullptr, screen);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  // Name before the stop, after one stop and, past the first stop, at the second.
  for (const auto& [name, stop] : {std::pair{L"\tX", 60}, std::pair{L"Ab\tX", 60}, std::pair{L"A long name\tX", 120}}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    list_.SetItemText(kFixed, 0, name);
    // Calls the drawing code directly, with the row placed at the top left of the bitmap instead
    // of at its place in the list.
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_LISTVIEW;
    draw.itemID = kFixed;
    draw.hDC = dc;
    draw.rcItem = RECT{0, 0, 400, 20};
    list_.DrawItem(&draw);
    // Where the X after the tab starts: past the text before it, at the stop.
    const std::wstring before = std::wstring(name).substr(0, std::wstring(name).find(L'\t'));
    // Skips the glyphs before the tab, which would otherwise be found first: the inset of 3, one
    // more pixel and the measured width of that text. With nothing before the tab the search
    // starts at 0.
    const int from = before.empty() ? 0 : 3 + 1 + [&] {
      SIZE size{};
      // The width must be measured in the list's font, whatever font DrawItem left in the context.
      SelectObject(dc, reinterpret_cast<HFONT>(list_.SendMessage(WM_GETFONT)));
      GetTextExtentPoint32W(dc, before.c_str(), static_cast<int>(before.size()), &size);
      return static_cast<int>(size.cx);
    }();
    // Ends at 180, the width of the first column, so that the value `42` in the next one is not
    // taken for the X.
    const int x = FirstDarkColumn(dc, RECT{from, 0, 180, 20});
    // Stops count from the inset: for the stop at 60 the X has to begin between 63 and 65, for the
    // one at 120 between 123 and 125.
    EXPECT_GE(x, 3 + stop);
    EXPECT_LE(x, 3 + stop + 2) << "a glyph's side bearing at most";
  }
  // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
  // first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

namespace {

// The height of a list's rows as the metadata list answers it for the font.
int RowHeightOf(HFONT font) {
  // Measures in a context of its own, so the expected height does not come from the list being
  // tested.
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  DeleteDC(dc);
  return metrics.tmHeight + metrics.tmExternalLeading + 4;
}

// Needs at least two rows: the distance between their tops must equal the height of the first,
// with no gap or overlap.
int ShownRowHeight(const CListCtrl& list) {
  RECT first{}, second{};
  list.GetItemRect(0, &first, LVIR_BOUNDS);
  list.GetItemRect(1, &second, LVIR_BOUNDS);
  EXPECT_EQ(second.top - first.top, first.bottom - first.top) << "rows follow each other";
  return first.bottom - first.top;
}

// The pixels of a window's client area as it shows them, as packed RGB.
std::string ShownRgb(HWND hwnd) {
  // Three bytes a pixel, row after row from the top without padding. This is the layout the
  // converter reads and writes as 8-bit `rgb:`, so the strings can be compared byte for byte.
  RECT client{};
  GetClientRect(hwnd, &client);
  const HDC dc = GetDC(hwnd);
  std::string rgb;
  for (int y = 0; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      rgb += {static_cast<char>(GetRValue(c)), static_cast<char>(GetGValue(c)), static_cast<char>(GetBValue(c))};
    }
  }
  ReleaseDC(hwnd, dc);
  return rgb;
}

}  // namespace

// The rows are as high as the list's font and its external leading, and 4 more: for a list made
// by the owner, after its font changes, and for one made elsewhere and subclassed later.
TEST_F(MetadataListTest, RowsAreAsHighAsTheFontAndItsLeadingAndFourPixels) {
  const HFONT large = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"DejaVu Sans");
  EXPECT_EQ(ShownRowHeight(list_), RowHeightOf(reinterpret_cast<HFONT>(list_.SendMessage(WM_GETFONT))));
  list_.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(large), TRUE);
  EXPECT_EQ(ShownRowHeight(list_), RowHeightOf(large));
  EXPECT_NE(RowHeightOf(large), 20 + 2) << "the list's own height would pass";

  // Created and given its font before the class is attached, so CMetadataListCtrl sees neither the
  // creation nor WM_SETFONT and has to set the row height when it subclasses the window.
  const HWND made = CreateWindowExW(0, WC_LISTVIEWW, nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED,
                                    10, 170, 300, 100, owner_, reinterpret_cast<HMENU>(51), nullptr, nullptr);
  ASSERT_NE(made, nullptr);
  SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(large), TRUE);
  CMetadataListCtrl later;
  ASSERT_TRUE(later.SubclassWindow(made));
  later.InsertColumn(0, L"Field", LVCFMT_LEFT, 180);
  later.InsertItem(0, L"One");
  later.InsertItem(1, L"Two");
  EXPECT_EQ(ShownRowHeight(later), RowHeightOf(large));
  later.DestroyWindow();
  DeleteObject(large);
}

// The rows on the headless host: checked and unchecked names, the placeholder of an empty
// editable value, the marker of the editable rows from the dialogs' language module, a row's
// own colour and the selection; with KELVO_WRITE_GOLDENS set to a folder the picture is
// written there instead, to be looked at and copied into tests/data.
TEST_F(MetadataListTest, RowsMatchTheirGolden) {
  HMODULE module = nullptr;
  ASSERT_EQ(LoadLanguageResourceDll("KBARes", &module), S_OK);
  list_.Init(module, 3148, L"(none)");
  // The module is gone before anything is painted, so the picture also shows that Init took the
  // marker out of it.
  FreeLanguageResourceDll(module);
  list_.SetItemText(kText, 1, L"");
  list_.SetCheck(kText, TRUE);
  list_.SetCheck(kDate, TRUE);
  // Written straight into the record, which still belongs to the list. The list is not told, hence
  // the full repaint below.
  reinterpret_cast<MetadataRow*>(list_.GetItemData(kFixed))->background = RGB(255, 240, 200);
  list_.SetItemState(kChoice, LVIS_SELECTED, LVIS_SELECTED);
  // 150, 200 and 20 make 370 of the list's 390 pixels, so all three columns are in the picture.
  list_.SetColumnWidth(0, 150);
  list_.SetColumnWidth(1, 200);
  InvalidateRect(list_.m_hWnd, nullptr, TRUE);
  UpdateWindow(list_.m_hWnd);
  RECT client{};
  list_.GetClientRect(&client);
  const std::string shown = ShownRgb(list_.m_hWnd);
  // Raw pixels carry no dimensions, so the converter has to be given them.
  const std::string size = std::to_string(client.right) + "x" + std::to_string(client.bottom);
  const std::filesystem::path raw = kelvo::test::MakeTempDir("rows") / "rows.rgb";
  kelvo::test::WriteFileBytes(raw, shown);
  const std::filesystem::path golden = kelvo::test::SourceDir() / "klu/controls/lists/tests/data/metadata_rows.png";
  // In this mode nothing is compared: the test writes the picture and ends there.
  if (const char* write = std::getenv("KELVO_WRITE_GOLDENS")) {
    const auto made = kelvo::test::RunProgram(
        "/usr/bin/convert", {"-size", size, "-depth", "8", "rgb:" + raw.string(), (std::filesystem::path(write) / "metadata_rows.png").string()});
    EXPECT_EQ(made.exit_code, 0) << made.err;
    return;
  }
  const auto decoded = kelvo::test::RunProgram("/usr/bin/convert", {golden.string(), "-depth", "8", "rgb:-"});
  ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
  const auto identified = kelvo::test::RunProgram("/usr/bin/identify", {"-format", "%wx%h", golden.string()});
  EXPECT_EQ(identified.out, size);
  // Has to stop the test on a mismatch: with a shorter golden the loop below would start past its
  // end, and std::string::compare throws for that.
  ASSERT_EQ(decoded.out.size(), shown.size());
  size_t differing = 0;
  // Compares whole pixels, three bytes at a time, so a pixel that differs in two channels counts
  // once.
  for (size_t i = 0; i < shown.size(); i += 3) differing += shown.compare(i, 3, decoded.out, i, 3) != 0;
  EXPECT_EQ(differing, 0u) << "pixels that differ from " << golden;
}
