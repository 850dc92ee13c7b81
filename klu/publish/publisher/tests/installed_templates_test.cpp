// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's own print templates where the catalogue looks: each listed under its type only,
// and its layout document loaded by the page engine in its page format with what was drawn.
#include "klu/publish/publisher/page_format.h"
#include "klu/publish/publisher/publish_template.h"
#include "klu/publish/publisher/tests/publication_fixture.h"
#include "klu/utils/ini_registry.h"

namespace {

class InstalledTemplatesTest : public PublicationTest {
 protected:
  // The names of the installed templates of the type.
  static std::vector<std::wstring> Names(const CPublishTemplates& catalogue) {
    std::vector<std::wstring> names;
    for (const auto& entry : catalogue.GetTemplates()) names.push_back(entry->GetName());
    return names;
  }
};

TEST_F(InstalledTemplatesTest, EachTemplateIsListedUnderItsTypeAndItsLayoutLoads) {
  // What each role layer holds as drawn: layers are matched by name when a document loads, so a
  // template saved with nameless layers comes back with everything in its first layer.
  const struct {
    int type;
    const wchar_t* name;
    std::vector<size_t> objects;  // per role layer, from the frame background on
  } cases[] = {{kGeneralLayoutTemplate, L"Two Photos", {1, 2, 0, 2, 0, 1, 1, 1, 0, 0}},
               {kCalendarTemplate, L"Month Calendar", {0, 1, 1, 0, 0, 0, 0, 0, 0, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    CPublishTemplates catalogue;
    catalogue.Scan(CPublishTemplates::InstalledPattern(), c.type);
    ASSERT_EQ(Names(catalogue), std::vector<std::wstring>{c.name});
    const std::wstring copy = catalogue.GetTemplates().front()->Extract(L"");
    ASSERT_FALSE(copy.empty());
    wchar_t file[260] = {};
    IniGetStringW(L"General", L"File", L"", file, 260, (copy + L"details.ini").c_str());
    ASSERT_STREQ(file, L"layout.kvd");
    COrvSmartPtr<IUnknown> loaded;
    ASSERT_EQ(model_->GetGlobal()->LoadDocument(nullptr, (copy + file).c_str(), &loaded, 0, 0, 0, 0, 0), S_OK);
    COrvSmartPtr<IOrvDocument> document;
    ASSERT_EQ(loaded->QueryInterface(IID_IOrvDocument, reinterpret_cast<void**>(&document)), S_OK);
    EXPECT_EQ(document->GetPageCount(), 1);
    tagORVPAGESETUP setup{};
    ASSERT_TRUE(ReadPageSetup(document.get(), setup));
    EXPECT_EQ(setup.page_width, 210000);
    EXPECT_EQ(setup.page_height, 297000);
    std::vector<size_t> objects;
    for (size_t layer = 0; layer < c.objects.size(); ++layer)
      objects.push_back(LayerObjects(document.get(), 1, static_cast<int>(layer)).size());
    EXPECT_EQ(objects, c.objects);
  }
}

}  // namespace
