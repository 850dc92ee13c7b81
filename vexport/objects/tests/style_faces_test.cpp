// SPDX-License-Identifier: GPL-3.0-or-later
// The faces of the fill, pen and shadow styles: the interfaces they answer, setters that tell the
// owner object of the kind of change, user units through the mapper, colours as records, a fill's
// bitmap through its document's store, and copies from face to face.
#include "vexport/model/style_faces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kba/kim_drawing.h"
#include "tests/support/test_support.h"
#include "vexport/model/styles.h"
#include "vexport/model/tests/bitmap_store_fixture.h"
#include "vexport/objects/kw_object_4p.h"
#include "vexport/view/mapper.h"

namespace {

using namespace vexport;

// A drawing object that records the changes it is told of.
struct Owner : CKWObject4P {
  // Kinds in the order the calls came, so a test can compare the whole sequence and catch a
  // missing, extra or misplaced notice.
  std::vector<int32_t> told;
  void NotifyChange(int32_t kind, int32_t toggle) override {
    // A call with a non-zero toggle leaves no entry, so the lists compared below cover the
    // zero-toggle notices alone.
    if (toggle == 0) told.push_back(kind);
  }
};

// A screen mapper whose user unit is the inch: user lengths convert to document units and back.
struct Screen {
  CSheetUnit sheet;
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  // Held by pointer because it is reference counted: new gives the one reference and the
  // destructor drops it with Release, not delete.
  view::CScrMapper* mapper = new view::CScrMapper;
  Screen() {
    sheet.page = {0, 0, 210000, 297000};
    const RECT client{0, 0, 1000, 800};
    mapper->OInit(&sheet, &unit, &client);
  }
  ~Screen() { mapper->Release(); }
};

std::vector<uint8_t> Record(COLORREF rgb, const char* name = "") {
  // The name sits at the end of the record with its terminator, hence the extra byte: an unnamed
  // colour takes kColorDataNameAt + 1 bytes.
  std::vector<uint8_t> record(kColorDataNameAt + std::strlen(name) + 1);
  CColor color(rgb);
  if (*name) color.SetName(CKString(name));
  EXPECT_TRUE(color.FillColorData(reinterpret_cast<tagCOLORDATA*>(record.data()), record.size()));
  return record;
}
// The pointer looks into the vector, so the record must outlive the call and must not be resized
// meanwhile.
const tagCOLORDATA* Data(const std::vector<uint8_t>& r) { return reinterpret_cast<const tagCOLORDATA*>(r.data()); }
uint32_t Size(const std::vector<uint8_t>& r) { return static_cast<uint32_t>(r.size()); }

TEST(StyleFaces, EachAnswersItsOwnInterfaceAndCountsOnly) {
  CFillStyle fill;
  CPenStyle pen;
  CShadowStyle shadow;
  IOrvaneFillStyle* fill_face = fill.GetFace();
  IOrvanePenStyle* pen_face = pen.GetFace();
  IOrvaneShadowStyle* shadow_face = shadow.GetFace();
  const struct {
    IUnknown* face;
    const IID* own;
  } faces[] = {{fill_face, &IID_IOrvaneFillStyle}, {pen_face, &IID_IOrvanePenStyle},
               {shadow_face, &IID_IOrvaneShadowStyle}};
  // Each round leaves the face's count at zero, yet the style objects are locals and stay usable
  // afterwards.
  for (const auto& f : faces) {
    void* out = nullptr;
    EXPECT_EQ(f.face->QueryInterface(*f.own, &out), S_OK);
    EXPECT_EQ(out, f.face);
    EXPECT_EQ(f.face->QueryInterface(IID_IUnknown, &out), S_OK);
    for (const IID* other : {&IID_IOrvaneFillStyle, &IID_IOrvanePenStyle, &IID_IOrvaneShadowStyle}) {
      // Comparing addresses is enough here, since both tables point at the same IID objects.
      if (other != f.own) EXPECT_EQ(f.face->QueryInterface(*other, &out), E_NOINTERFACE);
    }
    // GetFace, the query for the own interface and the one for IUnknown make 3, so AddRef answers
    // 4. The refused queries must take no reference, or the number would be higher.
    EXPECT_EQ(f.face->AddRef(), 4u) << "GetFace and two queries took one each";
    for (int i = 0; i < 4; ++i) f.face->Release();
    // The four releases above brought the count from 4 to 0; this fifth one must still answer 0
    // instead of wrapping round to a huge unsigned number.
    EXPECT_EQ(f.face->Release(), 0u) << "the count only counts: the style lives on";
  }
  // A copy's face is its own and reaches the copy.
  CPenStyle copy(pen);
  IOrvanePenStyle* copy_face = copy.GetFace();
  EXPECT_NE(copy_face, pen_face);
  EXPECT_EQ(copy_face->SetPenKind(3), S_OK);
  EXPECT_EQ(copy.GetType(), 3);
  // The original keeps the type it was constructed with, so the copy shares neither its face nor
  // its state with it.
  EXPECT_EQ(pen.GetType(), CPenStyle::kNoLine);
  copy_face->Release();
}

TEST(StyleFaces, SettersTellTheOwnerWhatChangedAndStyleOperationsDoNot) {
  Screen screen;
  // Declared before the styles, so it is destroyed after them and their owner pointer holds for
  // their whole life.
  Owner owner;
  CFillStyle fill;
  CPenStyle pen;
  CShadowStyle shadow;
  fill.SetOwner(&owner);
  pen.SetOwner(&owner);
  shadow.SetOwner(&owner);
  IOrvaneFillStyle* f = fill.GetFace();
  IOrvanePenStyle* p = pen.GetFace();
  IOrvaneShadowStyle* s = shadow.GetFace();
  const auto red = Record(RGB(255, 0, 0));
  EXPECT_EQ(f->SetFillType(CFillStyle::kLinear), S_OK);
  EXPECT_EQ(f->SetCentreX(20), S_OK);
  EXPECT_EQ(f->SetCentreY(30), S_OK);
  EXPECT_EQ(f->SetAngle(45), S_OK);
  EXPECT_EQ(f->SetSteps(12), S_OK);
  EXPECT_EQ(f->SetColor(Data(red), Size(red)), S_OK);
  // Adding and clearing stops both succeed, but neither may add an entry to the owner's list.
  EXPECT_EQ(f->AddColorStop(Data(red), Size(red), 40), S_OK);
  EXPECT_EQ(f->ClearColorStops(), S_OK);
  EXPECT_EQ(p->SetPenKind(2), S_OK);
  EXPECT_EQ(p->SetWidth(0.5, screen.mapper), S_OK);
  EXPECT_EQ(p->SetStartEnd(101), S_OK);
  EXPECT_EQ(p->SetEndEnd(5), S_OK);
  EXPECT_EQ(p->SetColor(Data(red), Size(red)), S_OK);
  EXPECT_EQ(s->SetOffsetMode(1), S_OK);
  EXPECT_EQ(s->SetShadowKind(2), S_OK);
  EXPECT_EQ(s->SetOffsetX(screen.mapper, 0.25), S_OK);
  EXPECT_EQ(s->SetOffsetY(screen.mapper, -0.25), S_OK);
  EXPECT_EQ(s->SetTint(-30), S_OK);
  EXPECT_EQ(s->SetColor(Data(red), Size(red)), S_OK);
  // Kind 1 stands for the fill, 2 for the pen and 3 for the shadow. Six fill setters, five pen
  // setters and six shadow setters give 17 entries; the two stop calls between them give none.
  EXPECT_EQ(owner.told, (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3}))
      << "stops change without a notice";
  // Emptied first, so that anything found below can come only from the three direct calls.
  owner.told.clear();
  // These go to the style itself instead of its face. The notice belongs to the face, so code that
  // calls the style directly has to tell the owner on its own.
  fill.SetType(CFillStyle::kSolid);
  pen.SetParamA(7);
  shadow.SetTint(5);
  EXPECT_TRUE(owner.told.empty());

