// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap object over a document's real bitmap store: every change of the picture (mirror,
// flip by scaling, rotation, transparent colours and masks) is a new store entry and the old one
// goes, undo flips back; the object draws its picture, a colour plate, a brightened shadow, a
// silhouette of its mask and a crossed box without a picture onto a real bitmap; its stored form
// loads again through the object factory.
#include "vexport/objects/bmp_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kba/image_rotation.h"
#include "kba/kim.h"
#include "kba/kim_transparency.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "tests/support/test_support.h"
#include "vexport/model/layer.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/page.h"
#include "vexport/model/tests/bitmap_store_fixture.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/document_storage.h"
#include "vexport/objects/tests/edited_object.h"
#include "vexport/objects/tests/export_core.h"
#include "vexport/view/mapper.h"
#include "vexport/view/shape_renderer.h"

namespace {

using namespace vexport;
using namespace vexport::test;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A 24-bit picture, 4 x 2 unless told: the left half red, the right half blue.
HIMAGE RedBlue(int width = 4, int height = 2) {
  HIMAGE image = KIMCreateImage(width, height, 24);
  BYTE* bits = KIMGetBits(image);
  const int scan = KIMGetScanBytes(image);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      BYTE* p = bits + y * scan + x * 3;
      const COLORREF c = x < width / 2 ? kRed : kBlue;
      p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
    }
  return image;
}

COLORREF FirstPixel(HIMAGE image) {
  const BYTE* p = KIMGetBits(image);
  return RGB(p[2], p[1], p[0]);
}

const POINT kBox[4] = {{40000, 20000}, {120000, 20000}, {120000, 60000}, {40000, 60000}};

// A bitmap object of a document whose store writes into a compound file.
struct Placed {
  StoredDocument stored{(kelvo::test::MakeTempDir("bitmap_object") / "doc.kvd").string()};
  CBmpObj* object = new CBmpObj;
  Placed() {
    object->SetParent(&stored.doc);
    object->SetCorners(kBox, nullptr);
    EXPECT_EQ(object->SetImage(RedBlue()), 1);
  }
  ~Placed() { object->Release(); }
  // The store's entries in use.
  std::vector<uint32_t> InUse() {
    std::vector<uint32_t> used;
    for (uint32_t i = 1; i <= stored.store.manager->GetCount(); ++i)
      if (stored.store.UseCount(i) != 0) used.push_back(i);
    return used;
  }
};

