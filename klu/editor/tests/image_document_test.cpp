// SPDX-License-Identifier: GPL-3.0-or-later
// The image document's pages, its exchange of pixels with bitmap-core images, and masks
// joining the selection with a feather.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kba/kim_transparency.h"
#include "klu/editor/tests/document_fixture.h"

namespace {

using Transaction = CKluImageDocument::EditTransaction;

TEST_F(DocumentTest, OpensThePagePixelsAndCopiesThemOut) {
  std::mt19937 random(7);
  const Pixels rows = RandomRows(random, 70 * 66 * 3);
  ASSERT_EQ(document.AttachImage(ImageFromRows(rows, 70, 66, 24)), S_OK);
  EXPECT_EQ(Background(document), rows);
  EXPECT_EQ(owner.fits, 1);
  HIMAGE out = 0;
  ASSERT_EQ(document.CopyOutBackground(&out), S_OK);
  EXPECT_EQ(RowsOfImage(out), rows);
  KIMDeleteImage(out);
  // A region is refused past the right edge; a one-pixel column is the image's column.
  EXPECT_EQ(document.CopyOutRegion(&out, RECT{10, 0, 70, 5}, 0), E_INVALIDARG);
  EXPECT_EQ(document.CopyOutRegion(&out, RECT{-1, 0, 5, 5}, 0), E_INVALIDARG);
  ASSERT_EQ(document.CopyOutRegion(&out, RECT{69, 3, 69, 8}, 0), S_OK);
  Pixels column;
  for (int y = 3; y <= 8; ++y) column.insert(column.end(), rows.begin() + (y * 70 + 69) * 3, rows.begin() + (y * 70 + 70) * 3);
  EXPECT_EQ(RowsOfImage(out), column);
  EXPECT_FALSE(KIMIsImageTransparent(out));
  KIMDeleteImage(out);
}

TEST_F(DocumentTest, PagesComeInAtDepthsTheEngineTakes) {
  // A grey 8-bit page stays grey; an 8-bit page with colours becomes 24-bit; 32 bits has no
  // descriptor.
  const Pixels grey = {0, 40, 80, 120, 160, 200, 240, 255, 7};
  ASSERT_EQ(document.AttachImage(ImageFromRows(grey, 3, 3, 8)), S_OK);
  TIEImageBufferType type{};
  int alpha = 0;
  ASSERT_EQ(document.GetType(type, alpha), S_OK);
  EXPECT_EQ(type, TIEImageBufferType_Gray8);
  EXPECT_EQ(Background(document), grey);

  const HIMAGE coloured = ImageFromRows({0, 1, 2, 3}, 2, 2, 8);
  RGBQUAD* palette = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(KIMGetBitmapInfoHeader(coloured)) +
                                                sizeof(BITMAPINFOHEADER));
  palette[1] = RGBQUAD{255, 0, 0, 0};
  ASSERT_EQ(document.AttachImage(coloured), S_OK);
  ASSERT_EQ(document.GetType(type, alpha), S_OK);
  EXPECT_EQ(type, TIEImageBufferType_BGR8);
  EXPECT_EQ(Background(document), (Pixels{0, 0, 0, 255, 0, 0, 2, 2, 2, 3, 3, 3}));

  const HIMAGE deep = KIMCreateImage(4, 4, 32);
  STIEImageDataBufferEx buffer;
  EXPECT_FALSE(document.MakeBufferDescriptor(deep, buffer));
  KIMDeleteImage(deep);
}