  // Starts at zero while every expected value is non-zero, so a getter that answers S_OK without
  // writing is caught.
  int32_t words[5] = {};
  EXPECT_EQ(f->GetCentreX(&words[0]), S_OK);
  EXPECT_EQ(f->GetCentreY(&words[1]), S_OK);
  EXPECT_EQ(f->GetAngle(&words[2]), S_OK);
  EXPECT_EQ(f->GetSteps(&words[3]), S_OK);
  EXPECT_EQ(f->GetFillType(&words[4]), S_OK);
  // The last value is the solid type set directly on the style above, not the linear one set
  // through the face: the face reads the style's present state and keeps none of its own.
  EXPECT_EQ(std::vector<int32_t>(words, words + 5), (std::vector<int32_t>{20, 30, 45, 12, 1}));
  // The start goes to parameter C and the end to parameter B. The width in parameter A is not
  // checked here, because the direct call above replaced it with 7.
  EXPECT_EQ(pen.GetParamC(), 101);
  EXPECT_EQ(pen.GetParamB(), 5);
  EXPECT_EQ(shadow.GetShadowKind(), 2);
  EXPECT_EQ(fill.GetColor().GetRGB(1), RGB(255, 0, 0));
  EXPECT_EQ(pen.GetColor().GetRGB(1), RGB(255, 0, 0));
  EXPECT_EQ(shadow.GetColor().GetRGB(1), RGB(255, 0, 0));
  f->Release();
  p->Release();
  s->Release();
}

