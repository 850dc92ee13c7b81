// SPDX-License-Identifier: GPL-3.0-or-later
// The template page of the print publisher on the headless host, over copies of the suite's
// own layout template with other descriptions: the templates of a category, the layout shown by
// the preview control through a view of the page engine and taken by the publication, the texts
// each template offers, templates that cannot be chosen, and what Next hands over.
#include "klu/publish/publisher/template_select_page.h"

#include "klu/publish/publisher/tests/publish_wizard_fixture.h"
#include "kba/orv_document.h"
#include "kba/orv_view.h"
#include "kba/thread_calls.h"

#include <algorithm>

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;

// Each test starts from four copies of one layout folder that differ in details.ini, so what the
// page shows can be traced to that text. SetUp writes the templates before Run opens the wizard.
// The helpers then act through the page's real controls, and Listed, Groups, Edit and DrawnColours
// read back what those controls show. The order inside a test matters: picking a category refills
// the list, and picking an item decides the preview, the texts and the Next button.
class TemplateSelectPageTest : public PublishWizardFixture {
 protected:
  TemplateSelectPageTest()
      : PublishWizardFixture("Software\\KelvoTemplateSelectPageTest", {"a.jpg", "b.jpg", "c.jpg"}) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PublishWizardFixture::SetUp());
    // The pattern ends in a name part after the last slash; cutting there leaves the folder that
    // holds the installed templates.
    std::wstring installed = CPublishTemplates::InstalledPattern();
    installed.resize(installed.rfind(L'/'));
    const fs::path layout = fs::path(kp::WideToUtf8(installed)) / "Layout.KPT";
    ASSERT_TRUE(fs::exists(layout / "layout.kvd"));
    const std::string two = kelvo::test::ReadFileBytes(layout / "details.ini");
    // A keeps its description unchanged and is the one listed as "Two Photos" under Photos, next
    // to B.
    Template(layout, "A.KPT", two);
    // The doubled backslash puts a literal backslash and n into the ini value, which the page has
    // to turn into a line break.
    Template(layout, "B.KPT",
             "[general]\nname=Notes\ncategory=Photos\nFile=layout.kvd\n[Text]\nHeader=Caption\n"
             "Description=Notes:\nDescriptionValue=line one\\nline two\n");
    // With no [Text] section, all four text groups should end up hidden and disabled.
    Template(layout, "C.KPT", "[general]\nname=Bare\ncategory=Bare\nFile=layout.kvd\n");
    // layout.kvd is still copied into this folder; it is the absent File entry that keeps the
    // template from being chosen.
    Template(layout, "D.KPT", "[general]\nname=Broken\ncategory=Broken\n");
  }
  void Template(const fs::path& from, const std::string& name, const std::string& details) {
    // The recursive copy creates the last folder of the path but not its parents, so "templates"
    // must already exist under root_ or the copy throws.
    const fs::path to = root_ / "templates" / name;
    fs::copy(from, to, fs::copy_options::recursive);
    kelvo::test::WriteFileBytes(to / "details.ini", details);
  }
  static void SelectCategory(CPublishTemplateSelect& page, const wchar_t* name) {
    const int index = page.CategoryList().FindStringExact(-1, name);
    // A fatal assertion in a helper returns from the helper alone; the calling test runs on with
    // the old category.
    ASSERT_GE(index, 0) << kp::WideToUtf8(name);
    page.CategoryList().SetCurSel(index);
    // CB_SETCURSEL sends no notification, so the page would not notice the change without this
    // hand-made CBN_SELCHANGE.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(CPublishTemplateSelect::kCategoryId, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(page.CategoryList().m_hWnd));
  }
  static CPublishTemplate* ItemTemplate(CPublishTemplateSelect& page, int item) {
    // The cast is unchecked: it relies on the page storing a CPublishTemplate pointer with each
    // item.
    return static_cast<CPublishTemplate*>(page.TemplateList().GetItemObject(item));
  }
  static void SelectItem(CPublishTemplateSelect& page, const wchar_t* name) {
    for (int i = 0; i < page.TemplateList().GetItemCount(); ++i) {
      if (ItemTemplate(page, i)->GetName() != name) continue;
      // Unlike the combo box, a list view notifies its parent of a state change itself, so no
      // message is sent by hand.
      page.TemplateList().SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      return;
    }
    ADD_FAILURE() << "not listed: " << kp::WideToUtf8(name);
  }
  // The names listed, in the catalogue's order, sorted for comparing.
  static std::vector<std::wstring> Listed(CPublishTemplateSelect& page) {
    std::vector<std::wstring> names;
    for (int i = 0; i < page.TemplateList().GetItemCount(); ++i) names.push_back(ItemTemplate(page, i)->GetName());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Each group's label as shown (empty when hidden) and whether its edit is enabled.
  static std::vector<std::wstring> Groups(CPublishTemplateSelect& page) {
    std::vector<std::wstring> shown;
    for (const auto& group : CPublishTemplateSelect::kGroups) {
      wchar_t label[64] = {};
      ::GetDlgItemTextW(page.m_hWnd, group.label, label, 64);
      // IsWindowVisible also needs visible parents, so this must run while the page is the active
      // one; otherwise each label reads as empty.
      const bool visible = ::IsWindowVisible(::GetDlgItem(page.m_hWnd, group.label)) != FALSE;
      const bool enabled = ::IsWindowEnabled(::GetDlgItem(page.m_hWnd, group.edit)) != FALSE;
      shown.push_back((visible ? std::wstring(label) : L"") + (enabled ? L" on" : L" off"));
    }
    return shown;
  }
  static std::wstring Edit(CPublishTemplateSelect& page, int group) {
    wchar_t text[256] = {};
    ::GetDlgItemTextW(page.m_hWnd, CPublishTemplateSelect::kGroups[static_cast<size_t>(group)].edit, text, 256);
    return text;
  }
  // The colours of the control's window once the document's view on it has drawn, as
  // ImageMagick counts them.
  size_t DrawnColours(IOrvDocument* document, HWND window) const {
    // Failing to reach the view gives 0, which the caller's check for more than one colour reports
    // as a failure.
    COrvSmartPtr<IOrvViewServer> server;
    COrvSmartPtr<IOrvView> view;
    if (FAILED(document->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&server))) ||
        FAILED(server->FindView(window, &view)) || !view) {
      return 0;
    }
    ::InvalidateRect(window, nullptr, TRUE);
    ::UpdateWindow(window);
    // The picture is dumped after these two calls, since a dump taken before the view has drawn
    // could show an empty control.
    view->Synchronize();
    tcProcessCalls(0);
    const std::string png = (root_ / "preview.png").string();
    if (!host::DumpSurfacePng(::GetAncestor(window, GA_ROOT), png)) return 0;
    RECT inside{};
    ::GetClientRect(window, &inside);
    ::MapWindowPoints(window, ::GetAncestor(window, GA_ROOT), reinterpret_cast<POINT*>(&inside), 2);
    // The rectangle is relative to the top window's client area, while the crop counts from the
    // window's outer corner. The difference between the two origins is added: a left edge of 10, a
    // client origin at 45 and a frame at 40 give 10 + 45 - 40 = 15.
    POINT origin{0, 0};
    ::ClientToScreen(::GetAncestor(window, GA_ROOT), &origin);
    RECT frame{};
    ::GetWindowRect(::GetAncestor(window, GA_ROOT), &frame);
    const std::string crop = std::to_string(inside.right - inside.left) + "x" + std::to_string(inside.bottom - inside.top) +
                             "+" + std::to_string(inside.left + origin.x - frame.left) + "+" +
                             std::to_string(inside.top + origin.y - frame.top);
    // %k prints the number of distinct colours in the crop, so a blank control gives 1.
    const auto ran = kelvo::test::RunProgram("/usr/local/bin/convert", {png, "-crop", crop, "-format", "%k", "info:"});
    return ran.exit_code == 0 ? std::stoul(ran.out) : 0;
  }
  static bool NextEnabled(CPublishWizard& wizard) {
    return ::IsWindowEnabled(::GetDlgItem(wizard.m_hWnd, ID_WIZNEXT)) != FALSE;
  }
};