// Two pages: switching writes the old page back only when it was changed, the history starts
// anew, and pages can be deleted while more than one remains.
TEST_F(DocumentTest, SwitchesAndDeletesPages) {
  std::mt19937 random(3);
  const Pixels first = RandomRows(random, 20 * 10 * 3), second = RandomRows(random, 12 * 8 * 3);
  const HIMAGE source = ImageFromRows(first, 20, 10, 24);
  KimAddPage(source, ImageFromRows(second, 12, 8, 24), 1);
  ASSERT_EQ(document.AttachImage(source), S_OK);
  EXPECT_EQ(document.OpenPage(1), S_FALSE);
  EXPECT_EQ(document.OpenPage(3), E_FAIL);
  ASSERT_EQ(document.OpenPage(2), S_OK);
  EXPECT_EQ(document.SourceChanged(), 0);
  EXPECT_EQ(Background(document), second);

  Transaction* edit = nullptr;
  ASSERT_EQ(document.BeginEdit(&edit, KluChange_Image), S_OK);
  Pixels patch(3, 9);
  STIEImageDataBufferEx buffer = RowsBuffer(patch.data(), 1, 1, TIEImageBufferType_BGR8, {0, 0});
  ASSERT_EQ(document.BackgroundImage_Update(edit, &buffer), S_OK);
  EXPECT_EQ(document.OpenPage(1), E_UNEXPECTED);  // an open edit holds the page
  EXPECT_EQ(document.Close(), E_UNEXPECTED);
  ASSERT_EQ(document.CommitEdit(&edit, L"Dot"), S_OK);
  EXPECT_EQ(document.History().Count(), 2);
  ASSERT_EQ(document.OpenPage(1), S_OK);
  EXPECT_EQ(document.History().Count(), 1);
  EXPECT_EQ(document.SourceChanged(), 1);
  EXPECT_EQ(document.ImageModified(), 0);
  Pixels changed = second;
  std::fill_n(changed.begin(), 3, 9);
  EXPECT_EQ(RowsOfImage(KimGetPage(document.SourceImage(), 2)), changed);
  EXPECT_EQ(RowsOfImage(KimGetPage(document.SourceImage(), 1)), first);

  ASSERT_EQ(document.DeletePage(), S_OK);
  EXPECT_EQ(KimGetPageCount(document.SourceImage()), 1);
  EXPECT_TRUE(document.SourceChanged() && document.ImageModified() && document.ExtendedDataModified());
  ASSERT_EQ(document.OpenPage(1), S_OK);
  EXPECT_EQ(Background(document), changed);
  EXPECT_EQ(document.DeletePage(), E_UNEXPECTED);
}

// A page that gains alpha is written back with a transparency image of the alpha.
TEST_F(DocumentTest, WritesBackAnAlphaChannelAsTransparency) {
  ASSERT_EQ(document.AttachImage(ImageFromRows(Pixels(8 * 4 * 3, 100), 8, 4, 24)), S_OK);
  Transaction* edit = nullptr;
  ASSERT_EQ(document.BeginEdit(&edit, KluChange_Image), S_OK);
  ASSERT_EQ(document.Document_ConvertToType(edit, TIEImageBufferType_BGR8, 1), S_OK);
  ASSERT_EQ(document.CommitEdit(&edit, L"Alpha"), S_OK);
  ASSERT_EQ(document.WriteBackPage(), S_OK);
  const HIMAGE mask = KIMGetImageTransparentImageEx(KimGetPage(document.SourceImage(), 1));
  ASSERT_NE(mask, 0);
  EXPECT_EQ(KIMbpp(mask), 8);
  EXPECT_EQ(RowsOfImage(mask), Pixels(8 * 4, 255));
  EXPECT_EQ(RowsOfImage(KimGetPage(document.SourceImage(), 1)), Pixels(8 * 4 * 3, 100));
}

// A selection tool's mask joins the selection with the owner's feather: none keeps its hard
// edge, 2 pixels give the edge the ramp of a 4-pixel box anchored at its middle (worked out by
// hand: one column left of the edge a quarter, on it a half, one right three quarters). The
// caller's mask is left as it was.
TEST_F(DocumentTest, AMaskJoinsTheSelectionWithTheOwnersFeather) {
  constexpr int kWidth = 24, kHeight = 8;
  Pixels rows(kWidth * kHeight, 0);
  for (int y = 0; y < kHeight; ++y) std::fill_n(rows.begin() + y * kWidth + 12, 12, 255);
  const struct {
    int feather;
    std::vector<int> ramp;  // columns 10 to 14 of every row
  } cases[] = {{0, {0, 0, 255, 255, 255}}, {2, {0, 64, 128, 191, 255}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.feather);
    ASSERT_EQ(document.AttachImage(ImageFromRows(Pixels(kWidth * kHeight * 3, 80), kWidth, kHeight, 24)), S_OK);
    owner.feather = c.feather;
    const HIMAGE mask = ImageFromRows(rows, kWidth, kHeight, 8);
    Transaction* edit = nullptr;
    ASSERT_EQ(document.BeginEdit(&edit, KluChange_Selection), S_OK);
    ASSERT_EQ(document.CombineSelectionWithFeather(edit, 0, mask), S_OK);
    ASSERT_EQ(document.CommitEdit(&edit, L"Feathered"), S_OK);
    EXPECT_EQ(RowsOfImage(mask), rows);
    KIMDeleteImage(mask);
    const Pixels selected = SelectionMask(document);
    ASSERT_EQ(selected.size(), rows.size());
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int expected = x < 10 ? 0 : x > 14 ? 255 : c.ramp[x - 10];
        EXPECT_NEAR(selected[y * kWidth + x], expected, 1) << x << "," << y;
      }
    }
    ASSERT_EQ(document.Close(), S_OK);
  }
}