TEST(StyleFaces, LengthsGoThroughTheMapperAndNeedOne) {
  Screen screen;
  CPenStyle pen;
  CShadowStyle shadow;
  IOrvanePenStyle* p = pen.GetFace();
  IOrvaneShadowStyle* s = shadow.GetFace();
  EXPECT_EQ(p->SetWidth(0.5, screen.mapper), S_OK);
  EXPECT_EQ(pen.GetParamA(), screen.mapper->absUStoDBx(0.5));
  // Guards the comparison above, which would also hold if both sides were zero.
  EXPECT_GT(pen.GetParamA(), 0);
  double width = 0;
  EXPECT_EQ(p->GetWidth(screen.mapper, &width), S_OK);
  // The style stores whole document units, so the length read back may differ by a rounding
  // fraction.
  EXPECT_NEAR(width, 0.5, 1e-3);
  EXPECT_EQ(s->SetOffsetY(screen.mapper, -0.25), S_OK);
  // Despite the abs in its name the conversion keeps the sign: the offset reads back as -0.25
  // below.
  EXPECT_EQ(shadow.GetYOffset(), screen.mapper->absUStoDBy(-0.25));
  double y = 0;
  EXPECT_EQ(s->GetOffsetY(screen.mapper, &y), S_OK);
  EXPECT_NEAR(y, -0.25, 1e-3);
  // The calls run while this table is being filled, in the order written; the loop afterwards only
  // compares their results.
  const struct {
    const char* what;
    HRESULT result;
  } refused[] = {
      {"pen width without a mapper", p->SetWidth(1, nullptr)},
      {"pen width read without a mapper", p->GetWidth(nullptr, &width)},
      {"pen width into nothing", p->GetWidth(screen.mapper, nullptr)},
      {"shadow x without a mapper", s->SetOffsetX(nullptr, 1)},
      {"shadow y read without a mapper", s->GetOffsetY(nullptr, &y)},
      {"kind into nothing", p->GetPenKind(nullptr)},
      {"colour from nothing", s->SetColor(nullptr, 0)},
  };
  for (const auto& r : refused) EXPECT_EQ(r.result, E_INVALIDARG) << r.what;
  EXPECT_EQ(pen.GetParamA(), screen.mapper->absUStoDBx(0.5)) << "a refused call changes nothing";
  p->Release();
  s->Release();
}

TEST(StyleFaces, AColourRecordTooSmallForTheNameIsRefused) {
  CPenStyle pen;
  CColor named(RGB(1, 2, 3));
  named.SetName(CKString("Ocean"));
  pen.SetColor(named);
  IOrvanePenStyle* p = pen.GetFace();
  // "Ocean" needs five letters and a terminator, 6 bytes after kColorDataNameAt. The first buffer
  // has room for 3, the second fits exactly; a short one is refused, not filled with a cut name.
  std::vector<uint8_t> small(kColorDataNameAt + 3), fits(kColorDataNameAt + 6);
  EXPECT_EQ(p->GetColor(reinterpret_cast<tagCOLORDATA*>(small.data()), Size(small)), E_INVALIDARG);
  EXPECT_EQ(p->GetColor(reinterpret_cast<tagCOLORDATA*>(fits.data()), Size(fits)), S_OK);
  const CColor read(reinterpret_cast<const tagCOLORDATA*>(fits.data()), fits.size());
  EXPECT_EQ(read.GetRGB(1), RGB(1, 2, 3));
  EXPECT_STREQ(static_cast<const char*>(read.Name()), "Ocean");
  p->Release();
}