TEST_F(TemplateSelectPageTest, ACategoryListsItsTemplatesAndTheChosenLayoutIsPreviewedWithItsTexts) {
  // Index 40 lies past the end of the list and must be stored before Run, so that the page finds
  // it when it opens.
  KbaSaveRegIntW(kPublishKey, L"TemplateCategory", 40, 0);
  Run(kTemplateLayout, nullptr, [&](CPublishWizard& wizard) {
    wizard.PressButton(PSBTN_NEXT);
    auto* page = dynamic_cast<CPublishTemplateSelect*>(wizard.GetSlotPage(kTemplateSelectSlot));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(wizard.GetActivePage(), page);
    EXPECT_EQ(page->CategoryList().GetCurSel(), 0) << "a stored category that no longer exists";
    SelectCategory(*page, L"Photos");
    EXPECT_EQ(Listed(*page), (std::vector<std::wstring>{L"Notes", L"Two Photos"}));
    EXPECT_EQ(page->GetSelectedTemplate(), ItemTemplate(*page, 0)) << "the first listed is chosen";
    SelectItem(*page, L"Two Photos");
    EXPECT_TRUE(NextEnabled(wizard));
    // The preview control shows the layout document through its view, which the publication
    // took as its template.
    CKluPreviewCtrl& control = page->Preview().GetPreviewCtrl();
    EXPECT_EQ(control.GetPageCount(), 1);
    EXPECT_EQ(control.GetCurrentPage(), 1);
    IOrvDocument* shown = wizard.GetDocument().GetTemplateDocument();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetPageCount(), 1);
    EXPECT_GT(DrawnColours(shown, control.m_hWnd), 1u) << "the view draws the page into the control";
    // The label keeps its own colon, so "Header:" plus " on" gives "Header: on"; the hidden fourth
    // group leaves just " off".
    EXPECT_EQ(Groups(*page), (std::vector<std::wstring>{L"Header: on", L"Footer: on", L"Title: on", L" off"}));
    EXPECT_EQ(Edit(*page, 0), L"{DATE}");
    EXPECT_EQ(Edit(*page, 2), L"Photo {II}");

    SelectItem(*page, L"Notes");
    // "Caption" gains a colon and "Notes:" keeps its single one, although the ini text differs.
    EXPECT_EQ(Groups(*page), (std::vector<std::wstring>{L"Caption: on", L" off", L" off", L"Notes: on"}));
    EXPECT_EQ(Edit(*page, 0), L"") << "no value given";
    EXPECT_EQ(Edit(*page, 3), L"line one\r\nline two");

    SelectCategory(*page, L"Bare");
    EXPECT_EQ(Groups(*page), (std::vector<std::wstring>{L" off", L" off", L" off", L" off"}));
    EXPECT_TRUE(NextEnabled(wizard));
    SelectCategory(*page, L"Broken");
    // The category does list the template, yet the selection is null; Next, the publication and
    // the preview follow from that.
    EXPECT_EQ(page->GetSelectedTemplate(), nullptr) << "a template without a layout file";
    EXPECT_FALSE(NextEnabled(wizard));
    EXPECT_EQ(wizard.GetDocument().GetTemplateDocument(), nullptr) << "the preview stopped, the publication reset";
    EXPECT_EQ(page->Preview().GetPreviewCtrl().GetPageCount(), -1);

    SelectCategory(*page, L"Photos");
    SelectItem(*page, L"Two Photos");
    ::SetDlgItemTextW(page->m_hWnd, CPublishTemplateSelect::kGroups[0].edit, L"Our trip");
    // Template and category are read before Next, to be compared with what the wizard and the
    // registry hold afterwards.
    CPublishTemplate* chosen = page->GetSelectedTemplate();
    const int category = page->CategoryList().GetCurSel();
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(wizard.GetActivePage(), wizard.GetSlotPage(kAutoPlaceSlot));
    EXPECT_EQ(wizard.GetAutoPlaceTemplate(), chosen);
    EXPECT_EQ(page->GetTexts()[0], L"Our trip");
    // The chosen index has replaced the stored 40.
    EXPECT_EQ(StoredInt(kPublishKey, L"TemplateCategory"), category);
  });
}

}  // namespace
