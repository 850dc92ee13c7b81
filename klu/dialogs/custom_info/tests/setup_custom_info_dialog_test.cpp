// SPDX-License-Identifier: GPL-3.0-or-later
// The custom information editor on the headless host: its rules (type names, property names
// from labels, choices, duplicates, the checks before saving), the list loaded from the file
// and written back equal through the support library's reader, the editor boxes following the
// selection, the duplicate and bad-name messages, the 64-field limit of Add, and reordering.
#include "klu/dialogs/custom_info/setup_custom_info_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <kba/kim_info.h>

#include "klu/dialogs/custom_info/custom_field_rules.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/header.h"
#include "platform/ui/host_null.h"
#include "platform/ui/list_view.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// The closing slash matters: the rule test below counts a namespace that ends in neither a slash
// nor # as a fault, so rows made with this one pass that check.
constexpr wchar_t kNs[] = L"http://example.invalid/project/";

// Builds a sound row with a fixed prefix and namespace and no mandatory value; tests that need a
// fault overwrite one member afterwards.
KimCustomInfoRow Row(std::wstring label, std::wstring type, std::wstring choices, std::wstring property) {
  return {std::move(label), std::move(type), std::move(choices), std::move(property), L"proj", kNs, L""};
}

}  // namespace

// GoogleTest finds this printer by argument-dependent lookup, so it stands outside the unnamed
// namespace, beside the row type. The members are turned into UTF-8 because a narrow stream cannot
// print wide strings.
void PrintTo(const KimCustomInfoRow& r, std::ostream* out) {
  for (const std::wstring* t : {&r.label, &r.type, &r.choices, &r.property, &r.prefix, &r.namespace_uri, &r.mandatory})
    *out << "[" << kp::WideToUtf8(*t) << "]";
}