TEST(StyleFaces, AFillCopiedFaceToFaceKeepsItsStopsInOrder) {
  Screen screen;
  CFillStyle from, to;
  IOrvaneFillStyle* source = from.GetFace();
  IOrvaneFillStyle* target = to.GetFace();
  const auto red = Record(RGB(255, 0, 0)), green = Record(RGB(0, 255, 0)), blue = Record(RGB(0, 0, 255));
  source->SetFillType(CFillStyle::kRadial);
  source->SetCentreX(10);
  source->SetAngle(90);
  source->SetSteps(20);
  source->SetColor(Data(blue), Size(blue));
  // Added out of order on purpose, at 100, 0 and 50, so that the order read from the target has to
  // come from the positions.
  source->AddColorStop(Data(green), Size(green), 100);
  source->AddColorStop(Data(red), Size(red), 0);
  source->AddColorStop(Data(blue), Size(blue), 50);
  // A stop already in the target must go: were it kept, the count below would be 4 instead of 3.
  target->AddColorStop(Data(red), Size(red), 70);
  EXPECT_EQ(source->CopyTo(screen.mapper, target), S_OK);
  EXPECT_EQ(to.GetType(), CFillStyle::kRadial);
  int32_t centre_x = 0, angle = 0, steps = 0;
  target->GetCentreX(&centre_x);
  target->GetAngle(&angle);
  target->GetSteps(&steps);
  EXPECT_EQ(std::vector<int32_t>({centre_x, angle, steps}), std::vector<int32_t>({10, 90, 20}));
  EXPECT_EQ(to.GetColor().GetRGB(1), RGB(0, 0, 255));
  // Ends the test on a wrong count, since the loop below indexes the stops without a check.
  ASSERT_EQ(to.GetColorStopCount(), 3u);
  const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0)};
  const uint32_t positions[] = {0, 50, 100};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(to.GetColorStops()[i].color.GetRGB(1), colours[i]) << i;
    EXPECT_EQ(to.GetColorStops()[i].position, positions[i]) << i;
  }
  // Refused although this radial fill has no bitmap: the mapper is required whatever the type.
  EXPECT_EQ(source->CopyTo(nullptr, target), E_INVALIDARG) << "the bitmap's tile size needs the mapper";
  source->Release();
  target->Release();
}

TEST(StyleFaces, PenAndShadowCopiedFaceToFace) {
  Screen screen;
  CPenStyle pen, pen_copy;
  pen.SetKind(3);
  pen.SetParamA(2540);
  pen.SetParamC(102);
  // The end kind lands in parameter B, which is where the comparison below reads the 4.
  pen.SetEndKind(4);
  pen.SetColor(CColor(RGB(9, 8, 7)));
  IOrvanePenStyle* pen_face = pen.GetFace();
  IOrvanePenStyle* pen_target = pen_copy.GetFace();
  EXPECT_EQ(pen_face->CopyTo(screen.mapper, pen_target), S_OK);
  EXPECT_EQ(std::vector<int32_t>({pen_copy.GetType(), pen_copy.GetParamC(), pen_copy.GetParamB()}),
            std::vector<int32_t>({3, 102, 4}));
  // The width travels as a user length and is converted back, so it may be one document unit off;
  // the kinds are plain numbers and must match exactly.
  EXPECT_NEAR(pen_copy.GetParamA(), 2540, 1);
  EXPECT_EQ(pen_copy.GetColor().GetRGB(1), RGB(9, 8, 7));

  CShadowStyle shadow, shadow_copy;
  shadow.SetOffsetMode(1);
  shadow.SetShadowKind(2);
  // Opposite signs on the two axes, so a copy that swapped them or lost the sign would fail.
  shadow.SetXOffset(5000);
  shadow.SetYOffset(-5000);
  shadow.SetTint(-30);
  shadow.SetColor(CColor(RGB(1, 1, 1)));
  IOrvaneShadowStyle* shadow_face = shadow.GetFace();
  IOrvaneShadowStyle* shadow_target = shadow_copy.GetFace();
  EXPECT_EQ(shadow_face->CopyTo(screen.mapper, shadow_target), S_OK);
  EXPECT_EQ(std::vector<int32_t>({shadow_copy.GetOffsetMode(), shadow_copy.GetShadowKind(), shadow_copy.GetTint()}),
            std::vector<int32_t>({1, 2, -30}));
  EXPECT_NEAR(shadow_copy.GetXOffset(), 5000, 1);
  EXPECT_NEAR(shadow_copy.GetYOffset(), -5000, 1);
  EXPECT_EQ(shadow_copy.GetColor().GetRGB(1), RGB(1, 1, 1));
  EXPECT_EQ(shadow_face->CopyTo(nullptr, shadow_target), E_INVALIDARG);
  for (IUnknown* face : std::vector<IUnknown*>{pen_face, pen_target, shadow_face, shadow_target}) face->Release();
}

