// SPDX-License-Identifier: GPL-3.0-or-later
// The page format of templates: a blank template's role layers and format, a new format that
// scales the first page into the new content rectangle, and formats that change nothing.
#include "klu/publish/publisher/page_format.h"

#include "kba/object_packers.h"
#include "kba/styles.h"
#include "klu/publish/publisher/tests/publication_fixture.h"

namespace {

class PageFormatTest : public PublicationTest {
 protected:
  // The margins are passed as positive widths. The plain pointer is borrowed from document_, which
  // the next call replaces, so a test must not release it or use it after calling this again.
  IOrvDocument* Blank(int width, int height, int left, int top, int right, int bottom) {
    document_.Attach(CreateBlankTemplate(model_->GetGlobal(), width, height, left, top, right, bottom));
    return document_.get();
  }
  // A rectangle over the document's content rectangle on page 1, layer 1.
  void FillContent(IOrvDocument* document) {
    // The ASSERT macros here leave only this helper, not the calling test, which goes on with the
    // failure recorded.
    tagORVPAGESETUP setup{};
    ASSERT_TRUE(ReadPageSetup(document, setup));
    COrvSmartPtr<IOrvTransportCore> core;
    ASSERT_EQ(document->QueryInterface(IID_IOrvTransportCore, reinterpret_cast<void**>(&core)), S_OK);
    void* channel = nullptr;
    ASSERT_EQ(core->OpenMappedDocumentChannel(&channel), S_OK);
    // The position is set before drawing so that the rectangle lands on page 1, layer 1, where the
    // tests look for its corners. From here on the checks are EXPECT, so a failure still reaches
    // CloseChannel.
    EXPECT_EQ(objTransportActivePos(core.get(), channel, 0, 1, 1), S_OK);
    // All four margins are added because the right and bottom ones are negative. A 200000 x 100000
    // page with margins of 10000 gets a rectangle of 180000 x 80000.
    EXPECT_EQ(objTransportRectangleSimple(core.get(), channel, 0, kNoStyle, kNoStyle, kNoStyle, kNoStyle,
                                          setup.page.left + setup.margins.left, setup.page.top + setup.margins.top,
                                          setup.page.right + setup.margins.right,
                                          setup.page.bottom + setup.margins.bottom, 0, 0.0f),
              S_OK);
    core->CloseChannel(channel, 0);
  }
  COrvSmartPtr<IOrvDocument> document_;
};

TEST_F(PageFormatTest, ABlankTemplateHasTheRoleLayersAndItsFormat) {
  IOrvDocument* document = Blank(100000, 150000, 5000, 6000, 7000, 8000);
  ASSERT_NE(document, nullptr);
  COrvSmartPtr<IOrvVirtualLayers> layers;
  ASSERT_EQ(document->GetVirtualLayers(&layers), S_OK);
  int32_t lowest = 0, last = 0;
  ASSERT_EQ(layers->GetLayerRange(&lowest, &last), S_OK);
  EXPECT_EQ(last, kLayerCalendarPreview);
  // The index is the layer number, so the order must follow the role constants up to
  // kLayerCalendarPreview.
  const char* names[] = {"Frame Background",
                         "Photo Placeholders",
                         "Frame Foreground",
                         "Photo Titles",
                         "Photo Descriptions",
                         "Header",
                         "Footer",
                         "Foreground",
                         "Base",
                         "",
                         ""};
  for (int32_t layer = 0; layer <= last; ++layer) {
    const uint32_t ids[] = {kLayerName, kLayerValue, kLayerVisible, kLayerPrintable, kLayerLocked};
    // The values come back in the order of ids. The name is a pointer carried in a 64-bit integer,
    // hence the double cast below.
    int64_t values[5] = {};
    ASSERT_EQ(layers->Properties(0, layer, ids, values, 5), S_OK);
    EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<intptr_t>(values[0])), names[layer]);
    EXPECT_EQ(values[1], layer) << "the tag is the role";
    EXPECT_EQ(values[2], 1);
    EXPECT_EQ(values[3], 1);
    EXPECT_EQ(values[4], 0);
  }
  tagORVPAGESETUP setup{};
  ASSERT_TRUE(ReadPageSetup(document, setup));
  EXPECT_EQ(setup.page_width, 100000);
  EXPECT_EQ(setup.page_height, 150000);
  EXPECT_EQ(setup.margins.left, 5000);
  EXPECT_EQ(setup.margins.top, 6000);
  EXPECT_EQ(setup.margins.right, -7000) << "right and bottom are offsets from their edges";
  EXPECT_EQ(setup.margins.bottom, -8000);
  // Comparing with the whole mask requires both bits; the other display bits are not checked.
  EXPECT_EQ(setup.display & 0xC00u, 0xC00u);
  // The page rectangle is measured by difference, so its origin does not matter.
  EXPECT_EQ(setup.page.right - setup.page.left, 100000);
}

