// SPDX-License-Identifier: GPL-3.0-or-later
// The publication built from a template: the template's layers completed, the master content
// and the per-page texts of the output pages, pages added and deleted, header and footer fields
// filled per page, and templates whose text layers do not match their frames.
#include "klu/publish/publisher/page_format.h"
#include "klu/publish/publisher/publish_object_writers.h"
#include "klu/publish/publisher/publisher_settings.h"
#include "klu/publish/publisher/tests/publication_fixture.h"

namespace {

// Builds publications from a template on the fixture's model and checks layers, texts, page count
// and frame numbers of the output. A template comes from GridTemplate, which lets the model
// generate it, or from HandMade, which draws a document object by object for the test to hand to
// SetTemplate. The template has to be in place before BuildPublication, and the tests append or
// delete pages on the output that this leaves in the model. Both helpers draw their text bands in
// the shared style band_, and the tests read results back with LayerObjects, Corners and Texts.
class PublishDocumentTest : public PublicationTest {
 protected:
  // A grid template of two cells with header, footer and titles; its background on the master.
  void GridTemplate() {
    // The 2, 1 pair gives two frames a page, which the frame numbers in the tests rely on: with
    // zero-based numbering the last frame is 1 after one page and 5 after three. A failing ASSERT
    // leaves just this helper, and the calling test runs on.
    ASSERT_EQ(model_->GenerateGrid(0xDDDDDD, 100000, 150000, 10000, 10000, 10000, 10000, 2, 1, 2000, 2000, nullptr,
                                   {&band_, nullptr}, {&band_, nullptr}, {&band_, nullptr}, {}, nullptr),
              1);
  }
  // A blank template whose page 1 has a text band in each layer listed, and two frames.
  COrvSmartPtr<IOrvDocument> HandMade(std::initializer_list<int> textLayers) {
    COrvSmartPtr<IOrvDocument> document;
    document.Attach(CreateBlankTemplate(model_->GetGlobal(), 100000, 100000, 0, 0, 0, 0));
    COrvSmartPtr<IOrvTransportCore> core;
    // EXPECT is used here because gtest's ASSERT macros need a function returning void, and this
    // one returns the document.
    EXPECT_EQ(document->QueryInterface(IID_IOrvTransportCore, reinterpret_cast<void**>(&core)), S_OK);
    void* channel = nullptr;
    EXPECT_EQ(core->OpenMappedDocumentChannel(&channel), S_OK);
    const RECT page = PageRect(document.get());
    int y = page.top;
    for (int layer : textLayers) {
      // y moves down before the band is written, so the lines lie 5000, 10000 and so on below the
      // page's top; even a fifth band at 25000 starts above the frames at 40000. A layer listed
      // twice gets two bands.
      EXPECT_EQ(WriteTextFrame(core.get(), channel, 1, &band_, nullptr, layer, page.left, y += 5000, 50000, L"t"), 1);
    }
    // WriteTextFrame is told its layer, but WriteStyledRectangle is not: it draws at the active
    // position, so page and layer must be set before the frames are written.
    EXPECT_TRUE(WriteActivePosition(core.get(), channel, 1, kLayerPhotoPlaceholders));
    for (int i = 0; i < 2; ++i) {
      const int x = page.left + 10000 + 40000 * i;
      // The frames span 10000 to 40000 and 50000 to 80000 from the page's left edge. Pen and fill
      // are both -1, which would write nothing, so the last argument forces the object.
      EXPECT_TRUE(
          WriteStyledRectangle(core.get(), channel, x, page.top + 40000, x + 30000, page.top + 80000, -1, 0, -1, 1));
    }
    core->CloseChannel(channel, 0);
    return document;
  }
  GridTextStyle band_ = Band();
};

TEST_F(PublishDocumentTest, ATemplateGetsEveryLayerUpToTen) {
  COrvSmartPtr<IUnknown> made;
  ASSERT_EQ(model_->GetGlobal()->CreateDocument(&made, 0, 0), S_OK);
  ASSERT_EQ(model_->SetTemplate(made.get(), -1, -1, -1, -1, -1, -1), 1);
  COrvSmartPtr<IOrvVirtualLayers> layers;
  ASSERT_EQ(model_->GetTemplateDocument()->GetVirtualLayers(&layers), S_OK);
  int32_t lowest = 0, last = 0;
  ASSERT_EQ(layers->GetLayerRange(&lowest, &last), S_OK);
  EXPECT_EQ(last, 10);
  // Properties answers in the order of the ids, so values[0] is the visibility and values[1] the
  // printing of the layer.
  const uint32_t ids[] = {kLayerVisible, kLayerPrintable};
  int64_t values[2] = {};
  ASSERT_EQ(layers->Properties(0, kLayerBlocks, ids, values, 2), S_OK);
  EXPECT_EQ(values[0], 0) << "the markup layer is hidden";
  EXPECT_EQ(values[1], 0) << "and not printed";
  EXPECT_EQ(model_->GetBlocks().Blocks().size(), 0u) << "no markup, no blocks";
}

TEST_F(PublishDocumentTest, BuildsPagesWithMasterContentAndPageTexts) {
  GridTemplate();
  ASSERT_EQ(model_->BuildPublication(0), 1);
  IOrvDocument* output = model_->GetOutputDocument();
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(model_->GetOutputPageCount(), 1);
  // Page 0 addresses the master and page 1 the first output page. The background must be on
  // exactly one of them, or it would be drawn twice.
  EXPECT_EQ(LayerObjects(output, 0, kLayerFrameBackground).size(), 1u) << "the background is master content";
  EXPECT_TRUE(LayerObjects(output, 1, kLayerFrameBackground).empty());
  EXPECT_EQ(LayerObjects(output, 1, kLayerPhotoTitles).size(), 2u);
  EXPECT_EQ(LayerObjects(output, 1, kLayerHeader).size(), 1u);
  EXPECT_TRUE(LayerObjects(output, 1, kLayerPhotoPlaceholders).empty()) << "frames live on only as geometry";
  // Comparing the corner points catches titles that were copied but shifted, which the object
  // count above cannot show.
  EXPECT_EQ(Flat(Corners(output, 1, kLayerPhotoTitles)), Flat(Corners(model_->GetTemplateDocument(), 1, 3)))
      << "copied in place";
  COrvSmartPtr<IOrvVirtualLayers> layers;
  ASSERT_EQ(output->GetVirtualLayers(&layers), S_OK);
  int32_t lowest = 0, last = 0;
  ASSERT_EQ(layers->GetLayerRange(&lowest, &last), S_OK);
  // The output's layers end at 8, while a completed template runs to 10.
  EXPECT_EQ(last, 8);
  const uint32_t id = kLayerName;
  int64_t name = 0;
  ASSERT_EQ(layers->Properties(0, 8, &id, &name, 1), S_OK);
  // The name property comes back as the address of a narrow string in the 64-bit value, hence the
  // cast through intptr_t.
  EXPECT_STRNE(reinterpret_cast<const char*>(static_cast<intptr_t>(name)), "Base") << "the engine's base layer";
  int last_frame = 0;
  EXPECT_EQ(model_->GetLastFrameIndex(last_frame), 1);
  EXPECT_EQ(last_frame, 1);
}

TEST_F(PublishDocumentTest, HeadersAndFootersShowTheirPageOfAll) {
  // The texts must be set before the grid is generated, because generating already writes them,
  // expanded, into the template's page: the header there reads "Page 1 of 1".
  model_->SetTextTemplates(L"Page {PAGE} of {PAGES}", L"{PAGE}|{II}|{IC}", nullptr, nullptr);
  GridTemplate();
  ASSERT_EQ(Texts(model_->GetTemplateDocument(), 1, kLayerHeader), std::vector<std::wstring>{L"Page 1 of 1"});
  ASSERT_EQ(model_->BuildPublication(1), 1);
  ASSERT_EQ(model_->AppendPage(1), 1);
  ASSERT_EQ(model_->AppendPage(2), 1);
  IOrvDocument* output = model_->GetOutputDocument();
  ASSERT_EQ(output->GetPageCount(), 3);
  // Filling comes after the last page is appended, since {PAGES} stands for the total and an
  // earlier fill could not know of three pages.
  model_->FillHeadersAndFooters();
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    EXPECT_EQ(Texts(output, page, kLayerHeader),
              std::vector<std::wstring>{L"Page " + std::to_wstring(page) + L" of 3"});
    // {II} and {IC} are photo numbers and do not apply to a whole page, so they turn into "-":
    // page 2 gives "2|-|-".
    EXPECT_EQ(Texts(output, page, kLayerFooter), std::vector<std::wstring>{std::to_wstring(page) + L"|-|-"});
  }
  int last = 0;
  model_->GetLastFrameIndex(last);
  EXPECT_EQ(last, 5);
  // The expected list holds one empty string, not nothing: the header object stays in the template
  // and just its text is gone.
  EXPECT_EQ(Texts(model_->GetTemplateDocument(), 1, kLayerHeader), std::vector<std::wstring>{L""})
      << "the template's texts were cleared";
}