TEST(BmpObjectTest, EachChangeOfThePictureIsANewStoreEntryAndTheOldOneGoes) {
  Placed placed;
  CBmpObj& bitmap = *placed.object;
  const uint32_t first = bitmap.GetBitmapId();
  EXPECT_EQ(placed.InUse(), std::vector<uint32_t>{first});

  bitmap.Mirror(POINT{80000, 0}, POINT{80000, 10}, nullptr);
  EXPECT_NE(bitmap.GetBitmapId(), first);
  EXPECT_EQ(placed.InUse(), std::vector<uint32_t>{bitmap.GetBitmapId()});
  EXPECT_EQ(FirstPixel(bitmap.Image()), kBlue) << "mirrored about a vertical line";

  const uint32_t mirrored = bitmap.GetBitmapId();
  bitmap.Mirror(POINT{0, 0}, POINT{10, 10}, nullptr);
  EXPECT_EQ(bitmap.GetBitmapId(), mirrored) << "a slanted line changes nothing";

  // Dragging the right edge past the left flips once and leaves the corners normalised.
  bitmap.Scale(RECT{40000, 20000, 120000, 60000}, RECT{40000, 20000, 0, 60000}, nullptr);
  EXPECT_EQ(FirstPixel(bitmap.Image()), kRed);
  EXPECT_EQ(bitmap.Corners()[0].x, 0);
  EXPECT_EQ(bitmap.Corners()[2].x, 40000);
  EXPECT_EQ(placed.InUse(), std::vector<uint32_t>{bitmap.GetBitmapId()});

  // 350 then 20 degrees: 10 degrees, the stored picture turned for display.
  bitmap.Rotate(POINT{20000, 40000}, 350.0f, nullptr);
  bitmap.Rotate(POINT{20000, 40000}, 20.0f, nullptr);
  EXPECT_FLOAT_EQ(bitmap.GetAngle(), 10.0f);
  EXPECT_NE(KIMGetImageRotateImage(bitmap.Image()), 0u);
  EXPECT_EQ(placed.InUse(), std::vector<uint32_t>{bitmap.GetBitmapId()});
  bitmap.ResetRotation();
  EXPECT_EQ(KIMGetImageRotateImage(bitmap.Image()), 0u);
  EXPECT_EQ(placed.InUse(), std::vector<uint32_t>{bitmap.GetBitmapId()});

  // Transparent colours and a mask make new entries too.
  const tagKimTransparentKey red{255, 0, 0, 0, 0, 0, 0};
  const HIMAGE keyed = KIMCreateImageFrom(bitmap.Image(), 0);
  ASSERT_EQ(KIMSetImageTransparent(keyed, &red, 1), 1);
  const uint32_t plain = bitmap.GetBitmapId();
  ASSERT_EQ(bitmap.SetImage(keyed), 1);
  EXPECT_NE(bitmap.GetBitmapId(), plain);
  tagBOUNDRECT rect;
  EXPECT_EQ(bitmap.GetTransparencyRect(&rect), 1);
  EXPECT_EQ(placed.InUse(), std::vector<uint32_t>{bitmap.GetBitmapId()});
}

// A bottom-up DIB section of the given depth, its pixels zeroed.
HBITMAP Section(int width, int height, int depth) {
  std::vector<unsigned char> info(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD), 0);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  *header = {sizeof(BITMAPINFOHEADER), width, height, 1, static_cast<WORD>(depth), BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  return CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
}

// Whether the handle is still a live DIB section whose pixels can be written.
bool LiveSection(HBITMAP bitmap) {
  DIBSECTION section{};
  if (GetObjectW(bitmap, sizeof(section), &section) != sizeof(section) || section.dsBm.bmBits == nullptr) return false;
  std::memset(section.dsBm.bmBits, 0x5A, static_cast<size_t>(section.dsBm.bmWidthBytes));
  return true;
}

TEST(BmpObjectTest, AReplacedBitmapRefusedByTheStoreStaysTheCallers) {
  const tagKimTransparentKey red{255, 0, 0, 0, 0, 0, 0};
  // Outside a document there is no store to take the picture.
  CBmpObj* loose = new CBmpObj;
  HBITMAP bitmap = Section(4, 2, 24);
  HBITMAP mask = Section(4, 2, 1);
  EXPECT_EQ(loose->ReplaceBitmap(bitmap, mask, 1, &red), E_OUTOFMEMORY);
  EXPECT_EQ(loose->GetBitmapId(), 0u);
  EXPECT_TRUE(LiveSection(bitmap));
  EXPECT_TRUE(LiveSection(mask));
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_TRUE(DeleteObject(mask));
  loose->Release();

  // A document's store takes both sections with the picture.
  Placed placed;
  const uint32_t before = placed.object->GetBitmapId();
  ASSERT_EQ(placed.object->ReplaceBitmap(Section(4, 2, 24), Section(4, 2, 1), 1, &red), 0);
  EXPECT_NE(placed.object->GetBitmapId(), before);
  EXPECT_NE(KIMGetImageTransparentImageEx(placed.object->Image()), 0u);
  EXPECT_EQ(placed.InUse(), std::vector<uint32_t>{placed.object->GetBitmapId()});
}