namespace {

TEST(CustomFieldRules, NamesChoicesDuplicatesAndFaults) {
  struct TypeCase {
    const wchar_t* name;
    const wchar_t* choices;
    CustomFieldType code;
  } const types[] = {
      {L"text", L"", kFieldText},    {L"Text", L"a;b", kFieldTextChoices}, {L"DateTime", L"", kFieldDate},
      {L"date", L"", kFieldDate},    {L"LANGALT", L"", kFieldLangAlt},     {L"textseq", L"", kFieldTextSeq},
      {L"bool", L"", kFieldBool},    {L"int", L"", kFieldInteger},         {L"real", L"x", kFieldReal},
      {L"colour", L"", kFieldText},
  };
  // Type names match in any case, and an unknown name such as "colour" falls back to text. Choices
  // change the code of a text row alone: "Text" with "a;b" becomes kFieldTextChoices, while "real"
  // with "x" stays kFieldReal.
  for (const TypeCase& c : types) EXPECT_EQ(CodeOfRow(Row(L"L", c.name, c.choices, L"P")), c.code) << c.name;
  // The way back is not one to one: text with choices is again "text", and a row read as
  // "datetime" would come back as "date".
  EXPECT_EQ(TypeNameFromCode(kFieldTextChoices), L"text");
  EXPECT_EQ(TypeNameFromCode(kFieldDate), L"date");
  EXPECT_EQ(TypeNameFromCode(kFieldReal), L"real");

  EXPECT_EQ(PropertyNameFromLabel(L"Photographer's name"), L"Photographersname");
  // Accented letters are dropped, not replaced by their base letter: of the first word only the
  // "t" is left, then the blank and the exclamation mark go too.
  EXPECT_EQ(PropertyNameFromLabel(L"\u00C9t\u00E9 2024!"), L"t2024");
  EXPECT_EQ(ChoicesFromEditText(L"a\r\n\r\nb"), L"a;b");
  // A run of line breaks makes one separator, so the four between a and b give one semicolon, but
  // the break after b still leaves one at the end.
  EXPECT_EQ(ChoicesFromEditText(L"a\r\n\r\n\r\n\r\nb\r\n"), L"a;b;");
  EXPECT_EQ(EditTextFromChoices(L"a;b"), L"a\r\nb");

  const std::vector<KimCustomInfoRow> rows = {Row(L"A", L"text", L"", L"Place"), Row(L"B", L"text", L"", L"Stage")};
  // Property and namespace are both compared without regard to case, and a row is a duplicate only
  // when both match; the result is that row's index.
  EXPECT_EQ(FindDuplicateField(rows, L"STAGE", L"HTTP://EXAMPLE.INVALID/PROJECT/", std::nullopt), 1u);
  EXPECT_FALSE(FindDuplicateField(rows, L"Stage", kNs, 1u)) << "the replaced row itself";
  EXPECT_FALSE(FindDuplicateField(rows, L"Stage", L"http://other.invalid/", std::nullopt));

  struct FaultCase {
    const char* what;
    KimCustomInfoRow row;
    std::optional<CustomFieldFault::Kind> kind;
    std::wstring value;
  };
  // Each spoiled row starts out sound and has one member changed, so the fault reported can come
  // from that member alone.
  KimCustomInfoRow noSeparator = Row(L"A", L"text", L"", L"A");
  noSeparator.namespace_uri = L"http://example.invalid/x";
  KimCustomInfoRow badPrefix = Row(L"A", L"text", L"", L"A");
  badPrefix.prefix = L"pr-x";
  KimCustomInfoRow hashEnd = Row(L"A", L"text", L"", L"A");
  hashEnd.namespace_uri = L"urn:x#";
  const FaultCase faults[] = {
      {"sound", Row(L"A", L"text", L"", L"A1"), std::nullopt, L""},
      {"a namespace ending in #", hashEnd, std::nullopt, L""},
      {"no separator at the end", noSeparator, CustomFieldFault::kNamespace, noSeparator.namespace_uri},
      {"a property with a blank", Row(L"A", L"text", L"", L"A b"), CustomFieldFault::kName, L"A b"},
      {"a prefix with a dash", badPrefix, CustomFieldFault::kName, L"pr-x"},
  };
  for (const FaultCase& c : faults) {
    const std::optional<CustomFieldFault> fault = FindRowFault({c.row});
    EXPECT_EQ(fault.has_value(), c.kind.has_value()) << c.what;
    // The check above does not stop the test on a mismatch, so both optionals are tested before
    // they are read.
    if (fault && c.kind) {
      EXPECT_EQ(fault->kind, *c.kind) << c.what;
      EXPECT_EQ(fault->value, c.value) << c.what;
    }
  }
  // The folder is compared without regard to case and as a whole name: "/opt/kelvo2/" begins with
  // the same letters but is another folder.
  EXPECT_TRUE(IsInFolder(L"/Opt/Kelvo/custominfo.xml", L"/opt/kelvo/"));
  EXPECT_FALSE(IsInFolder(L"/opt/kelvo2/custominfo.xml", L"/opt/kelvo/"));
}

// Runs the real modal dialog. Run queues the test's work first and then blocks in DoModal, so the
// work has to end by closing the dialog, with OK or a posted Cancel, or Run does not return.
class SetupCustomInfoDialog : public OwnedDialogTest {
 protected:
  SetupCustomInfoDialog() : OwnedDialogTest("Software\\KelvoSetupCustomInfoTest", L"CustomInfoOwner", {700, 600}) {}
  void SetUp() override {
    OwnedDialogTest::SetUp();
    SetShellObjects({.coordinator = &coordinator_});
  }
  // Undoes the setup in reverse order. The library's path is reset too, because it lives outside
  // the fixture and would otherwise still name this test's file in the next test.
  void TearDown() override {
    SetShellObjects({});
    KimSetCustomInfoXMLPath(nullptr, 1);
    OwnedDialogTest::TearDown();
  }
  // Runs the editor on the file; `work` acts on the open dialog.
  INT_PTR Run(const std::vector<KimCustomInfoRow>& rows, std::function<void(HWND, CSetupCustomInfoDlg&)> work) {
    // The file and the coordinator's path have to be in place before the dialog opens, since it
    // fills its list from them.
    EXPECT_TRUE(KimWriteCustomInfoFile(path_.c_str(), rows));
    coordinator_.SetCustomInfo(path_.c_str());
    CSetupCustomInfoDlg dialog(&ownerWnd_);
    // Queued before DoModal, which blocks. The window handle is read inside the callback because
    // the dialog has no window yet when the callback is registered.
    null_host::WhenIdle([&] { work(dialog.m_hWnd, dialog); });
    return dialog.DoModal();
  }
  // Answers the next message box with OK and keeps its text.
  void AnswerNextMessage() {
    // Has to be queued before the click that raises the message, because that click does not
    // return until the box is closed.
    null_host::WhenIdle([this] {
      const HWND box = GetActiveWindow();
      wchar_t text[512] = {};
      GetDlgItemTextW(box, 0xFFFF, text, 512);
      messages_.push_back(text);
      // Posted rather than sent, so the box handles it in its own message loop after this callback
      // has returned.
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
  }
  static void Type(HWND dialog, int id, const wchar_t* text) { SetDlgItemTextW(dialog, id, text); }
  // Sent, not posted: when this returns the dialog has handled the click, along with any message
  // box it showed, and its state can be checked at once.
  static void Click(HWND dialog, int id) { SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0); }
  // Selects the row (-1: every row), or clears its selection.
  static void SelectRow(HWND dialog, int row, bool on = true) {
    LVITEMW item{};
    // The mask names the bits to change and the state gives their new values, so a state of 0
    // under this mask clears both selection and focus.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = on ? LVIS_SELECTED | LVIS_FOCUSED : 0;
    SendDlgItemMessageW(dialog, CSetupCustomInfoDlg::kListId, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(&item));
  }
  static std::wstring ItemText(HWND dialog, int id) {
    wchar_t text[512] = {};
    GetDlgItemTextW(dialog, id, text, 512);
    return text;
  }
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

  CKluCoordinator coordinator_;
  // The folder name holds a blank on purpose of coverage: the path is written, stored and read
  // back with it.
  std::wstring path_ = kp::Utf8ToWide((kelvo::test::MakeTempDir("custom info") / "custominfo.xml").string());
  std::vector<std::wstring> messages_;
};

TEST_F(SetupCustomInfoDialog, EditedFieldsAreWrittenAndReadBackEqual) {
  const std::vector<KimCustomInfoRow> stored = {Row(L"Shot on", L"datetime", L"", L"ShotOn"),
                                                Row(L"Stage", L"text", L"draft;final", L"Stage")};
  std::vector<KimCustomInfoRow> shown;
  std::wstring typeOfFirst, choicesOfSecond;
  bool choicesBoxEnabled = false;
  const INT_PTR answer = Run(stored, [&](HWND dialog, CSetupCustomInfoDlg& object) {
    // Selecting a row is what fills the boxes, so each box is read right after its row is selected
    // and before the next selection replaces the contents.
    SelectRow(dialog, 0);
    typeOfFirst = ItemText(dialog, CSetupCustomInfoDlg::kTypeId);
    SelectRow(dialog, 1);
    choicesOfSecond = ItemText(dialog, CSetupCustomInfoDlg::kChoicesId);
    choicesBoxEnabled = Enabled(dialog, CSetupCustomInfoDlg::kChoicesId);
    // A new field from the defaults: its property name comes from the label.
    SelectRow(dialog, -1, false);
    Type(dialog, CSetupCustomInfoDlg::kLabelId, L"Photographer's \"name\" & co");
    Click(dialog, CSetupCustomInfoDlg::kAddId);
    // The same label again clashes with it.
    AnswerNextMessage();
    Click(dialog, CSetupCustomInfoDlg::kAddId);
    // Taken while the dialog is open, because the rows live in the list control, which goes away
    // with the window.
    shown = object.Rows();
    AnswerNextMessage();  // the file is read at the next start
    Click(dialog, IDOK);
  });
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(typeOfFirst, Text(31403)) << "datetime shows as the date type";
  EXPECT_EQ(choicesOfSecond, L"draft\r\nfinal");
  EXPECT_TRUE(choicesBoxEnabled);
  ASSERT_EQ(shown.size(), 3u);
  // The quotes and the ampersand have to survive the trip through XML in the label, while the
  // derived property name loses them along with the apostrophe and blanks. Prefix and namespace
  // are the editor's defaults, as the test typed neither.
  const KimCustomInfoRow added{L"Photographer's \"name\" & co", L"text", L"", L"Photographersnameco", L"klv",
                               kKimUserDataNamespace, L""};
  EXPECT_EQ(shown[2], added);
  // One message from the refused second Add and one from the save, in that order; a message on the
  // first Add would make it three.
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0], Text(31400));
  EXPECT_EQ(messages_[1], Text(30881));