// The selected pixels take the opacity asked for (the document gains an alpha channel first);
// the colour and the unselected pixels stay as they were.
TEST_F(DocumentTest, TheSelectionTakesTheOpacityAskedFor) {
  constexpr int kWidth = 10, kHeight = 6;
  Pixels left(kWidth * kHeight, 0);
  for (int y = 0; y < kHeight; ++y) std::fill_n(left.begin() + y * kWidth, 4, 255);
  for (const float opacity : {0.0f, 0.25f}) {
    SCOPED_TRACE(opacity);
    ASSERT_EQ(document.AttachImage(ImageFromRows(Pixels(kWidth * kHeight * 3, 50), kWidth, kHeight, 24)), S_OK);
    const HIMAGE mask = ImageFromRows(left, kWidth, kHeight, 8);
    Transaction* edit = nullptr;
    ASSERT_EQ(document.BeginEdit(&edit, KluChange_Selection), S_OK);
    ASSERT_EQ(document.CombineSelectionWithMask(edit, 0, mask, {0, 0}), S_OK);
    ASSERT_EQ(document.CommitEdit(&edit, L"Left"), S_OK);
    KIMDeleteImage(mask);
    ASSERT_EQ(document.BeginEdit(&edit, KluChange_Selection), S_OK);
    EXPECT_EQ(document.SetSelectionOpacity(edit, opacity), E_ACCESSDENIED) << "the image kind is needed";
    ASSERT_EQ(document.AbortEdit(&edit), S_OK);
    ASSERT_EQ(document.BeginEdit(&edit, KluChange_Image), S_OK);
    ASSERT_EQ(document.SetSelectionOpacity(edit, opacity), S_OK);
    ASSERT_EQ(document.CommitEdit(&edit, L"Transparency"), S_OK);
    TIEImageBufferType type{};
    int alpha = 0;
    ASSERT_EQ(document.GetType(type, alpha), S_OK);
    ASSERT_EQ(alpha, 1);
    // Written back, the page carries the alpha as its transparency image.
    ASSERT_EQ(document.WriteBackPage(), S_OK);
    const HIMAGE transparency = KIMGetImageTransparentImageEx(KimGetPage(document.SourceImage(), 1));
    ASSERT_NE(transparency, 0);
    const Pixels alphas = RowsOfImage(transparency);
    const Pixels colours = RowsOfImage(KimGetPage(document.SourceImage(), 1));
    const int expectedAlpha = static_cast<int>(opacity * 255 + 0.5f);
    for (int i = 0; i < kWidth * kHeight; ++i) {
      const bool selected = i % kWidth < 4;
      EXPECT_NEAR(alphas[i], selected ? expectedAlpha : 255, 1) << i;
      if (!selected || expectedAlpha > 0) EXPECT_NEAR(colours[i * 3], 50, 2) << i;
    }
    ASSERT_EQ(document.Close(), S_OK);
  }
}

// The guarded operations check the document, the transaction and its kinds first.
TEST_F(DocumentTest, EditsClaimKindsAndGuardTheirOperations) {
  ASSERT_EQ(document.AttachImage(ImageFromRows(Pixels(10 * 6 * 3, 50), 10, 6, 24)), S_OK);
  Transaction* layer = nullptr;
  Transaction* second = nullptr;
  Transaction* selection = nullptr;
  ASSERT_EQ(document.BeginEdit(&layer, KluChange_TemporaryLayer), S_OK);
  EXPECT_EQ(document.BeginEdit(&second, KluChange_TemporaryLayer | KluChange_Selection), E_ACCESSDENIED);
  EXPECT_EQ(second, nullptr);
  ASSERT_EQ(document.BeginEdit(&selection, KluChange_Selection), S_OK);
  EXPECT_EQ(document.HeldKinds(), KluChange_TemporaryLayer | KluChange_Selection);
  ASSERT_EQ(document.TemporaryLayer_InitAsFilterResult(layer), S_OK);
  EXPECT_EQ(document.TemporaryLayer_InitAsFilterResult(layer), E_UNEXPECTED);
  EXPECT_EQ(document.SelectAll(layer), E_ACCESSDENIED);
  EXPECT_EQ(document.SelectAll(nullptr), E_INVALIDARG);
  const HIMAGE mask = ImageFromRows(Pixels(10 * 6, 255), 10, 6, 8);
  EXPECT_EQ(document.CombineSelectionWithMask(selection, 4, mask, {0, 0}), E_INVALIDARG);
  KIMDeleteImage(mask);
  // Another size needs the selection kind as well; refused, nothing changes.
  const HIMAGE bigger = ImageFromRows(Pixels(12 * 6 * 3, 9), 12, 6, 24);
  Transaction* image = nullptr;
  ASSERT_EQ(document.BeginEdit(&image, KluChange_Image), S_OK);
  EXPECT_EQ(document.ReplaceImage(image, bigger, false), E_ACCESSDENIED);
  EXPECT_EQ(Background(document), Pixels(10 * 6 * 3, 50));
  EXPECT_EQ(document.BeginUpdate(), S_OK);  // the bracket was left closed: one level opens and closes
  EXPECT_EQ(document.EndUpdate(), S_OK);
  KIMDeleteImage(bigger);
  ASSERT_EQ(document.AbortEdit(&image), S_OK);
  ASSERT_EQ(document.AbortEdit(&selection), S_OK);
  ASSERT_EQ(document.AbortEdit(&layer), S_OK);
  EXPECT_EQ(layer, nullptr);
  EXPECT_EQ(document.TemporaryLayerExists(), S_FALSE);
  EXPECT_EQ(document.HeldKinds(), 0);
  EXPECT_EQ(document.History().Count(), 1);
}

