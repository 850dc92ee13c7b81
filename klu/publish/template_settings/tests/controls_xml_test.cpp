// SPDX-License-Identifier: GPL-3.0-or-later
// The controls.xml reader over small template folders: the variables every item makes, the
// stored values that replace the defaults, its verdict on documents beside xmllint's, external
// entities and DTDs outside the folder never read; with a parent window on the headless host,
// the pages listed with their depths, the containers, the layout and the change reports.
#include "klu/publish/template_settings/controls_xml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/publish/template_settings/field_controls.h"
#include "klu/publish/template_settings/template_variables.h"
#include "platform/ui/button.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Runs LoadControlsXml on a controls.xml written into a temporary template folder and checks what
// it leaves behind. The tests on the plain fixture pass no windows and look at the variable list
// alone. The window fixture loads the shared document into a real parent and page list during
// SetUp, and its tests then work the live controls and read the variables and change reports that
// follow.
std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }
std::string Narrow(const std::wstring& text) { return kp::WideToUtf8(text); }

// The document most tests share, with one case for each reading rule. From the expected results
// below, a page inside a container, the unknown FOO element and a field outside the pages make no
// variable, and neither does VOID. cTitle appears twice on purpose, and cGPSLink takes the name of
// the variable the reader adds itself.
constexpr char kControls[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<PAGES>
  <PAGE cLabel="Look" iIndent="50">
    <LINE cVarName="cTitle" cVarDefault="Photos" cLabel="Title"/>
    <CONT cLabel="Sizes" bHorizontal="TRUE" iIndent="30">
      <SPIN cVarName="fScale" cVarDefault="2.5"/>
      <COLR cVarName="cBack" cVarDefault="#FF8000"/>
      <PAGE cLabel="In a container"><LINE cVarName="cNever"/></PAGE>
    </CONT>
    <CCNT><COLR cVarName="cDecimal" cVarDefault="32768"/><COLR cVarName="cHex" cVarDefault="0x10"/></CCNT>
    <CHCK cVarName="bCapital" cVarDefault="TRUE"/><CHCK cVarName="bMixed" cVarDefault="True"/>
    <TEXT cVarName="cFooter" cVarDefault="ignored">the footer</TEXT>
    <COMB cVarName="cStyle" cVarDefault="b">a

b
</COMB>
    <VOID cLabel="A note"/>
    <FOO><LINE cVarName="cInsideFoo"/></FOO>
    <PAGE cLabel="Inner"><LINE cVarName="cInner" cVarDefault="in"/></PAGE>
  </PAGE>
  <PAGE>
    <LINE cVarName="cUntitled" cVarDefault="u"/>
    <PAGE cLabel="Below untitled"><PATH cVarName="cFolder"/><FILE cVarName="cFile"/></PAGE>
  </PAGE>
  <LINE cVarName="cOutsidePages"/>
  <PAGE cLabel="Twice"><LINE cVarName="cTitle" cVarDefault="again"/><LINE cVarName="cGPSLink" cVarDefault="own"/></PAGE>
</PAGES>
)";

// Gives each test a fresh folder below a root of its own, so that files can be put both inside the
// template's folder and just outside it.
class ControlsXmlTest : public ShellDialogTest {
 protected:
  ControlsXmlTest() : ShellDialogTest("Software\\KelvoControlsXmlTest") {}
  void SetUp() override {
    // A fatal failure in the base only leaves the base's SetUp; the macro makes this one stop as
    // well.
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    root_ = kelvo::test::MakeTempDir("controls-xml");
    folder_ = root_ / "Look.KHT";
    fs::create_directories(folder_);
  }
  // Each call overwrites the same controls.xml, so a test can load several documents one after
  // another from the same place.
  std::wstring Write(const std::string& bytes) {
    kelvo::test::WriteFileBytes(folder_ / "controls.xml", bytes);
    return Wide(folder_ / "controls.xml");
  }
  // Joins all variables in list order as name:kind=text, so that one comparison covers their
  // number, order, kind and value. The text fScale:2=2.500000 is a real with its six decimals.
  static std::string Describe(const CVariables& variables) {
    std::string text;
    for (const auto& variable : variables.GetList()) {
      text += Narrow(variable->GetName()) + ":" + std::to_string(variable->GetKind()) + "=" +
              Narrow(variable->GetString()) + ";";
    }
    return text;
  }
  fs::path root_, folder_;
};