TEST_F(PublishDocumentTest, DeletingPagesKeepsTheFramesInStep) {
  GridTemplate();
  ASSERT_EQ(model_->BuildPublication(0), 1);
  EXPECT_EQ(model_->DeletePage(1), 0) << "the only page stays";
  ASSERT_EQ(model_->AppendPage(1), 1);
  // The two pages hold frames 0 to 3. Deleting page 1 must renumber those of page 2 to 0 and 1, so
  // frame 1 is then found on page 1 at index 1 and frame 2 no longer exists. Pages count from one,
  // frames and indexes from zero.
  ASSERT_EQ(model_->DeletePage(1), 1);
  EXPECT_EQ(model_->GetOutputPageCount(), 1);
  int last = 0;
  model_->GetLastFrameIndex(last);
  EXPECT_EQ(last, 1);
  int page = 0, index = 0;
  EXPECT_NE(model_->FindFrame(1, &page, &index), nullptr);
  EXPECT_EQ(page, 1);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(model_->FindFrame(2, &page, &index), nullptr);
}

TEST_F(PublishDocumentTest, BuildingAgainStartsFromTheTemplatesPagesAlone) {
  GridTemplate();
  ASSERT_EQ(model_->BuildPublication(0), 1);
  ASSERT_EQ(model_->AppendPage(1), 1);
  // The appended page had brought frames 2 and 3. The second build has to drop them along with the
  // page, or FindFrame would still answer for 2.
  ASSERT_EQ(model_->BuildPublication(0), 1);
  EXPECT_EQ(model_->GetOutputPageCount(), 1);
  int last = 0;
  model_->GetLastFrameIndex(last);
  EXPECT_EQ(last, 1) << "no frame of the earlier build's pages is left";
  int page = 0, index = 0;
  EXPECT_EQ(model_->FindFrame(2, &page, &index), nullptr);
}