TEST(BmpObjectTest, AnEqualPictureSharesItsEntryAndUndoFlipsBack) {
  Placed placed;
  CBmpObj* other = new CBmpObj;
  other->SetParent(&placed.stored.doc);
  ASSERT_EQ(other->SetImage(RedBlue()), 1);
  EXPECT_EQ(other->GetBitmapId(), placed.object->GetBitmapId());
  EXPECT_EQ(placed.stored.store.UseCount(other->GetBitmapId()), 2u);
  other->Release();
  EXPECT_EQ(placed.stored.store.UseCount(placed.object->GetBitmapId()), 1u);

  const POINT before[4] = {placed.object->Corners()[0], placed.object->Corners()[1], placed.object->Corners()[2],
                           placed.object->Corners()[3]};
  placed.object->Mirror(POINT{0, 0}, POINT{0, 10}, nullptr);
  EXPECT_EQ(placed.object->Corners()[0].x, -120000);
  placed.object->RestoreFlip(before, nullptr, 1, 0);
  EXPECT_EQ(FirstPixel(placed.object->Image()), kRed);
  EXPECT_EQ(placed.object->Corners()[0].x, 40000);
  EXPECT_EQ(placed.InUse(), std::vector<uint32_t>{placed.object->GetBitmapId()});
}

// The record of type 55: the frame of the corners less the origin, the full width and height
// even with the first corner at the origin, and the picture as a bitmap style.
TEST(BmpObjectTest, ExportsOneRecordWithThePictureAsItsBitmapStyle) {
  Placed placed;
  ExportCore core;
  const POINT origin{40000, 20000};
  ASSERT_EQ(placed.object->Export(&core, nullptr, &origin), 0);
  ASSERT_FALSE(core.records.empty());
  const std::vector<uint8_t>& r = core.records.back();
  ASSERT_EQ(r.size(), 100u);
  EXPECT_EQ(ExportCore::Word(r, 4), 55u);
  EXPECT_EQ(ExportCore::Word(r, 12), 3u);
  EXPECT_EQ(ExportCore::Word(r, 36), 80000u);
  EXPECT_EQ(ExportCore::Word(r, 40), 40000u);
  const std::vector<uint32_t> corners{0, 0, 80000, 0, 80000, 40000, 0, 40000};
  for (size_t i = 0; i < corners.size(); ++i) EXPECT_EQ(ExportCore::Word(r, 44 + 4 * i), corners[i]) << i;
  EXPECT_NE(ExportCore::Word(r, 84), 0xFFFFFFFFu) << "the picture's style";
  EXPECT_EQ(ExportCore::Word(r, 76), 0xFFFFFFFFu) << "no ramp";
  EXPECT_EQ((std::vector<uint32_t>{ExportCore::Word(r, 88), ExportCore::Word(r, 92), ExportCore::Word(r, 96)}),
            (std::vector<uint32_t>{4, 3, 5}));

  CKWDoc* document = new CKWDoc;
  CBmpObj* empty = new CBmpObj;
  empty->SetParent(document);
  empty->SetCorners(kBox, nullptr);
  const size_t sent = core.records.size();
  EXPECT_EQ(empty->Export(&core, nullptr, &origin), 1) << "no picture, no record";
  EXPECT_EQ(core.records.size(), sent);
  empty->Release();
  document->Release();
}

// A white 160 x 80 24-bit DIB section, 1000 document units a pixel from (0, 0).
struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  void* bits = nullptr;
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 160, 80, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  CSheetUnit sheet;
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  view::CScrMapper* mapper = new view::CScrMapper;
  Canvas() {
    BITMAPINFO info{};
    info.bmiHeader = header;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::memset(bits, 0xFF, static_cast<size_t>(160 * 3) * 80);
    previous = SelectObject(dc, bitmap);
    sheet.page = {0, 0, 210000, 297000};
    const RECT client{0, 0, 160, 80};
    mapper->OInit(&sheet, &unit, &client);
    mapper->ZoomSet(254, 10, 0);
    RECT view{0, 0, 160000, 80000};
    mapper->SetView(&view);
  }
  ~Canvas() {
    mapper->Release();
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  void Draw(CBmpObj* object, const view::ShapeContext& context, int32_t mode = 0) {
    const RECT all{0, 0, 160000, 80000};
    EXPECT_EQ(object->DrawContent(dc, mapper, &all, &context, mode), 1);
  }
};