// No store is set, so the values are those of the document. The colour #FF8000 becomes 33023
// because red is the low byte: 255 + 128 * 256. Plain 32768 and 0x10 are taken as numbers, only
// the exact TRUE makes a default true, and the footer takes its element's content over
// cVarDefault.
TEST_F(ControlsXmlTest, WithoutAWindowEveryItemMakesItsVariableWithTheFilesDefault) {
  CVariables variables;
  LoadControlsXml(nullptr, Write(kControls), nullptr, 1.0, 1.0, variables, L"");
  EXPECT_EQ(Describe(variables),
            "cTitle:3=Photos;fScale:2=2.500000;cBack:1=33023;cDecimal:1=32768;cHex:1=16;bCapital:0=true;"
            "bMixed:0=false;cFooter:3=the footer;cStyle:3=b;cInner:3=in;cUntitled:3=u;cFolder:3=;cFile:3=;"
            "cTitle:3=again;cGPSLink:3=own;cGPSLink:3=" + Narrow(LoadText(30709)) + ";");
  // The document's own cGPSLink stands before the one the reader appends, and GetValue returns the
  // first of a name.
  EXPECT_EQ(Narrow(variables.GetValue(kGpsLinkVariable)), "own");
}

TEST_F(ControlsXmlTest, StoredValuesReplaceTheDefaults) {
  // The doubled backslash puts the two characters \n into the file, which loading turns into a
  // line feed.
  kelvo::test::WriteFileBytes(root_ / "settings.ini",
                              "[Bright]\ncTitle=\"!STRING:Holidays\\n2026\"\ncBack=255\nbCapital=false\n"
                              "cGPSLink=\"!STRING:stored link\"\n");
  CVariables variables;
  // The store is set before the load, because each variable reads its value at the moment it is
  // added.
  variables.SetStore(Wide(root_ / "settings.ini"), L"Bright", 65001);
  LoadControlsXml(nullptr, Write(kControls), nullptr, 1.0, 1.0, variables, L"");
  EXPECT_EQ(Narrow(variables.GetValue(L"cTitle")), "Holidays\n2026");
  // Positions 2 and 5 are cBack and bCapital, counted in the order the test above lists.
  EXPECT_EQ(variables.GetList()[2]->GetInt(), 255);
  EXPECT_EQ(variables.GetList()[5]->GetBool(), 0);
  // The last entry is the map link variable the reader adds, which takes its stored value like the
  // document's own.
  EXPECT_EQ(Narrow(variables.GetList().back()->GetString()), "stored link");
}

// Declares just PAGES, PAGE and LINE, and requires cVarName on a line. A SPIN element or a bare
// LINE therefore makes a document invalid while it is still well formed.
constexpr char kDtd[] = "<!ELEMENT PAGES (PAGE*)>\n<!ELEMENT PAGE (LINE*)>\n<!ATTLIST PAGE cLabel CDATA #IMPLIED>\n"
                        "<!ELEMENT LINE EMPTY>\n<!ATTLIST LINE cVarName CDATA #REQUIRED cVarDefault CDATA #IMPLIED>\n";