TEST(StyleFaces, AFillTakesABitmapIntoItsDocumentsStoreAndHandsOutCopies) {
  Screen screen;
  // Declared before the fills, so it is destroyed after them and they never outlive the document
  // they point to.
  test::StoredDocument document((kelvo::test::MakeTempDir("style_faces") / "fill.kvd").string());
  CFillStyle fill;
  fill.SetParent(&document.doc);
  fill.SetType(CFillStyle::kBitmap);
  IOrvaneFillStyle* face = fill.GetFace();
  HIMAGE original = test::Image(7);
  const HBITMAP section = KIMDeleteImageDetach(KIMCreateImageFrom(original, 0));
  KIMDeleteImage(original);
  ASSERT_NE(section, nullptr);
  // Put in beforehand so that the zero expected below proves that setting a bitmap resets it.
  fill.SetExtra(1, 5);
  // Tiling is asked for here with neither a mapper nor a tile size to work from.
  EXPECT_EQ(face->SetBitmap(section, 1, nullptr, nullptr), E_INVALIDARG);
  const tagSTYLESIZE tile{0.5, 0.25};
  EXPECT_EQ(face->SetBitmap(section, 1, screen.mapper, &tile), S_OK);
  EXPECT_EQ(fill.GetBitmapNumber(), 1);
  // The picture is recognised by its shade, the 7 given to the test image, because handles differ
  // from copy to copy.
  EXPECT_EQ(test::ShadeOf(reinterpret_cast<void*>(fill.GetBitmap())), 7);
  EXPECT_EQ(std::vector<int32_t>({fill.GetTiling(), fill.GetKeepProportions(), fill.GetExtra(1)}),
            std::vector<int32_t>({1, 0, 0}));
  EXPECT_EQ(fill.GetTileWidth(), screen.mapper->absUStoDBx(0.5));
  EXPECT_EQ(fill.GetTileHeight(), screen.mapper->absUStoDBy(0.25));

  HBITMAP copy = nullptr;
  int32_t tiled = 0;
  tagSTYLESIZE size{};
  // A size is wanted but there is no mapper to convert it to user units.
  EXPECT_EQ(face->GetBitmap(&copy, &tiled, nullptr, &size), E_INVALIDARG);
  EXPECT_EQ(face->GetBitmap(&copy, &tiled, screen.mapper, &size), S_OK);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, section);
  EXPECT_EQ(tiled, 1);
  EXPECT_NEAR(size.cx, 0.5, 1e-3);
  EXPECT_NEAR(size.cy, 0.25, 1e-3);
  HIMAGE back = KIMCreateImageAttach(copy);
  EXPECT_EQ(test::ShadeOf(reinterpret_cast<void*>(back)), 7);
  KIMDeleteImage(back);

  CFillStyle other;
  other.SetParent(&document.doc);
  IOrvaneFillStyle* other_face = other.GetFace();
  EXPECT_EQ(face->CopyTo(screen.mapper, other_face), S_OK);
  other_face->Release();
  EXPECT_EQ(other.GetType(), CFillStyle::kBitmap);
  // Only non-zero is required, as 0 means no bitmap; which number the store gives the second fill
  // is left open.
  EXPECT_NE(other.GetBitmapNumber(), 0);
  EXPECT_EQ(test::ShadeOf(reinterpret_cast<void*>(other.GetBitmap())), 7);
  EXPECT_EQ(other.GetTiling(), 1);
  EXPECT_NEAR(other.GetTileWidth(), fill.GetTileWidth(), 1);

  EXPECT_EQ(face->SetFillType(CFillStyle::kSolid), S_OK);
  EXPECT_EQ(fill.GetBitmapNumber(), 0) << "leaving the bitmap type gives the use back";
  // Without a bitmap and with no size asked for, a null mapper is accepted. The variable still
  // holds the earlier handle, so the null below shows that the call overwrites it.
  EXPECT_EQ(face->GetBitmap(&copy, &tiled, nullptr, nullptr), S_OK);
  EXPECT_EQ(copy, nullptr);
  face->Release();
}

}  // namespace