  std::vector<KimCustomInfoRow> read;
  ASSERT_TRUE(KimReadCustomInfoFile(path_.c_str(), read));
  EXPECT_EQ(read, shown);
  EXPECT_EQ(read[0].type, L"datetime") << "a row kept as read keeps its type name";
  EXPECT_EQ(std::wstring(coordinator_.GetCustomInfo()), path_);
  EXPECT_EQ(std::wstring(KimGetCustomInfoXMLPath()), path_);
  // Makes the library itself load the written file, so the new field is checked through the query
  // for custom fields as well as through the row reader.
  KimSetCustomInfoXMLPath(path_.c_str(), 1);
  sXMPCustomFieldsInfo info = {};
  ASSERT_EQ(KimInfoGetXMPCustomFieldsInfo(111, info), 1);
  EXPECT_EQ(std::wstring(info.label), added.label);
}

TEST_F(SetupCustomInfoDialog, AFaultyFieldIsNamedAndNothingIsWritten) {
  // The faulty row comes second, after a sound one, so the check before saving has to go past the
  // first row to find it.
  KimCustomInfoRow badNamespace = Row(L"A", L"text", L"", L"A");
  badNamespace.namespace_uri = L"http://example.invalid/a";
  const std::vector<KimCustomInfoRow> stored = {Row(L"Ok", L"text", L"", L"Ok"), badNamespace};
  const INT_PTR answer = Run(stored, [&](HWND dialog, CSetupCustomInfoDlg&) {
    // Removed once the dialog has loaded it, so a file found at the end could only have been
    // written by the refused OK.
    fs::remove(fs::path(path_));
    AnswerNextMessage();
    // The refused OK leaves the dialog open, which lets the test go on to the Add case below.
    Click(dialog, IDOK);
    // An empty label's derived name is empty.
    Type(dialog, CSetupCustomInfoDlg::kLabelId, L"\u00E9\u00E8");
    AnswerNextMessage();
    Click(dialog, CSetupCustomInfoDlg::kAddId);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(answer, IDCANCEL);
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0], Text(31391));
  // The message quotes the offending name, and here that name is empty, so it shows as two quotes
  // with nothing between.
  EXPECT_NE(messages_[1].find(L"\"\""), std::wstring::npos) << kp::WideToUtf8(messages_[1]);
  EXPECT_FALSE(fs::exists(fs::path(path_))) << "nothing written";
  // None of the arguments is 120, so the result has to be a width the dialog stored when it was
  // cancelled.
  EXPECT_EQ(KbaLoadRegIntW(L"Dialogs\\SetupCustomInfo", L"Col0", 0, 0, 9999, 0), 120) << "Cancel keeps the widths";
}