TEST_F(ControlsXmlTest, ItsVerdictOnADocumentIsXmllintsAndADtdOutsideTheFolderIsRefused) {
  // The same DTD goes to three places, so the outcome of those cases depends on where it is found
  // and not on what it declares.
  kelvo::test::WriteFileBytes(folder_ / "controls.dtd", kDtd);
  fs::create_directories(folder_ / "schema");
  kelvo::test::WriteFileBytes(folder_ / "schema" / "controls.dtd", kDtd);
  kelvo::test::WriteFileBytes(root_ / "outside.dtd", kDtd);
  const std::string body = "<PAGES><PAGE cLabel=\"One\"><LINE cVarName=\"cOne\" cVarDefault=\"1\"/></PAGE></PAGES>";
  // Well formed, but SPIN is not in the DTD, so it has to fail wherever that DTD is applied.
  const std::string undeclared = "<PAGES><PAGE cLabel=\"One\"><LINE cVarName=\"cOne\"/><SPIN cVarName=\"f\"/></PAGE></PAGES>";
  const std::string internal = "<!DOCTYPE PAGES [" + std::string(kDtd) + "]>";
  // The oracle flag says whether xmllint must agree with the verdict, and loads says whether the
  // document's items are expected.
  const struct {
    std::string document;
    bool xmllintIsTheOracle;
    bool loads;
  } cases[] = {
      {"<!DOCTYPE PAGES SYSTEM \"controls.dtd\">" + body, true, true},
      {"<!DOCTYPE PAGES SYSTEM \"schema/controls.dtd\">" + body, true, true},
      {"<!DOCTYPE PAGES SYSTEM \"controls.dtd\">" + undeclared, true, false},
      {"<!DOCTYPE PAGES SYSTEM \"controls.dtd\"><PAGES><PAGE cLabel=\"x\"><LINE/></PAGE></PAGES>", true, false},
      {"<!DOCTYPE PAGE SYSTEM \"controls.dtd\">" + body, true, false},
      {"<!DOCTYPE PAGES SYSTEM \"missing.dtd\">" + body, true, false},
      {internal + body, true, true},
      {internal + undeclared, true, false},
      {"<!DOCTYPE PAGES SYSTEM \"controls.dtd\"><PAGES><PAGE>", true, false},
      {"<PAGES><PAGE cLabel=\"a\" cLabel=\"b\"/></PAGES>", true, false},
      // Not xmllint's business: a DTD it would fetch or read from elsewhere, and no DTD at all.
      {"<!DOCTYPE PAGES SYSTEM \"../outside.dtd\">" + body, false, false},
      {"<!DOCTYPE PAGES SYSTEM \"" + (root_ / "outside.dtd").string() + "\">" + body, false, false},
      {"<!DOCTYPE PAGES SYSTEM \"http://127.0.0.1:9/controls.dtd\">" + body, false, false},
      {"<!DOCTYPE PAGES SYSTEM \"file://" + (folder_ / "controls.dtd").string() + "\">" + body, false, false},
      {body, false, true},
  };
  for (const auto& c : cases) {
    const std::wstring path = Write("<?xml version=\"1.0\"?>\n" + c.document);
    // A new list for each case, as the check below counts the variables.
    CVariables variables;
    LoadControlsXml(nullptr, path, nullptr, 1.0, 1.0, variables, L"");
    // A document that loads gives cOne and the map link variable, hence 2; a refused one leaves
    // the map link alone, hence 1.
    EXPECT_EQ(variables.GetList().size(), c.loads ? 2u : 1u) << c.document;
    if (!c.xmllintIsTheOracle) continue;
    // With --valid xmllint checks against the DTD and with --nonet it stays off the network; its
    // exit code is 0 only when the document passes.
    const auto xmllint = kelvo::test::RunProgram("/usr/bin/xmllint", {"--valid", "--noout", "--nonet", Narrow(path)});
    EXPECT_EQ(xmllint.exit_code == 0, c.loads) << c.document << "\n" << xmllint.err;
  }
}