// The content rectangle is scaled by the smaller ratio and centred along the other side.
TEST_F(PageFormatTest, ANewFormatScalesTheContentAndCentresIt) {
  const struct {
    int width, height, margin, newWidth, newHeight;
    RECT expected;  // from the page's top left corner
  } cases[] = {
      // Half the height: 50000 wide, centred in 300000.
      {100000, 200000, 0, 300000, 100000, {125000, 0, 175000, 100000}},
      // 180000 x 80000 into 100000 wide: 44444 high, centred in 300000.
      {200000, 100000, 10000, 100000, 300000, {0, 127778, 100000, 172222}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.newWidth);
    IOrvDocument* document = Blank(c.width, c.height, c.margin, c.margin, c.margin, c.margin);
    ASSERT_NE(document, nullptr);
    FillContent(document);
    // The new margins are zero, so the target is the whole new page. In the second case the ratios
    // are 100000 / 180000 = 0.556 and 300000 / 80000 = 3.75; the smaller one gives a height of
    // 44444, and (300000 - 44444) / 2 = 127778 is left above it.
    ASSERT_EQ(ApplyPageFormat(document, c.newWidth, c.newHeight, 0, 0, 0, 0), 1);
    const RECT page = PageRect(document);
    const auto corners = Corners(document, 1, 1);
    ASSERT_EQ(corners.size(), 1u);
    // Corners 0 and 2 are diagonal, so together they fix position and size. The tolerance of 2
    // takes up rounding, as 127778 is itself rounded.
    EXPECT_NEAR(corners[0][0].x - page.left, c.expected.left, 2);
    EXPECT_NEAR(corners[0][0].y - page.top, c.expected.top, 2);
    EXPECT_NEAR(corners[0][2].x - page.left, c.expected.right, 2);
    EXPECT_NEAR(corners[0][2].y - page.top, c.expected.bottom, 2);
  }
}

TEST_F(PageFormatTest, MinusOneOrTheSameFormatLeavesTheTemplate) {
  IOrvDocument* document = Blank(100000, 200000, 1000, 1000, 1000, 1000);
  ASSERT_NE(document, nullptr);
  FillContent(document);
  const auto before = Corners(document, 1, 1);
  // The -1 in place of the left margin cancels the whole change, although the page size differs
  // too.
  EXPECT_EQ(ApplyPageFormat(document, 300000, 100000, -1, 0, 0, 0), 1);
  // Size and all four margins equal the current ones. The result is 1 here as well, so 1 does not
  // tell a caller that anything changed.
  EXPECT_EQ(ApplyPageFormat(document, 100000, 200000, 1000, 1000, 1000, 1000), 1);
  tagORVPAGESETUP setup{};
  ASSERT_TRUE(ReadPageSetup(document, setup));
  EXPECT_EQ(setup.page_width, 100000);
  EXPECT_EQ(Flat(Corners(document, 1, 1)), Flat(before));
  // A null document is told apart from "nothing to do" by the result 0.
  EXPECT_EQ(ApplyPageFormat(nullptr, 1, 1, 1, 1, 1, 1), 0);
}

}  // namespace