// The picture spans pixels 40..120 x 20..60: its halves at (60, 40) and (100, 40).
TEST(BmpObjectTest, DrawsItsPictureAPlateAShadowASilhouetteAndACrossedBox) {
  struct Case {
    const char* what;
    int32_t colour_mode, quality, mode;
    bool keyed, shadow;
    COLORREF left, right;
  } cases[] = {
      {"full colour", 1, view::kQualityFull, 0, false, false, kRed, kBlue},
      {"the cyan plate", 2, view::kQualityFull, 0, false, false, RGB(255, 255, 255), RGB(0, 0, 0)},
      {"the red colour keyed out", 1, view::kQualityFull, 0, true, false, kWhite, kBlue},
      {"a silhouette of the mask", 1, view::kQualityFull, 1, true, false, kWhite, RGB(0, 0, 0)},
      {"a brightened shadow", 1, view::kQualityFull, 0, false, true, kRed, kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Placed placed;
    if (c.keyed) {
      const tagKimTransparentKey red{255, 0, 0, 0, 0, 0, 0};
      const HIMAGE keyed = KIMCreateImageFrom(placed.object->Image(), 0);
      ASSERT_EQ(KIMSetImageTransparent(keyed, &red, 1), 1);
      ASSERT_EQ(placed.object->SetImage(keyed), 1);
    }
    if (c.shadow) {
      CShadowStyle shadow;
      shadow.SetShadowKind(2);
      shadow.SetTint(100);
      shadow.SetXOffset(20000);
      shadow.SetYOffset(0);
      placed.object->SetShadowStyle(&shadow, nullptr);
    }
    Canvas canvas;
    view::ShapeContext context;
    context.colour_mode = c.colour_mode;
    context.quality = c.quality;
    context.bitmap = &canvas.header;
    context.bits = static_cast<uint8_t*>(canvas.bits);
    canvas.Draw(placed.object, context, c.mode);
    EXPECT_EQ(canvas.At(60, 40), c.left);
    EXPECT_EQ(canvas.At(100, 40), c.right);
    if (c.shadow) EXPECT_NE(canvas.At(130, 40), kWhite) << "the shadow beyond the picture";
    else EXPECT_EQ(canvas.At(130, 40), kWhite);
    EXPECT_EQ(canvas.At(20, 40), kWhite);
  }
}

// Fast drawing hatches the corners' polygon in light grey; a wire frame is the corners' outline.
TEST(BmpObjectTest, TheQualityDecidesBetweenHatchOutlineAndPicture) {
  for (const int32_t quality : {view::kQualityFast, view::kQualityWireFrame}) {
    SCOPED_TRACE(quality);
    Placed placed;
    Canvas canvas;
    view::ShapeContext context;
    context.quality = quality;
    canvas.Draw(placed.object, context);
    bool grey = false, red = false;
    for (int x = 41; x < 119; ++x) {
      grey = grey || canvas.At(x, 40) == RGB(200, 200, 200);
      red = red || canvas.At(x, 40) == kRed;
    }
    EXPECT_EQ(grey, quality == view::kQualityFast);
    EXPECT_FALSE(red);
    EXPECT_EQ(canvas.At(80, 20), RGB(0, 0, 0)) << "the top edge";
  }
}

// The drag preview's cache: at the device size for a small box, the picture itself when the
// box is large, the picture shrunk when both are; each draws the picture's halves, copied
// (mode 3) or inverted onto the device (mode 2, so that drawing it twice takes it away).
TEST(BmpObjectTest, TheDraftCacheDrawsThePictureCopiedOrInverted) {
  struct Case {
    const char* name;
    int width, height;  // the picture's
    POINT corners[4];   // 1000 units a pixel
    int left, right;    // pixels of its halves on row 40
  };
  const Case cases[] = {
      {"device size", 4, 2, {{40000, 20000}, {120000, 20000}, {120000, 60000}, {40000, 60000}}, 60, 100},
      {"full copy", 4, 2, {{0, 0}, {160000, 0}, {160000, 800000}, {0, 800000}}, 40, 120},
      {"shrunk", 400, 300, {{0, 0}, {160000, 0}, {160000, 800000}, {0, 800000}}, 40, 120},
  };
  for (const Case& c : cases) {
    for (int32_t mode : {2, 3}) {
      Placed placed;
      CBmpObj& bitmap = *placed.object;
      bitmap.SetCorners(c.corners, nullptr);
      ASSERT_EQ(bitmap.SetImage(RedBlue(c.width, c.height)), 1);
      Canvas canvas;
      bitmap.BuildDraftCache(canvas.mapper, mode);
      bitmap.DrawDraft(canvas.dc, canvas.mapper, nullptr, 0, mode);
      EXPECT_EQ(canvas.At(c.left, 40), kRed) << c.name << " mode " << mode;
      EXPECT_EQ(canvas.At(c.right, 40), kBlue) << c.name << " mode " << mode;
      bitmap.DrawDraft(canvas.dc, canvas.mapper, nullptr, 0, mode);
      EXPECT_EQ(canvas.At(c.left, 40), mode == 2 ? kWhite : kRed) << c.name << " drawn twice, mode " << mode;
      bitmap.FreeDraftCache();
      Canvas freed;
      bitmap.DrawDraft(freed.dc, freed.mapper, nullptr, 0, mode);
      EXPECT_EQ(freed.At(c.left, 40), kWhite) << c.name << " without a cache";
    }
  }
  // Modes 0 and 1 keep no cache: the draft is the base's outline.
  Placed placed;
  Canvas canvas;
  placed.object->BuildDraftCache(canvas.mapper, 1);
  placed.object->DrawDraft(canvas.dc, canvas.mapper, nullptr, 0, 1);
  EXPECT_EQ(canvas.At(60, 40), kWhite) << "inside the outline";
}

TEST(BmpObjectTest, WithoutAPictureItIsACrossedBox) {
  Canvas canvas;
  CKWDoc* document = new CKWDoc;
  CBmpObj* empty = new CBmpObj;
  empty->SetParent(document);
  empty->SetCorners(kBox, nullptr);
  canvas.Draw(empty, view::ShapeContext{});
  EXPECT_EQ(canvas.At(60, 30), RGB(0, 0, 0)) << "on the diagonal from the first corner";
  EXPECT_EQ(canvas.At(100, 30), RGB(0, 0, 0)) << "on the diagonal from the second corner";
  EXPECT_EQ(canvas.At(60, 25), kWhite);
  empty->Release();
  document->Release();
}

TEST(BmpObjectTest, TheStoredFormLoadsThroughTheFactoryWithItsEntryAndAngle) {
  Placed placed;
  // An angle whose picture is not turned yet: the loaded object turns it at its first draw.
  placed.object->SetAngle(30.0f);
  const std::vector<uint8_t> bytes = SavedBytes(placed.object);
  uint32_t tail[2];
  std::memcpy(tail, bytes.data() + bytes.size() - 8, 8);
  EXPECT_EQ(tail[0], placed.object->GetBitmapId());

  MemStream s;
  s.stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  s.stream->Rewind();
  LoadContext context{3};
  auto* loaded = static_cast<CBmpObj*>(CreateObjectByType(&placed.stored.doc, kTypeBitmapObject));
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->Load(s.stream, &context), 0);
  // The loaded object counted no use of its own: give it the one a loaded store would.
  placed.stored.store.manager->AddRefItem(loaded->GetBitmapId());
  EXPECT_EQ(SavedBytes(loaded), bytes);
  EXPECT_FLOAT_EQ(loaded->GetAngle(), 30.0f);
  EXPECT_EQ(KIMGetImageRotateImage(loaded->Image()), 0u) << "not turned before the first draw";
  Canvas canvas;
  canvas.Draw(loaded, view::ShapeContext{});
  EXPECT_NE(KIMGetImageRotateImage(loaded->Image()), 0u) << "turned at the first draw";

  MemStream cut;
  cut.stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size() - 6));
  cut.stream->Rewind();
  CBmpObj short_one;
  EXPECT_EQ(short_one.Load(cut.stream, &context), kErrLoadFailed);
  loaded->Release();
}