// One external general entity and one external parameter entity point at files inside the
// template's own folder, so it is not their place that keeps them out.
TEST_F(ControlsXmlTest, ExternalEntitiesAreNeverRead) {
  kelvo::test::WriteFileBytes(folder_ / "secret.txt", "SECRET-BYTES");
  kelvo::test::WriteFileBytes(folder_ / "secret.dtd", "<!ENTITY leak \"SECRET-DTD\">");
  CVariables variables;
  LoadControlsXml(nullptr,
                  Write("<?xml version=\"1.0\"?>\n<!DOCTYPE PAGES [<!ELEMENT PAGES ANY><!ELEMENT PAGE ANY>"
                        "<!ELEMENT TEXT ANY><!ELEMENT LINE EMPTY><!ATTLIST PAGE cLabel CDATA #IMPLIED>"
                        "<!ATTLIST TEXT cVarName CDATA #IMPLIED>"
                        "<!ATTLIST LINE cVarName CDATA #IMPLIED cVarDefault CDATA #IMPLIED>"
                        "<!ENTITY own \"inner\"><!ENTITY file SYSTEM \"" + (folder_ / "secret.txt").string() +
                        "\"><!ENTITY % dtd SYSTEM \"" + (folder_ / "secret.dtd").string() + "\"> %dtd;]>\n"
                        "<PAGES><PAGE cLabel=\"p\"><TEXT cVarName=\"cText\">&own;&file;</TEXT>"
                        "<LINE cVarName=\"cLine\" cVarDefault=\"&own;\"/></PAGE></PAGES>"),
                  nullptr, 1.0, 1.0, variables, L"");
  const std::string script = Narrow(variables.GetScriptText());
  EXPECT_EQ(script.find("SECRET"), std::string::npos) << script;
  // Shows that the document did load and that an internal entity is still expanded; without this,
  // a refused document would pass the check above too.
  EXPECT_EQ(Narrow(variables.GetValue(L"cLine")), "inner") << script;
}

// A window that counts the change reports of its controls, each with the value then stored,
// and hosts settings pages as the settings page does.
class ReportCounter : public CWnd, public CTemplateSettingsHost {
 public:
  std::vector<std::string> reports;
  HWND GetTabHost() override { return m_hWnd; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The message carries the control in wParam. It ends here with 0, and everything else goes on
    // to CWnd.
    if (message == kCtrlChangedMessage) {
      const auto* control = reinterpret_cast<CCtrlWnd*>(wParam);
      // The text is taken while the message is handled, so a report sent before the value was
      // stored would show the old one.
      reports.push_back(control->GetVariable() != nullptr ? Narrow(control->GetVariable()->GetString()) : "?");
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class ControlsXmlWindowTest : public ControlsXmlTest {
 protected:
  // The parent has to exist first, since both the page list and the page windows are created under
  // it. The two scales differ, 1.5 and 2.0, so that a mix-up of width and height shows in the
  // layout test.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ControlsXmlTest::SetUp());
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Settings", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr));
    ASSERT_TRUE(pages_.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 200, 200), &parent_, 100));
    LoadControlsXml(&pages_, Write(kControls), &parent_, 1.5, 2.0, variables_, L"");
  }
  void TearDown() override {
    // The pages go first, while their parent window and the variables still exist; the combo box
    // and the parent follow, and the base fixture comes last.
    pages_.Clear();
    pages_.DestroyWindow();
    parent_.DestroyWindow();
    ControlsXmlTest::TearDown();
  }
  template <typename Control>
  static Control* Find(CCtrlWnd* page, const std::string& name) {
    // Anything but a container ends the search here, so the recursion below can be tried on each
    // child. The search goes depth first and returns the first control with both the wanted type
    // and the variable name.
    auto* container = dynamic_cast<CCtrlContainer*>(page);
    if (container == nullptr) return nullptr;
    for (const auto& child : container->Children()) {
      if (auto* found = dynamic_cast<Control*>(child.get());
          found != nullptr && found->GetVariable() != nullptr && Narrow(found->GetVariable()->GetName()) == name) {
        return found;
      }
      if (auto* inner = Find<Control>(child.get(), name)) return inner;
    }
    return nullptr;
  }

  ReportCounter parent_;
  CPagesCombo pages_;
  CVariables variables_;
};