TEST_F(SetupCustomInfoDialog, AddStopsAtSixtyFourFieldsButEveryRowLoads) {
  // One below the limit, at it, and above it: a longer file still loads whole, and only adding is
  // refused.
  for (const int count : {63, 64, 70}) {
    std::vector<KimCustomInfoRow> stored;
    for (int i = 0; i < count; ++i) stored.push_back(Row(L"F" + std::to_wstring(i), L"text", L"", L"F" + std::to_wstring(i)));
    int rows = 0;
    bool addEnabled = true;
    Run(stored, [&](HWND dialog, CSetupCustomInfoDlg& object) {
      rows = static_cast<int>(object.Rows().size());
      // The same label enables Add with 63 rows, so with 64 and 70 it is the number of rows that
      // keeps the button disabled.
      Type(dialog, CSetupCustomInfoDlg::kLabelId, L"More");
      addEnabled = Enabled(dialog, CSetupCustomInfoDlg::kAddId);
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(rows, count);
    EXPECT_EQ(addEnabled, count < 64) << count;
  }
}

TEST_F(SetupCustomInfoDialog, RowsMoveToTheirDropPlace) {
  struct Case {
    const char* what;
    // The target is a gap counted before the row is taken out, so 3 is the end of three rows:
    // moving 0 to 3 gives B, C, A, and moving 2 to 3 changes nothing. A target of 4 is past the
    // last gap and is ignored.
    int from, to;
    std::vector<std::wstring> order;
  } const cases[] = {
      {"the last row below the last row", 2, 3, {L"A", L"B", L"C"}},
      {"the first row after the last", 0, 3, {L"B", L"C", L"A"}},
      {"the last row to the top", 2, 0, {L"C", L"A", L"B"}},
      {"onto itself", 1, 1, {L"A", L"B", L"C"}},
      {"outside the rows", 0, 4, {L"A", L"B", L"C"}},
  };
  for (const Case& c : cases) {
    std::vector<KimCustomInfoRow> rows;
    Run({Row(L"A", L"date", L"", L"A"), Row(L"B", L"text", L"x;y", L"B"), Row(L"C", L"int", L"", L"C")},
        [&](HWND dialog, CSetupCustomInfoDlg& object) {
          // This lookup gives the dialog's own list object and not a temporary wrapper, which the
          // cast to the derived class depends on.
          CDNDListCtrl* list = static_cast<CDNDListCtrl*>(CWnd::FromHandlePermanent(
              GetDlgItem(dialog, CSetupCustomInfoDlg::kListId)));
          list->MoveRow(c.from, c.to);
          rows = object.Rows();
          PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    std::vector<std::wstring> order;
    for (const KimCustomInfoRow& row : rows) order.push_back(row.label);
    EXPECT_EQ(order, c.order) << c.what;
    for (const KimCustomInfoRow& row : rows)
      if (row.label == L"B") EXPECT_EQ(row.choices, L"x;y") << c.what << ": every column moves";
  }
}

}  // namespace

namespace {

// The list's window procedure under the test's, which keeps the size of each resize it hears.
WNDPROC listProcedure = nullptr;
// Global because a window procedure has no parameter for the test's data; the test clears it
// before use.
std::vector<LPARAM> heardSizes;
LRESULT HearingList(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) heardSizes.push_back(lParam);
  // Every message goes on to the list's own procedure, without which the list would stop working
  // under the test.
  return CallWindowProcW(listProcedure, window, message, wParam, lParam);
}

// Dragging a column's divider in the list's header ends with a resize of the list to its
// present size.
TEST_F(SetupCustomInfoDialog, TheListHearsTheEndOfAColumnDrag) {
  heardSizes.clear();
  std::vector<LPARAM> expected;
  int labelWidth = 0;
  Run({Row(L"A", L"date", L"", L"A")}, [&](HWND dialog, CSetupCustomInfoDlg&) {
    const HWND list = GetDlgItem(dialog, CSetupCustomInfoDlg::kListId);
    // Installed once the dialog is up, so the resizes of its opening layout are not recorded.
    listProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HearingList)));
    const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    RECT first{};
    SendMessageW(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    // The rectangle is in the header's coordinates but the host's mouse takes screen points; the 5
    // keeps the pointer inside the header's height.
    const auto at = [header](int x) {
      POINT point{x, 5};
      ClientToScreen(header, &point);
      return point;
    };
    // The right edge of the first column is its divider; pressing there and moving by 30 widens
    // the column by 30.
    null_host::MouseDown(at(first.right));
    null_host::MoveMouse(at(first.right + 30));
    null_host::MouseUp(at(first.right + 30));
    labelWidth = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0)) - (first.right - first.left);
    RECT client{};
    GetClientRect(list, &client);
    // Packed as WM_SIZE carries it, width in the low word and height in the high word. The single
    // entry also means that a second resize would fail the comparison.
    expected.push_back(MAKELPARAM(client.right, client.bottom));
    // The posted resize arrives before the dialog's Cancel.
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(labelWidth, 30) << "the divider was dragged";
  EXPECT_EQ(heardSizes, expected);
}

}  // namespace