TEST_F(PublishDocumentTest, TextsNeedTheirLayersToMatch) {
  // A header or footer counts when its layer holds exactly one object; titles and descriptions
  // count when their layer holds as many as there are frames, here two. In the second case two
  // headers, no footer and one title for two frames all fail, while two descriptions match.
  const struct {
    std::initializer_list<int> layers;
    int header, footer, titles, descriptions;
  } cases[] = {
      {{kLayerHeader, kLayerFooter, kLayerPhotoTitles, kLayerPhotoTitles}, 1, 1, 1, 0},
      {{kLayerHeader, kLayerHeader, kLayerPhotoTitles, kLayerPhotoDescriptions, kLayerPhotoDescriptions}, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    auto document = HandMade(c.layers);
    ASSERT_EQ(model_->SetTemplate(document.get(), -1, -1, -1, -1, -1, -1), 1);
    // The pages are read as a whole before one page's info is asked for, and anew in each case,
    // because SetTemplate has just exchanged the template.
    ASSERT_EQ(model_->ReadTemplatePages(), 1);
    PublishPageInfo info;
    ASSERT_EQ(model_->ReadTemplatePage(1, info), 1);
    EXPECT_EQ(info.count, 2);
    EXPECT_EQ(info.hasHeader, c.header);
    EXPECT_EQ(info.hasFooter, c.footer);
    EXPECT_EQ(info.frames[0].hasTitle, c.titles);
    EXPECT_EQ(info.frames[1].hasDescription, c.descriptions);
  }
}

TEST_F(PublishDocumentTest, ATemplateWithoutPagesBuildsNothing) {
  void* made = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_DocUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvDocument, &made), S_OK);
  COrvSmartPtr<IOrvDocument> document;
  document.Attach(static_cast<IOrvDocument*>(made));
  ASSERT_EQ(document->Create(0, 0, 0, nullptr, nullptr), S_OK);
  ASSERT_EQ(model_->SetTemplate(document.get(), -1, -1, -1, -1, -1, -1), 1);
  ASSERT_LE(document->GetPageCount(), 0);
  // The failed build also lets go of the template, although SetTemplate had accepted it. The page
  // count is then -1, which tells "no output document" apart from a document with zero pages.
  EXPECT_EQ(model_->BuildPublication(0), 0);
  EXPECT_EQ(model_->GetOutputDocument(), nullptr);
  EXPECT_EQ(model_->GetTemplateDocument(), nullptr);
  EXPECT_EQ(model_->GetOutputPageCount(), -1);
}

}  // namespace