TEST_F(ControlsXmlWindowTest, PagesAreListedInDocumentOrderWithTheirDepthsAndTheMapPageLast) {
  std::string listed;
  for (int i = 0; i < pages_.GetPageCount(); ++i) {
    listed += Narrow(pages_.GetTitle(i)) + "/" + std::to_string(pages_.GetDepth(i)) + ";";
    // A nested page's window is also a direct child of the parent; the nesting shows only in the
    // depth.
    EXPECT_EQ(::GetParent(pages_.GetPage(i)->m_hWnd), parent_.m_hWnd);
    // The combo box item carries its page's pointer, so an entry leads straight to the window it
    // stands for.
    EXPECT_EQ(static_cast<CCtrlWnd*>(pages_.GetItemDataPtr(i)), pages_.GetPage(i));
  }
  // The page without a label is not listed, yet the page inside it is and keeps its depth of 1.
  EXPECT_EQ(listed, "Look/0;Inner/1;Below untitled/1;Twice/0;" + Narrow(LoadText(30720)) + "/0;");
  // An untitled page's own items are left out with their variables in the windowed run.
  EXPECT_EQ(variables_.GetValue(L"cUntitled"), L"");
  EXPECT_EQ(variables_.GetValue(L"cInner"), L"in");
  // A container with a label gets a caption whichever of the two names it has.
  auto* look = dynamic_cast<CCtrlContainer*>(pages_.GetPage(0));
  ASSERT_NE(look, nullptr);
  // The eight are the title line, the two containers, the two check boxes, the footer, the combo
  // box and the note. FOO is left out and Inner is a page of its own.
  ASSERT_EQ(look->Children().size(), 8u);
  EXPECT_NE(dynamic_cast<CCaptCtrlContainer*>(look->Children()[1].get()), nullptr);
  EXPECT_EQ(dynamic_cast<CCaptCtrlContainer*>(look->Children()[2].get()), nullptr);
  EXPECT_NE(dynamic_cast<CCtrlContainer*>(look->Children()[2].get()), nullptr);
  // This container has bHorizontal="TRUE" in the document.
  EXPECT_EQ(dynamic_cast<CCtrlContainer*>(look->Children()[1].get())->IsRow(), 1);
  // Clearing the list destroys the page windows.
  const HWND first = pages_.GetPage(0)->m_hWnd;
  // The handle is taken beforehand, since the list no longer has a page to ask after this call.
  pages_.Clear();
  EXPECT_FALSE(::IsWindow(first));
  EXPECT_EQ(pages_.GetCount(), 0);
}

TEST_F(ControlsXmlWindowTest, AFieldStoresEachChangeAndReportsItOnceAfterwards) {
  // Filling the fields with their defaults during the load must not count as a change.
  EXPECT_TRUE(parent_.reports.empty());
  CCtrlWnd* look = pages_.GetPage(0);
  auto* title = Find<CLineCtrl>(look, "cTitle");
  ASSERT_NE(title, nullptr);
  CString shown;
  title->Edit().GetWindowText(shown);
  EXPECT_EQ(Narrow(shown.GetString()), "Photos");
  title->Edit().SetWindowText(L"Summer");
  // The whole list is compared, so a second report for the same change would fail here.
  EXPECT_EQ(parent_.reports, std::vector<std::string>{"Summer"});

  auto* colour = Find<CColrCtrl>(look, "cBack");
  ASSERT_NE(colour, nullptr);
  colour->Edit().GetWindowText(shown);
  EXPECT_EQ(Narrow(shown.GetString()), "#FF8000");
  colour->Edit().SetWindowText(L"#0000FF");
  // Typed as red, green, blue, but held with blue in the high byte: 255 * 65536 is 16711680, the
  // button's 0xFF0000.
  EXPECT_EQ(colour->GetVariable()->GetInt(), 16711680);
  EXPECT_EQ(colour->Button().GetColor(), 0xFF0000u);

  auto* check = Find<CChckCtrl>(look, "bCapital");
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->Button().GetCheck(), BST_CHECKED);
  // The box starts out checked, so one click clears it.
  check->Button().SendMessage(BM_CLICK);
  EXPECT_EQ(check->GetVariable()->GetBool(), 0);

  auto* combo = Find<CCombCtrl>(look, "cStyle");
  ASSERT_NE(combo, nullptr);
  // The element's content gives "a", an empty line and "b"; the final line break adds no item. The
  // default "b" is therefore at index 2.
  EXPECT_EQ(combo->Combo().GetCount(), 3);
  EXPECT_EQ(combo->Combo().GetCurSel(), 2);

  auto* footer = Find<CTextCtrl>(look, "cFooter");
  ASSERT_NE(footer, nullptr);
  footer->Edit().SetWindowText(L"one\r\ntwo");
  // One entry for each of the four changes, in order; looking at the combo box added none.
  EXPECT_EQ(parent_.reports, (std::vector<std::string>{"Summer", "16711680", "false", "one\r\ntwo"}));
  EXPECT_NE(Narrow(variables_.GetScriptText()).find("var cFooter = \"one\\ntwo\";"), std::string::npos);
}