// Pages of a loaded file come to depths the engine takes: 1 bit becomes 8-bit grey, an 8-bit
// page with colours 24 bits, grey and deeper pages stay; the page count stays.
TEST_F(DocumentTest, ConvertsEveryPageForEditing) {
  const HIMAGE source = KIMCreateImage(16, 4, 1);
  memset(KIMGetBits(source), 0xF0, static_cast<size_t>(KIMGetScanBytes(source)) * 4);
  const HIMAGE coloured = ImageFromRows(Pixels(16 * 4, 1), 16, 4, 8);
  reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(KIMGetBitmapInfoHeader(coloured)) + sizeof(BITMAPINFOHEADER))[1] =
      RGBQUAD{0, 0, 255, 0};
  KimAddPage(source, coloured, 1);
  KimAddPage(source, ImageFromRows(Pixels(16 * 4, 9), 16, 4, 8), 2);
  KimAddPage(source, KIMCreateImage(16, 4, 48), 3);
  HIMAGE converted = source;
  ASSERT_TRUE(CKluImageDocument::ConvertPagesForEditing(&converted));
  ASSERT_EQ(KimGetPageCount(converted), 4);
  const int depths[] = {8, 24, 8, 48};
  for (int page = 1; page <= 4; ++page) EXPECT_EQ(KIMbpp(KimGetPage(converted, page)), depths[page - 1]) << page;
  EXPECT_EQ(RowsOfImage(KimGetPage(converted, 1))[0], 255);  // the set bits of the first row
  EXPECT_EQ(RowsOfImage(KimGetPage(converted, 1))[5], 0);
  EXPECT_EQ(RowsOfImage(KimGetPage(converted, 2)), [] {
    Pixels red;
    for (int i = 0; i < 16 * 4; ++i) red.insert(red.end(), {0, 0, 255});
    return red;
  }());
  KIMDeleteImage(converted);
}

// The editable metadata is one copy, handed out by reference; replacing the metadata drops it.
TEST_F(DocumentTest, HandsOutEditableMetadataAndRefusesAnotherSize) {
  HIMAGE editable = 0;
  EXPECT_EQ(document.GetEditableExtendedData(&editable), E_UNEXPECTED);
  const HIMAGE source = ImageFromRows(Pixels(8 * 8 * 3, 1), 8, 8, 24);
  KimSetImageResolution(source, 240, 240, 1);
  ASSERT_EQ(document.AttachImage(source), S_OK);
  ASSERT_EQ(document.GetEditableExtendedData(&editable), S_OK);
  HIMAGE again = 0;
  ASSERT_EQ(document.GetEditableExtendedData(&again), S_OK);
  EXPECT_EQ(again, editable);
  EXPECT_EQ(Resolution(editable), 240);
  EXPECT_NE(editable, document.ExtendedDataImage());
  KIMDeleteImage(again);
  KIMDeleteImage(editable);
  const HIMAGE target = KIMCreateImage(2, 2, 24);
  ASSERT_EQ(document.CopyExtendedDataTo(target), S_OK);
  EXPECT_EQ(Resolution(target), 240);
  KIMDeleteImage(target);
  // A background of another size is refused unless resizing is allowed; nothing changes.
  CKluImageDocument other(&owner);
  ASSERT_EQ(other.AttachImage(ImageFromRows(Pixels(9 * 8 * 3, 7), 9, 8, 24)), S_OK);
  TIEImageAndAlphaRef copy;
  ASSERT_EQ(other.QueryBackgroundCopy(copy), S_OK);
  int changed = -1, changed2 = -1;
  EXPECT_EQ(document.SetBackground(copy.image.Get(), nullptr, 0, &changed, &changed2), E_ACCESSDENIED);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(Background(document), Pixels(8 * 8 * 3, 1));
  ASSERT_EQ(document.SetBackground(copy.image.Get(), nullptr, 1, &changed, &changed2), S_OK);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(changed2, 1);
  EXPECT_EQ(Background(document), Pixels(9 * 8 * 3, 7));
  EXPECT_EQ(KIMWidth(KimGetPage(document.SourceImage(), 1)), 9);
}

}  // namespace