// A document file holding a bitmap object: saved through the document object's storage face,
// loaded by another one, the object has its picture from the file's store, draws it and saves
// the same document again.
TEST(BmpObjectTest, ADocumentHoldingABitmapSavesLoadsDrawsAndSavesAgain) {
  const std::wstring file = Wide((kelvo::test::MakeTempDir("bitmap_document") / "picture.kvd").string());
  std::vector<uint8_t> saved;
  {
    CDoc_IUnknown* owner = new CDoc_IUnknown(nullptr);
    owner->AddRef();
    IStorage* storage = nullptr;
    ASSERT_EQ(StgCreateDocfile(file.c_str(), kCreate, 0, &storage), S_OK);
    ASSERT_EQ(owner->Storage()->InitNew(storage), S_OK);
    CKWDoc* document = owner->Storage()->GetDocument();
    document->AddPage(nullptr, 0);
    document->AddLayer("Front", 1, 1, 0, 0, 1);
    document->AddPage(nullptr, 0);
    CNode* layer = nullptr;
    document->FindLayer(document->GetPage(1), "Front", &layer);
    auto* bitmap = new CBmpObj;
    bitmap->SetParent(document);
    const POINT box[4] = {{40000, 20000}, {120000, 20000}, {120000, 60000}, {40000, 60000}};
    bitmap->SetCorners(box, nullptr);
    ASSERT_EQ(bitmap->SetImage(RedBlue()), 1);
    bitmap->Mirror(POINT{80000, 0}, POINT{80000, 10}, nullptr);
    srvAddToEnd(LayerOf(layer)->GetObjectList(), nodeCreate(bitmap, 0));
    document->Settings().object_count = 1;
    ASSERT_EQ(owner->Storage()->Save(storage, TRUE), S_OK);
    ASSERT_EQ(owner->Storage()->SaveCompleted(nullptr), S_OK);
    ASSERT_EQ(storage->Commit(0), S_OK);
    saved = SavedBytes(document);
    owner->Storage()->HandsOffStorage();
    storage->Release();
    owner->Release();
  }
  CDoc_IUnknown* owner = new CDoc_IUnknown(nullptr);
  owner->AddRef();
  IStorage* storage = nullptr;
  ASSERT_EQ(StgOpenStorage(file.c_str(), nullptr, kOpen, nullptr, 0, &storage), S_OK);
  ASSERT_EQ(owner->Storage()->Load(storage), S_OK);
  CKWDoc* document = owner->Storage()->GetDocument();
  ASSERT_NE(document, nullptr);
  CNode* layer = nullptr;
  document->FindLayer(document->GetPage(1), "Front", &layer);
  auto* bitmap = dynamic_cast<CBmpObj*>(nodeGetObject(srvGetNode(LayerOf(layer)->GetObjectList(), 0)));
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(bitmap->Image(), 0u);
  EXPECT_EQ(FirstPixel(bitmap->Image()), kBlue) << "the mirrored picture from the file";
  Canvas canvas;
  canvas.Draw(bitmap, view::ShapeContext{});
  EXPECT_EQ(canvas.At(60, 40), kBlue);
  EXPECT_EQ(canvas.At(100, 40), kRed);
  EXPECT_EQ(SavedBytes(document), saved);
  owner->Storage()->HandsOffStorage();
  storage->Release();
  owner->Release();
}

}  // namespace