TEST_F(ControlsXmlWindowTest, TabInAMultiLineFieldMovesOnAndAComboKeepsATextThatIsNoItem) {
  CCtrlWnd* look = pages_.GetPage(0);
  look->ShowCtrl(nullptr);
  auto* footer = Find<CTextCtrl>(look, "cFooter");
  ASSERT_NE(footer, nullptr);
  ::SetFocus(footer->Edit().m_hWnd);
  ASSERT_EQ(::GetFocus(), footer->Edit().m_hWnd);
  footer->Edit().SendMessage(WM_KEYDOWN, VK_TAB, 0);
  // A real Tab key press brings a character message after the key message. It is sent to the field
  // as well, to show that no tab gets into the text.
  footer->Edit().SendMessage(WM_CHAR, L'\t', 0);
  EXPECT_NE(::GetFocus(), footer->Edit().m_hWnd);
  // The focus has to reach another control and not just leave this one.
  EXPECT_NE(::GetFocus(), nullptr);
  EXPECT_EQ(Narrow(footer->GetVariable()->GetString()), "the footer");
  EXPECT_TRUE(parent_.reports.empty());

  // Declared before the combo box, so that the parent outlives its child when the test ends.
  CCtrlContainer page(CtrlSetup{&parent_, 1.5, 2.0, 0, L"", L"", nullptr}, nullptr);
  CVariable* style = variables_.AddString(L"cOther", L"zebra");
  const CombCtrlOptions options{0, L"apple\nbanana"};
  CCombCtrl combo(CtrlSetup{&page, 1.5, 2.0, 0, L"", L"", style}, &options);
  // No item is selected, and the variable keeps its text rather than taking the first item's.
  EXPECT_EQ(combo.Combo().GetCurSel(), -1);
  EXPECT_EQ(Narrow(style->GetString()), "zebra");
  // A field made without a label shows a lone colon.
  wchar_t label[8] = {};
  ::GetDlgItemTextW(combo.m_hWnd, 0xFFFF, label, 8);
  EXPECT_EQ(Narrow(label), ":");
}

TEST_F(ControlsXmlWindowTest, AColumnsLastControlTakesTheRoomThatIsLeft) {
  auto* look = dynamic_cast<CCtrlContainer*>(pages_.GetPage(0));
  ASSERT_NE(look, nullptr);
  // Taller than the controls need, so that there is room left over to give to the last one.
  look->PlaceCtrl(nullptr, CRect(0, 0, 500, 360));
  look->ShowCtrl(nullptr);
  RECT last{}, first{};
  ::GetWindowRect(look->Children().back()->m_hWnd, &last);
  ::GetWindowRect(look->Children().front()->m_hWnd, &first);
  RECT page{};
  ::GetWindowRect(look->m_hWnd, &page);
  EXPECT_EQ(last.bottom, page.bottom);
  EXPECT_EQ(first.right - first.left, 500);
  // A line field's extent: 60 units, its indent and 6 wide, 14 high, at 1.5 and 2 pixels a unit.
  EXPECT_EQ(first.bottom - first.top, 28);
  // The 50 is the page's iIndent: 116 units at 1.5 make 174 pixels, and the added half rounds to
  // the nearest.
  EXPECT_EQ(look->Children().front()->GetExtent().Width(), static_cast<int>((60 + 50 + 6) * 1.5 + 0.5));
  EXPECT_TRUE(::IsWindowVisible(look->Children().front()->m_hWnd));
  look->HideCtrl(nullptr);
  // A window counts as visible only while its parents are, so hiding the page is enough.
  EXPECT_FALSE(::IsWindowVisible(look->Children().front()->m_hWnd));
}

}  // namespace
