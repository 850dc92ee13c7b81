// SPDX-License-Identifier: GPL-3.0-or-later
// The objects face's style, factory, text, table and bitmap operations over a document with one
// object of each kind on a layer (an artistic text placed where a row asks for it): one smoke row
// per operation (its result and its effect on the object), then the rules with real logic:
// markers without document or object, a fill leaving the bitmap type, column and row sizes, rows
// deleted while the table is edited in place, and factories that fail leaving their handles
// zeroed.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "kba/kim.h"
#include "kba/kim_drawing.h"
#include "platform/com/storage.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"
#include "vexport/model/bitmap_manager.h"
#include "vexport/model/document.h"
#include "vexport/model/document_face.h"
#include "vexport/model/link_obj.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/objects_face.h"
#include "vexport/model/styles.h"
#include "vexport/model/tests/memory_storage.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/objects/art_text.h"
#include "vexport/objects/bmp_object.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/document_storage.h"
#include "vexport/objects/pline.h"
#include "vexport/objects/rect_shapes.h"
#include "vexport/objects/ring_shapes.h"
#include "vexport/objects/tests/track_window.h"
#include "vexport/objects/wmf_object.h"
#include "vexport/table/table.h"
#include "vexport/text/par_text.h"
#include "vexport/text/text_format.h"
#include "vexport/view/mapper.h"

namespace {

using namespace vexport;
using test::MemoryStorage;

// A 4 x 2 24-bit DIB section of one grey; a picture that wraps it takes it over.
HBITMAP SmallBitmap(int grey = 0x80) {
  BITMAPINFO info{};
  // The fields go in header order: size, width 4, height 2, one plane, 24 bits. A row takes 4 * 3
  // = 12 bytes, already a multiple of four, so rows need no padding; the positive height stores
  // them bottom-up, which one even grey hides.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::memset(bits, grey, 4 * 3 * 2 + 8);
  return bitmap;
}

// A null name records the metafile in memory. CloseMetaFile ends the recording device context and
// returns the handle, so dc must not be used or deleted afterwards.
HMETAFILE SquareMetafile() {
  HDC dc = CreateMetaFileW(nullptr);
  Rectangle(dc, 0, 0, 100, 100);
  return CloseMetaFile(dc);
}

// A document with a page and its layer "A", the objects face, a mapper in millimetres (1000
// document units each), and placed on the layer: a rectangle, a paragraph-text frame holding
// "ab", a table of 3 columns by 2 rows, a poly-line and a bitmap object.
struct Document {
  // The AddRef in the constructor pairs with the last Release in the destructor; the two
  // interfaces queried from this object each hold a reference of their own.
  CDoc_IUnknown* owner = new CDoc_IUnknown(nullptr);
  IStorage* storage = MemoryStorage();
  IOrvaneDocument2* doc = nullptr;
  IOrvaneObjects2* objects = nullptr;
  CKWDoc* document = nullptr;
  view::CScrMapper* mm = nullptr;
  // The handles start zeroed and are filled by the factories. art stays empty until a row calls
  // PlaceArtText, so Art() must not be dereferenced before that.
  tagORVPOSITION layer{}, rect{}, frame{}, table{}, pline{}, bitmap{}, art{};

  // The order matters: InitNew comes before GetDocument, the page before its layer, and the
  // layer's position before the first Place, which inserts into it. The checks are EXPECTs because
  // a constructor cannot use gtest's ASSERT macros, so a failed step is reported and the set-up
  // goes on.
  Document() {
    owner->AddRef();
    EXPECT_EQ(owner->QueryInterface(IID_IOrvaneDocument2, reinterpret_cast<void**>(&doc)), S_OK);
    EXPECT_EQ(owner->QueryInterface(IID_IOrvaneObjects2, reinterpret_cast<void**>(&objects)), S_OK);
    EXPECT_EQ(owner->Storage()->InitNew(storage), S_OK);
    document = owner->Storage()->GetDocument();
    document->AddPage(nullptr, 0);
    document->AddLayer("A", 1, 0, 1, 0, 1);
    document->AddPage(nullptr, 0);
    EXPECT_EQ(doc->CreateMapper(&mm, kUnitMillimetre), S_OK);
    EXPECT_EQ(doc->GetLayerPosition(&layer, 1, "A"), S_OK);
    // The corners are given as four x, y pairs in millimetres: (10, 10), (50, 10), (50, 30), (10,
    // 30). With this mapper, 10 becomes 10000 document units.
    EXPECT_EQ(objects->CreateRectangle(&rect, mm, 10, 10, 50, 10, 50, 30, 10, 30, 0, 0), S_OK);
    Place(&rect);
    const tagORVRECTD box{60, 120, 10, 40};
    EXPECT_EQ(objects->CreateTextFrame(&frame, mm, &box), S_OK);
    Place(&frame);
    // Setting text replaces what the frame held: the row that sets "xyz" here later counts three
    // characters, not five. The fill row relies on these two characters being at indices 0 and 1.
    EXPECT_EQ(objects->SetFrameText(&frame, mm, "ab", nullptr, 0), S_OK);
    EXPECT_EQ(objects->CreateTable(&table, nullptr, 0, 3, 2), S_OK);
    // These corners go to the object directly and not through the mapper, so they are already
    // document units: 60000 wide and 20000 high, which is 60 by 20 mm.
    const POINT corners[4] = {{10000, 50000}, {70000, 50000}, {70000, 70000}, {10000, 70000}};
    // The qualified name calls the base class's SetCorners itself, without virtual dispatch. The
    // table has its corners before Create lays out the 3 columns and 2 rows.
    Table()->CKWObject4P::SetCorners(corners, nullptr);
    Table()->Create(3, 2, 1, 0, 0);
    // The cell commands need a placed table: the same call on a detached one answers E_INVALIDARG,
    // as the border test shows at its end.
    Place(&table);
    EXPECT_EQ(objects->CreatePLine(&pline), S_OK);
    Place(&pline);
    EXPECT_EQ(objects->CreateBitmapObject(&bitmap, mm, SmallBitmap(), 0, 0, 4, 0, 4, 2, 0, 2), S_OK);
    Place(&bitmap);
  }
  // The mapper is freed through doc, so that must happen before doc is released. The owner goes
  // last, after the interfaces obtained from it. Placed objects are not freed one by one here,
  // whereas detached ones are freed by the row or test that made them.
  ~Document() {
    doc->FreeMapper(mm);
    objects->Release();
    doc->Release();
    storage->Release();
    owner->Release();
  }
  void Place(tagORVPOSITION* handle) { EXPECT_EQ(objects->InsertObject(handle, &layer, nullptr), S_OK); }
  CKWObject* Rect() const { return rect.object; }
  // This accessor and those below cast without a check. They hold because each handle is filled by
  // the one factory that makes that type; reusing a handle for another kind of object would break
  // them.
  CParText* Frame() const { return static_cast<CParText*>(frame.object); }
  CTable* Table() const { return static_cast<CTable*>(table.object); }
  CPLine* PLine() const { return static_cast<CPLine*>(pline.object); }
  CBmpObj* Bitmap() const { return static_cast<CBmpObj*>(bitmap.object); }
  CArtText* Art() const { return static_cast<CArtText*>(art.object); }
  // An artistic text placed on the layer along a path 30 mm long.
  void PlaceArtText() {
    // The path is built before the text is placed. AddPLineNode accepts an artistic text as well
    // as a poly-line, but refuses a rectangle. The last two arguments are the node's incoming and
    // outgoing kinds, so the first node starts the path and the second ends it.
    EXPECT_EQ(objects->CreateArtText(&art), S_OK);
    EXPECT_EQ(objects->AddPLineNode(&art, mm, 10, 100, kNodeEnd, kNodeLine), S_OK);
    EXPECT_EQ(objects->AddPLineNode(&art, mm, 40, 100, kNodeLine, kNodeEnd), S_OK);
    Place(&art);
  }
  // Columns and rows count from 1. FindCell gives null for a cell that does not exist, such as (3,
  // 1) once a column has been deleted, and most rows dereference the result at once, so they must
  // name an existing cell.
  CCell* Cell(int32_t column, int32_t row) const { return Table()->FindCell(column, row); }
  // The RGB colour of the text style at a store index.
  COLORREF StyleColour(int32_t index) {
    // The store comes with a reference that has to be released. The colour is copied out before
    // that, because the style is reached through the store. A missing style reads as 0xFFFFFFFF,
    // which RGB() cannot produce since its top byte is zero, so a comparison fails instead of
    // crashing.
    CTextStyleManager* store = document->GetTextStyleManager();
    const CTextStyle* style = store->GetStyle(static_cast<uint32_t>(index));
    const COLORREF rgb = style != nullptr ? style->Color().GetRGB(1) : 0xFFFFFFFFu;
    store->Release();
    return rgb;
  }
  float StyleSize(int32_t index) {
    CTextStyleManager* store = document->GetTextStyleManager();
    // Works like StyleColour, with -1 as the answer for a missing style, which equals none of the
    // sizes the rows expect.
    const CTextStyle* style = store->GetStyle(static_cast<uint32_t>(index));
    const float size = style != nullptr ? style->Size() : -1.0f;
    store->Release();
    return size;
  }
};

// Checks the four fields of the handle one by one. A field added to the handle would need adding
// here, or a factory could leave it set unnoticed.
bool Zeroed(const tagORVPOSITION& handle) {
  return handle.layer == nullptr && handle.page == nullptr && handle.node == nullptr && handle.object == nullptr;
}

// A detached object made by a factory: its type code, freed afterwards; 0 when none was made.
uint32_t MadeType(Document& d, tagORVPOSITION& made) {
  // A handle with a node belongs to a placed object, and that too gives 0, so a factory that
  // inserted its object would fail its row. The type is read before FreeObject, since the object
  // is gone afterwards.
  if (made.object == nullptr || made.node != nullptr) return 0;
  const uint32_t type = made.object->GetType();
  EXPECT_EQ(d.objects->FreeObject(&made), S_OK);
  return type;
}

// One operation: what it answers (a result code or a value read) and its effect on the object.
struct Row {
  // The name is used only in the failure trace, which tells which row was running.
  const char* name;
  // Every answer is carried as a double so that result codes, counts, colours and lengths fit one
  // signature. A double holds any 32-bit integer exactly, negative result codes included, so
  // nothing is lost in the conversion.
  std::function<double(Document&)> run;
  double expected;
  // May be null, and then only the answer is checked. It runs after run, on the same document.
  std::function<bool(Document&)> effect;
};

// Rows do not depend on each other, because each runs on a document of its own; a row must
// therefore prepare whatever it needs beyond the fixture. Setter rows read the style object
// directly and getter rows write it directly, so a setter and getter that are wrong in the same
// way cannot hide each other.
const Row kRows[] = {
    {"SetPenKind", [](Document& d) { return d.objects->SetPenKind(&d.rect, 3); }, S_OK,
     [](Document& d) { return d.Rect()->GetPenStyle()->GetType() == 3; }},
    {"SetPenWidth", [](Document& d) { return d.objects->SetPenWidth(&d.rect, 2.5, d.mm); }, S_OK,
     [](Document& d) { return d.Rect()->GetPenStyle()->GetParamA() == 2500; }},
    {"SetPenStartEnd", [](Document& d) { return d.objects->SetPenStartEnd(&d.pline, 4); }, S_OK,
     [](Document& d) { return d.PLine()->GetPenStyle()->GetParamC() == 4; }},
    {"SetPenEndEnd", [](Document& d) { return d.objects->SetPenEndEnd(&d.pline, 5); }, S_OK,
     [](Document& d) { return d.PLine()->GetPenStyle()->GetParamB() == 5; }},
    {"SetPenRGB", [](Document& d) { return d.objects->SetPenRGB(&d.rect, RGB(1, 2, 3)); }, S_OK,
     [](Document& d) { return d.Rect()->GetPenStyle()->GetColor().GetRGB(1) == RGB(1, 2, 3); }},
    {"GetPenKind",
     [](Document& d) {
       // Written straight into the style, so the getter is tested without relying on SetPenKind.
       d.Rect()->GetPenStyle()->SetKind(7);
       return d.objects->GetPenKind(&d.rect);
     },
     7, nullptr},
    {"GetPenWidth",
     [](Document& d) {
       // The style holds document units and the getter divides by the mapper's scale: 1500 / 1000
       // = 1.5 mm. The SetPenWidth row goes the other way, from 2.5 to 2500.
       d.Rect()->GetPenStyle()->SetParamA(1500);
       return d.objects->GetPenWidth(&d.rect, d.mm);
     },
     1.5, nullptr},
    {"GetPenStartEnd",
     [](Document& d) {
       // The start end lives in parameter C, the slot that the SetPenStartEnd row reads back, so
       // getter and setter are held to the same field.
       d.Rect()->GetPenStyle()->SetParamC(6);
       return d.objects->GetPenStartEnd(&d.rect);
     },
     6, nullptr},
    {"GetPenEndEnd",
     [](Document& d) {
       d.Rect()->GetPenStyle()->SetEndKind(8);
       return d.objects->GetPenEndEnd(&d.rect);
     },
     8, nullptr},
    {"GetPenRGB",
     [](Document& d) {
       // Colours compare as plain numbers: RGB(9, 8, 7) is 9 + 8 * 256 + 7 * 65536 = 460809.
       d.Rect()->GetPenStyle()->SetColor(CColor(RGB(9, 8, 7)));
       return d.objects->GetPenRGB(&d.rect);
     },
     RGB(9, 8, 7), nullptr},
    {"SetFillType", [](Document& d) { return d.objects->SetFillType(&d.rect, CFillStyle::kLinear); }, S_OK,
     [](Document& d) { return d.Rect()->GetFillStyle()->GetType() == CFillStyle::kLinear; }},
    {"SetFillParam1 to 4",
     [](Document& d) {
       // Only the last result is returned. The first three calls are judged by the effect, where
       // four different values show that no parameter landed in another's place.
       d.objects->SetFillParam1(&d.rect, 11);
       d.objects->SetFillParam2(&d.rect, 22);
       d.objects->SetFillParam3(&d.rect, 33);
       return d.objects->SetFillParam4(&d.rect, 44);
     },
     S_OK,
     [](Document& d) {
       // Parameters 1 to 4 of the face are the style's x, y, angle and steps, in that order. The
       // type comes first in GetParams and is not compared here.
       int32_t type = 0, x = 0, y = 0, angle = 0, steps = 0;
       d.Rect()->GetFillStyle()->GetParams(&type, &x, &y, &angle, &steps);
       return x == 11 && y == 22 && angle == 33 && steps == 44;
     }},
    {"SetFillRGB on a rectangle", [](Document& d) { return d.objects->SetFillRGB(&d.rect, RGB(0, 0, 200)); }, S_OK,
     [](Document& d) { return d.Rect()->GetFillStyle()->GetColor().GetRGB(1) == RGB(0, 0, 200); }},
    {"SetFillRGB on a paragraph text",
     [](Document& d) {
       // The frame's own fill gets a colour of its own first, so the effect can tell that it was
       // left alone. The temporary colour lives only until the end of this statement, while the
       // effect reads the colour later, so the row counts on SetColor keeping a copy.
       d.Frame()->GetFillStyle()->SetColor(std::make_unique<CColor>(RGB(1, 1, 1)).get());
       return d.objects->SetFillRGB(&d.frame, RGB(0, 150, 0));
     },
     S_OK,
     [](Document& d) {
       // On a paragraph text the fill colour means the colour of the letters: both characters must
       // point at a style with the new colour, while the frame's fill keeps RGB(1, 1, 1).
       return d.StyleColour(d.Frame()->Chars().At(0).style) == RGB(0, 150, 0) &&
              d.StyleColour(d.Frame()->Chars().At(1).style) == RGB(0, 150, 0) &&
              d.Frame()->GetFillStyle()->GetColor().GetRGB(1) == RGB(1, 1, 1);
     }},
    {"GetFillType, GetFillParam1 to 4",
     [](Document& d) {
       CFillStyle* fill = d.Rect()->GetFillStyle();
       fill->SetType(CFillStyle::kRadial);
       d.objects->SetFillParam1(&d.rect, 1);
       d.objects->SetFillParam2(&d.rect, 2);
       d.objects->SetFillParam3(&d.rect, 3);
       d.objects->SetFillParam4(&d.rect, 4);
       // Five answers are packed into one number, a decimal digit each. The radial type is 3, so
       // the sum is 30000 + 1000 + 200 + 30 + 4 = 31234, and a wrong digit names the getter that
       // failed.
       return d.objects->GetFillType(&d.rect) * 10000 + d.objects->GetFillParam1(&d.rect) * 1000 +
              d.objects->GetFillParam2(&d.rect) * 100 + d.objects->GetFillParam3(&d.rect) * 10 +
              d.objects->GetFillParam4(&d.rect);
     },
     31234, nullptr},
    {"GetFillRGB",
     [](Document& d) {
       // The local colour is gone once run returns, but GetFillRGB is called while it still
       // exists.
       const CColor color(RGB(5, 6, 7));
       d.Rect()->GetFillStyle()->SetColor(&color);
       return d.objects->GetFillRGB(&d.rect);
     },
     RGB(5, 6, 7), nullptr},
    {"AddFillStop", [](Document& d) { return d.objects->AddFillStop(&d.rect, RGB(255, 0, 0), 40); }, S_OK,
     [](Document& d) {
       const CFillStyle* fill = d.Rect()->GetFillStyle();
       // The count is tested first, so the first stop is read only when there is one.
       return fill->GetColorStopCount() == 1 && fill->GetColorStops()[0].position == 40;
     }},
    {"ClearFillStops",
     [](Document& d) {
       // A stop is added first, because on a fill without stops the count would be 0 whether or
       // not the call did anything.
       d.objects->AddFillStop(&d.rect, RGB(255, 0, 0), 40);
       return d.objects->ClearFillStops(&d.rect);
     },
     S_OK, [](Document& d) { return d.Rect()->GetFillStyle()->GetColorStopCount() == 0; }},
    {"SetShadowMode", [](Document& d) { return d.objects->SetShadowMode(&d.rect, 1); }, S_OK,
     [](Document& d) { return d.Rect()->GetShadowStyle()->GetOffsetMode() == 1; }},
    {"SetShadowKind", [](Document& d) { return d.objects->SetShadowKind(&d.bitmap, 2); }, S_OK,
     [](Document& d) { return d.Bitmap()->GetShadowStyle()->GetShadowKind() == 2; }},
    {"SetShadowOffsetX with a mapper", [](Document& d) { return d.objects->SetShadowOffsetX(&d.rect, d.mm, 3); }, S_OK,
     [](Document& d) { return d.Rect()->GetShadowStyle()->GetXOffset() == 3000; }},
    {"SetShadowOffsetY without a mapper",
     [](Document& d) { return d.objects->SetShadowOffsetY(&d.rect, nullptr, 4.9); }, S_OK,
     [](Document& d) { return d.Rect()->GetShadowStyle()->GetYOffset() == 4; }},
    {"SetShadowParam", [](Document& d) { return d.objects->SetShadowParam(&d.rect, -30); }, S_OK,
     [](Document& d) { return d.Rect()->GetShadowStyle()->GetTint() == -30; }},
    {"SetShadowRGB", [](Document& d) { return d.objects->SetShadowRGB(&d.rect, RGB(4, 5, 6)); }, S_OK,
     [](Document& d) { return d.Rect()->GetShadowStyle()->GetColor().GetRGB(1) == RGB(4, 5, 6); }},
    {"GetShadowMode, GetShadowKind, GetShadowParam",
     [](Document& d) {
       // Packed like the fill getters: 1 * 100 + 2 * 10 + 3 = 123.
       CShadowStyle* shadow = d.Rect()->GetShadowStyle();
       shadow->SetOffsetMode(1);
       shadow->SetShadowKind(2);
       shadow->SetTint(3);
       return d.objects->GetShadowMode(&d.rect) * 100 + d.objects->GetShadowKind(&d.rect) * 10 +
              d.objects->GetShadowParam(&d.rect);
     },
     123, nullptr},
    {"GetShadowOffsetY in the horizontal scale",
     [](Document& d) {
       // Only the y offset is set, so x should add nothing: 2000 / 1000 + 0 * 10 = 2.0. If the x
       // getter returned the y offset, the sum would be 22.
       d.Rect()->GetShadowStyle()->SetYOffset(2000);
       return d.objects->GetShadowOffsetY(&d.rect, d.mm) + d.objects->GetShadowOffsetX(&d.rect, d.mm) * 10;
     },
     2.0, nullptr},
    {"GetShadowRGB",
     [](Document& d) {
       d.Rect()->GetShadowStyle()->SetColor(CColor(RGB(3, 3, 3)));
       return d.objects->GetShadowRGB(&d.rect);
     },
     RGB(3, 3, 3), nullptr},
    {"CreateEllipse",
     [](Document& d) {
       tagORVPOSITION made{};
       EXPECT_EQ(d.objects->CreateEllipse(&made, d.mm, 1, 2, 3, 2, 3, 4, 1, 4), S_OK);
       // The third of the four corners given is (3, 4) mm, so index 2 holds (3000, 4000). An
       // object with the ellipse type code is a CCircle in memory, hence the cast.
       const POINT corner = static_cast<CCircle*>(made.object)->Corners()[2];
       EXPECT_TRUE(corner.x == 3000 && corner.y == 4000);
       return MadeType(d, made);
     },
     kTypeEllipse, nullptr},
    {"CreatePLine",
     [](Document& d) {
       tagORVPOSITION made{};
       EXPECT_EQ(d.objects->CreatePLine(&made), S_OK);
       // A new poly-line has no nodes; they come one at a time through AddPLineNode.
       EXPECT_EQ(static_cast<CPLine*>(made.object)->GetNodeCount(), 0u);
       return MadeType(d, made);
     },
     kTypePLine, nullptr},
    {"AddPLineNode", [](Document& d) { return d.objects->AddPLineNode(&d.pline, d.mm, 7, 8, 1, 2); }, S_OK,
     [](Document& d) {
       // The fixture's poly-line starts empty, so this one node is the whole line and the last end
       // point must be it: (7, 8) mm gives (7000, 8000).
       POINT first{}, last{};
       d.PLine()->GetEndPoints(&first, &last);
       return d.PLine()->GetNodeCount() == 1 && last.x == 7000 && last.y == 8000;
     }},
    {"AddPLineNode again", [](Document& d) { return d.objects->AddPLineNodeAgain(&d.pline, d.mm, 1, 1, 0, 0); }, S_OK,
     [](Document& d) { return d.PLine()->GetNodeCount() == 1; }},
    {"CreateRectangle",
     [](Document& d) {
       tagORVPOSITION made{};
       EXPECT_EQ(d.objects->CreateRectangle(&made, d.mm, 0, 0, 9, 0, 9, 9, 0, 9, 1, 2), S_OK);
       return MadeType(d, made);
     },
     kTypeRectangle, nullptr},
    {"CreatePolygon",
     [](Document& d) {
       tagORVPOSITION made{};
       EXPECT_EQ(d.objects->CreatePolygon(&made, d.mm, 5, 5, 9, 5, 6), S_OK);
       const auto* polygon = static_cast<CNPolygon*>(made.object);
       // The first pair of coordinates becomes the anchor and the second pair the other point: 5
       // mm gives 5000 and 9 mm gives 9000.
       EXPECT_TRUE(polygon->Anchor().x == 5000 && polygon->Second().x == 9000);
       return MadeType(d, made);
     },
     kTypePolygon, nullptr},
    {"CreateStar",
     [](Document& d) {
       tagORVPOSITION made{};
       EXPECT_EQ(d.objects->CreateStar(&made, d.mm, 5, 5, 5, 9, 7, 40), S_OK);
       // The star's second point is (5, 9) mm, so its y is 9000; the 7 and 40 that follow are not
       // coordinates and are not scaled by the mapper in this check.
       EXPECT_EQ(static_cast<CStar*>(made.object)->Second().y, 9000);
       return MadeType(d, made);
     },
     kTypeStar, nullptr},
    {"CreateTextFrame",
     [](Document& d) {
       tagORVPOSITION made{};
       const tagORVRECTD box{1, 5, 2, 6};
       EXPECT_EQ(d.objects->CreateTextFrame(&made, d.mm, &box), S_OK);
       // Corner 3 pairs the box's first value with its last, (1, 6) mm, which gives (1000, 6000).
       const POINT corner = static_cast<CParText*>(made.object)->Corners()[3];
       EXPECT_TRUE(corner.x == 1000 && corner.y == 6000);
       return MadeType(d, made);
     },
     kTypeParText, nullptr},
    {"SetFrameText", [](Document& d) { return d.objects->SetFrameText(&d.frame, d.mm, "xyz", nullptr, 0); }, S_OK,
     [](Document& d) { return d.Frame()->CharCount() == 3 && d.Frame()->Chars().At(2).character == 'z'; }},
    {"FitFrameText",
     [](Document& d) {
       // Both flags are cleared so that the frame_valid of 1 seen by the effect must come from
       // this call and not from an earlier layout.
       d.Frame()->layout_valid = 0;
       d.Frame()->frame_valid = 0;
       return d.objects->FitFrameText(&d.frame);
     },
     S_OK, [](Document& d) { return d.Frame()->frame_valid == 1 && d.Frame()->LineCount() > 0; }},
    {"GetFrameTextInfo",
     [](Document& d) {
       // The record starts zeroed, so a size above 0 proves that the call filled it in.
       TextFormat format{};
       const HRESULT result = d.objects->GetFrameTextInfo(&d.frame, d.mm, 1, &format);
       EXPECT_GT(format.size, 0.0f);
       return result;
     },
     S_OK, nullptr},
    {"CreateBitmapObject",
     [](Document& d) {
       tagORVPOSITION made{};
       // The new object takes the bitmap over, so the row does not delete it. A refused bitmap
       // stays with the caller, as in the last row.
       EXPECT_EQ(d.objects->CreateBitmapObject(&made, d.mm, SmallBitmap(0x30), 0, 0, 4, 0, 4, 2, 0, 2), S_OK);
       EXPECT_NE(static_cast<CBmpObj*>(made.object)->Image(), HIMAGE{0});
       return MadeType(d, made);
     },
     kTypeBitmapObject, nullptr},
    {"SetObjectBitmap", [](Document& d) { return d.objects->SetObjectBitmap(&d.bitmap, SmallBitmap(0x40)); }, S_OK,
     [](Document& d) { return d.Bitmap()->GetBitmapId() != 0 && d.Bitmap()->GetBitmapId() != 1; }},
    {"CreateMetafileObject",
     [](Document& d) {
       tagORVPOSITION made{};
       const RECT window{0, 0, 100, 100};
       EXPECT_EQ(d.objects->CreateMetafileObject(&made, d.mm, SquareMetafile(), &window, 0, 0, 9, 0, 9, 9, 0, 9), S_OK);
       // The window is kept in RECT order, left, top, right, bottom, so element 2 is the right
       // edge, 100.
       EXPECT_EQ(static_cast<CWmfObj*>(made.object)->Window()[2], 100);
       return MadeType(d, made);
     },
     kTypeMetafileObject, nullptr},
    {"CreateArtText",
     [](Document& d) {
       tagORVPOSITION made{};
       EXPECT_EQ(d.objects->CreateArtText(&made), S_OK);
       EXPECT_TRUE(static_cast<CArtText*>(made.object)->Text().empty());
       return MadeType(d, made);
     },
     kTypeArtText, nullptr},
    {"SetArtText with wrap on a detached text",
     [](Document& d) {
       // S_FALSE is still a success code: the text is stored although the detached object gets a
       // different answer from the placed one. The result is kept aside so that the object is
       // freed before the row returns.
       tagORVPOSITION made{};
       EXPECT_EQ(d.objects->CreateArtText(&made), S_OK);
       const HRESULT result = d.objects->SetArtText(&made, d.mm, "ab", nullptr, 1);
       EXPECT_EQ(static_cast<CArtText*>(made.object)->Text(), "ab");
       EXPECT_EQ(d.objects->FreeObject(&made), S_OK);
       return result;
     },
     S_FALSE, nullptr},
    {"SetArtText with a format record and wrap on a placed text",
     [](Document& d) {
       // Wrapping needs something to measure against, so the text is placed along its 30 mm path
       // first. At size 24 each of the three words ends up on a line of its own, and each space
       // gives way to a CR LF pair.
       d.PlaceArtText();
       // Zeroing the record gives the fields not set below a defined value.
       TextFormat format{};
       std::strcpy(format.face, "DejaVu Serif");
       format.colour = RGB(0, 0, 200);
       format.flags = 0x1000;
       format.line_spacing = 100.0f;
       format.size = 24.0f;
       return d.objects->SetArtText(&d.art, d.mm, "aaaa bbbb cccc", &format, 1);
     },
     S_OK,
     [](Document& d) {
       // The style pointer is tested before its size and colour are read, so a text without a
       // style fails the row and does not crash it.
       const CTextStyle* style = d.Art()->TextStyle();
       return d.Art()->Text() == "aaaa\r\nbbbb\r\ncccc" && style != nullptr && style->Size() == 24.0f &&
              style->Color().GetRGB(1) == RGB(0, 0, 200);
     }},
    {"RefreshArtTextStyles",
     [](Document& d) {
       // The object's own pen and fill are changed first, and the refresh then carries them over
       // to the separate text pen and text fill that the effect reads. Changes made after the call
       // would not show there.
       d.PlaceArtText();
       d.Art()->GetPenStyle()->SetColor(CColor(RGB(1, 2, 3)));
       d.Art()->GetFillStyle()->SetType(CFillStyle::kSolid);
       return d.objects->RefreshArtTextStyles(&d.art);
     },
     S_OK,
     [](Document& d) {
       return d.Art()->GetTextPenStyle()->GetColor().GetRGB(1) == RGB(1, 2, 3) &&
              d.Art()->GetTextFillStyle()->GetType() == CFillStyle::kSolid;
     }},
    {"SetArtText on a rectangle", [](Document& d) { return d.objects->SetArtText(&d.rect, d.mm, "a", nullptr, 0); },
     E_INVALIDARG, nullptr},
    {"RefreshArtTextStyles on a rectangle", [](Document& d) { return d.objects->RefreshArtTextStyles(&d.rect); },
     E_INVALIDARG, nullptr},
    {"CreateTable without a document's mapper",
     [](Document& d) {
       tagORVPOSITION made{};
       // A null mapper is accepted here, unlike in the shape and frame factories, which answer
       // E_INVALIDARG without one. Columns come before rows, and the differing 4 and 5 would show
       // a swap.
       EXPECT_EQ(d.objects->CreateTable(&made, nullptr, 0, 4, 5), S_OK);
       const auto* table = static_cast<CTable*>(made.object);
       EXPECT_TRUE(table->ColumnCount() == 4 && table->RowCount() == 5);
       return MadeType(d, made);
     },
     kTypeTable, nullptr},
    {"TableCellCommand 0",
     [](Document& d) {
       // Text and border are both set so that one command has two things to remove. Afterwards the
       // optional text holds no value at all, which differs from the empty string left by commands
       // 2 and 4.
       d.Cell(2, 1)->SetText("x");
       d.Cell(2, 1)->SetRightBorder(1, nullptr, 10);
       return d.objects->TableCellCommand(&d.table, 0, 2, 1);
     },
     S_OK, [](Document& d) { return !d.Cell(2, 1)->text.has_value() && d.Cell(2, 1)->right.style == 0; }},
    {"TableCellCommand 2 and 4",
     [](Document& d) {
       // Together the two commands leave the cell with an empty string as its text and a black
       // text colour. The text is compared with std::string() because an absent value would not be
       // equal to it.
       d.Cell(1, 1)->SetText("x");
       d.Cell(1, 1)->SetCellColor(CColor(RGB(50, 50, 50)));
       d.objects->TableCellCommand(&d.table, 2, 1, 1);
       return d.objects->TableCellCommand(&d.table, 4, 1, 1);
     },
     S_OK,
     [](Document& d) {
       return d.Cell(1, 1)->text == std::string() && d.StyleColour(d.Cell(1, 1)->text_style) == RGB(0, 0, 0);
     }},
    {"TableCellCommand 6",
     [](Document& d) {
       // A size is given to the cell first, so that command 6 has a text style to put back to
       // index 0.
       d.Cell(2, 1)->SetCellSize(40);
       return d.objects->TableCellCommand(&d.table, 6, 2, 1);
     },
     S_OK, [](Document& d) { return d.Cell(2, 1)->text_style == 0; }},
    {"SetTableCellProperty 15",
     [](Document& d) {
       // Only the weight and face are filled in; the rest of the zeroed record is left to the
       // defaults of the font mapper.
       LOGFONTA font{};
       font.lfWeight = 700;
       std::strcpy(font.lfFaceName, "DejaVu Serif");
       return d.objects->SetTableCellProperty(&d.table, nullptr, 15, 1, 2, &font, 0, 0, nullptr, 0);
     },
     S_OK,
     [](Document& d) {
       // The index must no longer be 0: the cell now refers to a style made from the given font,
       // and not to the one it started with.
       CTextStyle* style = d.Table()->StyleOf(d.Cell(1, 2)->text_style);
       return d.Cell(1, 2)->text_style != 0 && style->LogFont().lfWeight == 700 &&
              std::string(static_cast<const char*>(style->FaceName())) == "DejaVu Serif";
     }},
    {"SetTableCellProperty 17 and 18",
     [](Document& d) {
       // Both codes take their value from the last argument, the one that carries a width for the
       // border codes. The values differ, so mixing up the two directions would show.
       d.objects->SetTableCellProperty(&d.table, nullptr, 17, 1, 1, nullptr, 0, 0, nullptr, 6);
       return d.objects->SetTableCellProperty(&d.table, nullptr, 18, 1, 1, nullptr, 0, 0, nullptr, 8);
     },
     S_OK, [](Document& d) { return d.Cell(1, 1)->horizontal == 6 && d.Cell(1, 1)->vertical == 8; }},
    {"TableCellCommand 1", [](Document& d) { return d.objects->TableCellCommand(&d.table, 1, 1, 1); }, E_NOTIMPL,
     nullptr},
    {"TableCellCommand past the columns", [](Document& d) { return d.objects->TableCellCommand(&d.table, 4, 4, 1); },
     E_INVALIDARG, nullptr},
    {"TableCellCommand 3",
     [](Document& d) {
       // A cell without a fill colour has a null pointer, not some default colour, so code that
       // reads fill has to test it first.
       d.Cell(1, 2)->SetFill(CColor(RGB(9, 9, 9)));
       return d.objects->TableCellCommand(&d.table, 3, 1, 2);
     },
     S_OK, [](Document& d) { return d.Cell(1, 2)->fill == nullptr; }},
    {"TableCellCommand 8 clears the left cell's right border",
     [](Document& d) {
       // Cells do not store a left border: for cell (2, 1) it is the right border of cell (1, 1),
       // which is why the border is set on one cell and cleared through the other.
       d.Cell(1, 1)->SetRightBorder(1, nullptr, 10);
       return d.objects->TableCellCommand(&d.table, 8, 2, 1);
     },
     S_OK, [](Document& d) { return d.Cell(1, 1)->right.style == 0; }},
    {"SetTableCellProperty 13",
     [](Document& d) { return d.objects->SetTableCellProperty(&d.table, nullptr, 13, 3, 2, nullptr, 0, 0, "cell", 0); },
     S_OK, [](Document& d) { return d.Cell(3, 2)->text == std::string("cell"); }},
    {"SetTableCellProperty 12",
     [](Document& d) {
       return d.objects->SetTableCellProperty(&d.table, nullptr, 12, 1, 1, nullptr, RGB(0, 9, 0), 0, nullptr, 0);
     },
     S_OK, [](Document& d) { return d.Cell(1, 1)->fill != nullptr && d.Cell(1, 1)->fill->GetRGB(1) == RGB(0, 9, 0); }},
    {"SetTableCellProperty 11",
     [](Document& d) {
       return d.objects->SetTableCellProperty(&d.table, nullptr, 11, 1, 1, nullptr, RGB(200, 0, 0), 0, nullptr, 0);
     },
     S_OK, [](Document& d) { return d.StyleColour(d.Cell(1, 1)->text_style) == RGB(200, 0, 0); }},
    {"SetTableCellProperty 16",
     [](Document& d) {
       return d.objects->SetTableCellProperty(&d.table, nullptr, 16, 1, 1, nullptr, 0, 0, nullptr, 30);
     },
     S_OK, [](Document& d) { return d.StyleSize(d.Cell(1, 1)->text_style) == 30.0f; }},
    {"SetTableCellProperty 28",
     [](Document& d) {
       // Code 28 sets the style, width and colour of the bottom border together. The style arrives
       // as a double and is cut to a whole number, so 3.7 becomes 3.
       return d.objects->SetTableCellProperty(&d.table, nullptr, 28, 2, 2, nullptr, RGB(1, 0, 0), 3.7, nullptr, 50);
     },
     S_OK,
     [](Document& d) {
       const TableLine& line = d.Cell(2, 2)->bottom;
       return line.style == 3 && line.width == 50 && line.color->GetRGB(1) == RGB(1, 0, 0);
     }},
    {"SetTableCellProperty 25",
     [](Document& d) {
       return d.objects->SetTableCellProperty(&d.table, nullptr, 25, 1, 1, nullptr, RGB(0, 0, 1), 2, nullptr, 20);
     },
     S_OK,
     [](Document& d) {
       // Code 25 is given cell (1, 1) but reaches further: the right edge of the last cell, the
       // top of the first and the left edge of the second row all change.
       return d.Cell(3, 2)->right.width == 20 && d.Cell(1, 1)->GetTopBorderWidth() == 20 &&
              d.Cell(1, 2)->GetLeftBorderStyle() == 2;
     }},
    {"SetTableCellProperty 14",
     [](Document& d) {
       return d.objects->SetTableCellProperty(&d.table, nullptr, 14, 1, 1, nullptr, 0, 0, nullptr, 0);
     },
     S_OK, nullptr},
    {"SetTableCellProperty 99",
     [](Document& d) {
       // An unknown cell code answers E_NOTIMPL, whereas a position outside the table answers
       // E_INVALIDARG. SetTableProperty differs: code 30 there gives E_FAIL.
       return d.objects->SetTableCellProperty(&d.table, nullptr, 99, 1, 1, nullptr, 0, 0, nullptr, 0);
     },
     E_NOTIMPL, nullptr},
    {"SetTableProperty 16",
     [](Document& d) {
       TextFormat format{};
       // The table codes 16 and 11 each take one field of the format record, here the size and in
       // the next row the colour, and put it into the table's default text style rather than into
       // a cell.
       format.size = 21;
       return d.objects->SetTableProperty(&d.table, d.mm, 16, 0, 0, &format, 0);
     },
     S_OK, [](Document& d) { return d.StyleSize(d.Table()->DefaultTextStyle()) == 21.0f; }},
    {"SetTableProperty 11",
     [](Document& d) {
       TextFormat format{};
       format.colour = RGB(0, 0, 77);
       return d.objects->SetTableProperty(&d.table, d.mm, 11, 0, 0, &format, 0);
     },
     S_OK, [](Document& d) { return d.StyleColour(d.Table()->DefaultTextStyle()) == RGB(0, 0, 77); }},
    {"SetTableProperty 46",
     [](Document& d) { return d.objects->SetTableProperty(&d.table, d.mm, 46, 0, 1, nullptr, 0); }, S_OK,
     [](Document& d) { return d.Table()->RowCount() == 3 && d.Table()->Corners()[2].y == d.Table()->GetBottomEdge(); }},
    {"SetTableProperty 47",
     [](Document& d) { return d.objects->SetTableProperty(&d.table, d.mm, 47, 0, 3, nullptr, 0); }, S_OK,
     [](Document& d) { return d.Table()->ColumnCount() == 4; }},
    {"SetTableProperty 49",
     [](Document& d) { return d.objects->SetTableProperty(&d.table, d.mm, 49, 0, 2, nullptr, 0); }, S_OK,
     [](Document& d) { return d.Table()->ColumnCount() == 2 && d.Table()->FindCell(3, 1) == nullptr; }},
    {"SetTableProperty 48 of no row",
     [](Document& d) { return d.objects->SetTableProperty(&d.table, d.mm, 48, 0, 3, nullptr, 0); }, E_FAIL,
     [](Document& d) { return d.Table()->RowCount() == 2; }},
    {"SetTableProperty 50 with no cells selected",
     [](Document& d) { return d.objects->SetTableProperty(&d.table, d.mm, 50, 0, 0, nullptr, 0); }, E_FAIL, nullptr},
    {"SetTableProperty 30",
     [](Document& d) { return d.objects->SetTableProperty(&d.table, d.mm, 30, 0, 0, nullptr, 0); }, E_FAIL, nullptr},
    {"SetTableProperty 45",
     [](Document& d) { return d.objects->SetTableProperty(&d.table, d.mm, 45, 0, 0, nullptr, 0); }, S_OK,
     [](Document& d) { return d.Table()->GridFlag() == 0; }},
    {"CreateBitmapObjectEx with a transparent colour",
     [](Document& d) {
       tagORVPOSITION made{};
       // The pixels are grey 0x50, which is 80, not 128, so the check is about the image being
       // marked as transparent and not about any pixel matching the key.
       const tagKimTransparentKey key{128, 128, 128, 0, 0, 0, 0};
       EXPECT_EQ(
           d.objects->CreateBitmapObjectEx(&made, d.mm, SmallBitmap(0x50), nullptr, 0, 0, 4, 0, 4, 2, 0, 2, 1, &key),
           S_OK);
       EXPECT_NE(KIMIsImageTransparent(static_cast<CBmpObj*>(made.object)->Image()), 0);
       return MadeType(d, made);
     },
     kTypeBitmapObject, nullptr},
    {"SetObjectBitmapEx with a count but no colours",
     [](Document& d) {
       HBITMAP refused = SmallBitmap();
       const HRESULT result = d.objects->SetObjectBitmapEx(&d.bitmap, refused, nullptr, 2, nullptr);
       // The call refuses a count of 2 without an array and does not take the bitmap, so the
       // caller still owns it and has to delete it.
       DeleteObject(refused);
       return result;
     },
     E_INVALIDARG, nullptr},
};

// EXPECT is used throughout so that one failing row does not stop the rest. The document is built
// inside the loop, which keeps a row's changes from reaching the next one.
TEST(ObjectsFaceOperationsTest, EachOperationAnswersAndActsOnItsObject) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    Document d;
    EXPECT_DOUBLE_EQ(row.run(d), row.expected);
    if (row.effect) {
      EXPECT_TRUE(row.effect(d));
    }
  }
}

}  // namespace

namespace {

// The uses of an entry of the document's bitmap store.
uint32_t UseCount(CKWDoc* document, uint32_t index) {
  CBitmapManager* store = document->GetBitmapManager();
  // Bitmap numbers start at 1 while the nodes start at 0, hence index - 1; the index must not be
  // 0, as it would wrap around. An entry without a link counts as 0 uses, so a removed entry and
  // an unused one look the same here.
  auto* link = static_cast<CLinkObj*>(nodeGetObject(store->GetServer()->GetNode(index - 1)));
  const uint32_t uses = link != nullptr ? link->UseCount() : 0;
  store->Release();
  return uses;
}

// Two ways of having nothing to work on are covered: an objects face whose owner never got a
// document, and a proper face given an empty handle or no mapper.
TEST(ObjectsFaceOperationsTest, WithoutDocumentOrObjectGettersGiveTheirMarkersAndSettersChangeNothing) {
  CDoc_IUnknown* owner = new CDoc_IUnknown(nullptr);
  owner->AddRef();
  IOrvaneObjects2* bare = nullptr;
  // No InitNew is called on this owner, so its face has no document, even when the handle passed
  // to it is a good one from d.
  ASSERT_EQ(owner->QueryInterface(IID_IOrvaneObjects2, reinterpret_cast<void**>(&bare)), S_OK);
  Document d;
  EXPECT_EQ(bare->GetPenWidth(&d.rect, d.mm), -1.0);
  EXPECT_EQ(bare->SetPenKind(&d.rect, 5), E_UNEXPECTED);
  EXPECT_EQ(d.Rect()->GetPenStyle()->GetType(), CPenStyle::kNoLine);
  // The handle starts as a copy of a filled one, so that zeroed fields can only come from the
  // failing factory.
  tagORVPOSITION made{d.rect};
  EXPECT_EQ(bare->CreatePLine(&made), E_UNEXPECTED);
  EXPECT_TRUE(Zeroed(made));
  bare->Release();
  owner->Release();

  const tagORVPOSITION empty{};
  // Without an object or a mapper the width marker is 4294967295, the unsigned value 0xFFFFFFFF
  // turned into a double, while without a document it is -1.0. A caller has to test for both.
  EXPECT_EQ(d.objects->GetPenWidth(&empty, d.mm), 4294967295.0);
  EXPECT_EQ(d.objects->GetPenWidth(&d.rect, nullptr), 4294967295.0);
  EXPECT_EQ(d.objects->GetPenKind(nullptr), -1);
  // The shadow getters answer 0 here, which is also an ordinary value, so unlike the pen markers
  // it cannot be told from a real setting.
  EXPECT_EQ(d.objects->GetShadowKind(&empty), 0);
  EXPECT_EQ(d.objects->GetShadowOffsetX(&d.rect, nullptr), 0.0);
  EXPECT_EQ(d.objects->GetFillRGB(&empty), 0xFFFFFFFFu);
  EXPECT_EQ(d.objects->SetShadowKind(&empty, 2), E_INVALIDARG);
  EXPECT_EQ(d.objects->SetPenWidth(&d.rect, 3, nullptr), E_INVALIDARG);
  // The refused width of 3 left the pen at 0: the mapper is required before anything is written.
  EXPECT_EQ(d.Rect()->GetPenStyle()->GetParamA(), 0);
}

TEST(ObjectsFaceOperationsTest, AFillLeavingTheBitmapTypeGivesItsImageBackToTheStore) {
  Document d;
  CFillStyle* fill = d.Rect()->GetFillStyle();
  HBITMAP grey = SmallBitmap(0x20);
  fill->SetType(CFillStyle::kBitmap);
  ASSERT_TRUE(fill->SetBitmap(KIMCreateImageAttach(grey)));
  // The number has to be kept now, because the fill's own number becomes 0 when the type changes
  // and the entry could not be looked up afterwards.
  const auto entry = static_cast<uint32_t>(fill->GetBitmapNumber());
  ASSERT_EQ(UseCount(d.document, entry), 1u);
  // Setting the same type again must not release the image: the use count stays at 1. Only a real
  // change of type gives the use back.
  EXPECT_EQ(d.objects->SetFillType(&d.rect, CFillStyle::kBitmap), S_OK);
  EXPECT_EQ(UseCount(d.document, entry), 1u) << "the bitmap type kept";
  EXPECT_EQ(d.objects->SetFillType(&d.rect, CFillStyle::kSolid), S_OK);
  EXPECT_EQ(fill->GetBitmapNumber(), 0);
  EXPECT_EQ(UseCount(d.document, entry), 0u);
  EXPECT_EQ(d.objects->GetFillType(&d.rect), CFillStyle::kSolid);
}

TEST(ObjectsFaceOperationsTest, NodesKeepTheirKindsInOrder) {
  Document d;
  ASSERT_EQ(d.objects->AddPLineNode(&d.pline, d.mm, 1, 2, 0, 3), S_OK);
  // Both methods append in the same way, so this node becomes the last one. The outgoing kind 3 of
  // the first and the incoming kind 3 of the second are kept as given.
  ASSERT_EQ(d.objects->AddPLineNodeAgain(&d.pline, d.mm, 4, 5, 3, 1), S_OK);
  EXPECT_EQ(d.objects->AddPLineNode(&d.rect, d.mm, 1, 1, 0, 0), E_INVALIDARG) << "not a poly-line";
  EXPECT_EQ(d.objects->AddPLineNode(&d.pline, nullptr, 1, 1, 0, 0), E_INVALIDARG);
  // The two refused calls in between added nothing, so the count is exactly 2.
  ASSERT_EQ(d.PLine()->GetNodeCount(), 2u);
  const CPLineNode* first = d.PLine()->GetFirstNode();
  const CPLineNode* last = d.PLine()->GetLastNode();
  EXPECT_TRUE(first->x == 1000 && first->y == 2000 && first->in == 0 && first->out == 3);
  EXPECT_TRUE(last->x == 4000 && last->y == 5000 && last->in == 3 && last->out == 1);
}

TEST(ObjectsFaceOperationsTest, ABorderPartChangesAloneAndSharedBordersAreTheNeighboursOwn) {
  Document d;
  // Fixes the arguments that no border code uses, leaving code, cell, colour, style and width.
  // Each call passes all three border values, so that a code for one part can be seen to ignore
  // the other two.
  const auto cell = [&d](uint32_t code, uint32_t column, uint32_t row, COLORREF rgb, double style, uint32_t width) {
    return d.objects->SetTableCellProperty(&d.table, nullptr, code, column, row, nullptr, rgb, style, nullptr, width);
  };
  ASSERT_EQ(cell(27, 2, 2, RGB(10, 0, 0), 2, 30), S_OK);
  // The reference stays bound to the border of cell (1, 2) through the calls below, so they have
  // to change that border in place and not replace the cell.
  const TableLine& left = d.Cell(1, 2)->right;
  EXPECT_TRUE(left.style == 2 && left.width == 30 && left.color->GetRGB(1) == RGB(10, 0, 0))
      << "the left border is the right border of the cell to the left";
  // For the left border, code 37 takes only the width, 32 only the colour and 42 only the style.
  // Here 70 is taken while the passed green and style 5 are ignored.
  ASSERT_EQ(cell(37, 2, 2, RGB(0, 99, 0), 5, 70), S_OK);
  EXPECT_TRUE(left.style == 2 && left.width == 70 && left.color->GetRGB(1) == RGB(10, 0, 0));
  ASSERT_EQ(cell(32, 2, 2, RGB(0, 99, 0), 5, 1), S_OK);
  EXPECT_TRUE(left.style == 2 && left.width == 70 && left.color->GetRGB(1) == RGB(0, 99, 0));
  // The style is cut from 4.9 to 4, and the width of 70 and the colour set by the two earlier
  // calls remain.
  ASSERT_EQ(cell(42, 2, 2, RGB(1, 1, 1), 4.9, 1), S_OK);
  EXPECT_TRUE(left.style == 4 && left.width == 70 && left.color->GetRGB(1) == RGB(0, 99, 0));
  // The first row has no cell above it whose bottom border could be used, so its top border is
  // kept in the column.
  ASSERT_EQ(cell(26, 1, 1, RGB(0, 0, 3), 1, 15), S_OK);
  EXPECT_EQ(d.Table()->FirstColumn()->top_line.width, 15) << "the first row's top border is the column's edge";
  EXPECT_EQ(d.objects->TableCellCommand(&d.table, 7, 1, 1), S_OK);
  EXPECT_EQ(d.Table()->FirstColumn()->top_line.style, 0);
  EXPECT_EQ(d.objects->TableCellCommand(&d.table, 8, 2, 3), E_INVALIDARG) << "a row past the count";
  // Positions start at 1, so column 0 is outside the table just as row 3 of 2 is.
  EXPECT_EQ(d.objects->TableCellCommand(&d.table, 8, 0, 1), E_INVALIDARG);

  tagORVPOSITION detached{};
  ASSERT_EQ(d.objects->CreateTable(&detached, nullptr, 0, 2, 2), S_OK);
  EXPECT_EQ(d.objects->TableCellCommand(&detached, 4, 1, 1), E_INVALIDARG) << "not placed in a layer";
  EXPECT_EQ(d.objects->FreeObject(&detached), S_OK);
}

// Columns and rows follow different rules at their lower limit: a column that would shrink to its
// minimum is hidden and keeps its width, while a row is held at the minimum height.
TEST(ObjectsFaceOperationsTest, ColumnsAndRowsChangeSizeWithinTheirLimits) {
  Document d;
  CColumn* column = d.Table()->FindColumn(2);
  const int32_t width = column->width;
  ASSERT_GT(width, CTable::kMinColumnWidth + 1000);
  // The amounts are in document units.
  EXPECT_EQ(d.objects->SetTableProperty(&d.table, d.mm, 22, 5000.7, 2, nullptr, 0), S_OK);
  // The amount is added to the width after its fraction is dropped: 5000.7 adds 5000. The object's
  // corner must follow the new right edge, or its outline would no longer match its cells.
  EXPECT_EQ(column->width, width + 5000);
  EXPECT_EQ(d.Table()->Corners()[2].x, d.Table()->GetRightEdge());
  EXPECT_EQ(d.objects->SetTableProperty(&d.table, d.mm, 22, -(width + 5000 - CTable::kMinColumnWidth), 2, nullptr, 0),
            S_OK);
  // The amount asked for would have landed exactly on the minimum, so the limit itself already
  // counts as too narrow.
  EXPECT_EQ(column->width, width + 5000) << "a column at its minimum keeps its width";
  EXPECT_EQ(column->hidden, 1);
  // A change of 0 is refused rather than accepted as doing nothing, and so is a column past the
  // third.
  EXPECT_EQ(d.objects->SetTableProperty(&d.table, d.mm, 22, 0, 2, nullptr, 0), E_FAIL);
  EXPECT_EQ(d.objects->SetTableProperty(&d.table, d.mm, 22, 1, 4, nullptr, 0), E_FAIL);

  CRow* row = d.Table()->FindRow(1);
  // The amount would bring the height to 1000: for a row of 10000 it would be -9000. The result is
  // raised to the minimum instead, and the row is not hidden.
  EXPECT_EQ(d.objects->SetTableProperty(&d.table, d.mm, 23, 1000 - row->height, 1, nullptr, 0), S_OK);
  EXPECT_EQ(row->height, CTable::kMinRowHeight);
  EXPECT_EQ(d.objects->SetTableProperty(&d.table, d.mm, 23, 2000, 1, nullptr, 0), S_OK);
  EXPECT_EQ(row->height, CTable::kMinRowHeight + 2000);
  EXPECT_EQ(d.Table()->Corners()[2].y, d.Table()->GetBottomEdge());
}

// Supplies the window and mapper that in-place editing needs; the other tests work without a
// window.
struct EditedTable : test::TrackWindow {};

TEST_F(EditedTable, ARowIsNotDeletedWhileTheTableIsEditedInPlace) {
  Document d;
  d.Table()->BeginEdit(window, &mapper);
  // Typing a character is what brings up the editor window, and the ASSERT below makes sure that
  // it exists before the delete is tried.
  d.Table()->OnChar('q', 1);
  ASSERT_NE(d.Table()->Editor(), nullptr);
  // The answer is S_OK although no row goes away, so a caller cannot take S_OK to mean that the
  // row count has changed. What the call does instead is empty the editor.
  EXPECT_EQ(d.objects->SetTableProperty(&d.table, d.mm, 48, 0, 1, nullptr, 0), S_OK);
  EXPECT_EQ(d.Table()->RowCount(), 2);
  EXPECT_EQ(SendMessageA(d.Table()->Editor(), WM_GETTEXTLENGTH, 0, 0), 0) << "the editor's text emptied";
  d.Table()->EndEdit();
  // The same call with the same arguments deletes the row once editing has ended, which shows that
  // only the open editor held it back.
  EXPECT_EQ(d.objects->SetTableProperty(&d.table, d.mm, 48, 0, 1, nullptr, 0), S_OK);
  EXPECT_EQ(d.Table()->RowCount(), 1);
  EXPECT_EQ(d.objects->SetTableProperty(&d.table, d.mm, 48, 0, 1, nullptr, 0), E_FAIL) << "the last row stays";
}

TEST(ObjectsFaceOperationsTest, FailingFactoriesLeaveTheirHandlesZeroed) {
  Document d;
  // One bitmap serves the case that refuses it. As it is never taken over, the test deletes it
  // after the loop.
  HBITMAP refused = SmallBitmap();
  const tagORVRECTD box{0, 1, 0, 1};
  const RECT window{0, 0, 1, 1};
  // Each entry leaves out one thing the factory cannot do without: the mapper, the box, the
  // picture, or the colours that a count of 3 promises.
  const std::function<HRESULT(tagORVPOSITION*)> failing[] = {
      [&](tagORVPOSITION* h) { return d.objects->CreateEllipse(h, nullptr, 0, 0, 1, 0, 1, 1, 0, 1); },
      [&](tagORVPOSITION* h) { return d.objects->CreateRectangle(h, nullptr, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0); },
      [&](tagORVPOSITION* h) { return d.objects->CreatePolygon(h, nullptr, 0, 0, 1, 1, 5); },
      [&](tagORVPOSITION* h) { return d.objects->CreateStar(h, nullptr, 0, 0, 1, 1, 5, 50); },
      [&](tagORVPOSITION* h) { return d.objects->CreateTextFrame(h, nullptr, &box); },
      [&](tagORVPOSITION* h) { return d.objects->CreateTextFrame(h, d.mm, nullptr); },
      [&](tagORVPOSITION* h) {
        return d.objects->CreateMetafileObject(h, nullptr, nullptr, &window, 0, 0, 1, 0, 1, 1, 0, 1);
      },
      [&](tagORVPOSITION* h) { return d.objects->CreateBitmapObject(h, d.mm, nullptr, 0, 0, 1, 0, 1, 1, 0, 1); },
      [&](tagORVPOSITION* h) {
        return d.objects->CreateBitmapObjectEx(h, d.mm, refused, nullptr, 0, 0, 1, 0, 1, 1, 0, 1, 3, nullptr);
      },
  };
  for (const auto& factory : failing) {
    // Starts from a filled handle, so a factory that returned early without clearing it would be
    // caught.
    tagORVPOSITION handle{d.rect};
    EXPECT_EQ(factory(&handle), E_INVALIDARG);
    EXPECT_TRUE(Zeroed(handle));
  }
  DeleteObject(refused);
  tagORVPOSITION table{d.rect};
  // A table of no columns fails with E_OUTOFMEMORY, and unlike the factories above CreateTable
  // clears only the object field. After a failure the node still points at the rectangle's, so
  // only object tells whether a table was made.
  EXPECT_EQ(d.objects->CreateTable(&table, nullptr, 0, 0, 2), E_OUTOFMEMORY);
  EXPECT_EQ(table.object, nullptr);
  EXPECT_EQ(table.node, d.rect.node) << "only the object field is set";
  EXPECT_EQ(d.objects->CreateTable(nullptr, nullptr, 0, 2, 2), E_INVALIDARG);
}

}  // namespace

namespace {

TEST(ObjectsFaceOperationsTest, EditsThroughTheFaceAreKeptByTheSavedDocument) {
  IStorage* saved = MemoryStorage();
  {
    // The inner scope destroys the first document before the load, so whatever is read back can
    // only have come from the storage.
    Document d;
    ASSERT_EQ(d.objects->SetPenKind(&d.rect, 4), S_OK);
    ASSERT_EQ(d.objects->SetShadowOffsetX(&d.rect, d.mm, 2), S_OK);
    // The text goes into column 2 before a column is inserted after the first, so it has to be
    // found in column 3 after loading. Swapping the two calls would leave it in column 2.
    ASSERT_EQ(d.objects->SetTableCellProperty(&d.table, nullptr, 13, 2, 2, nullptr, 0, 0, "kept", 0), S_OK);
    ASSERT_EQ(d.objects->SetTableProperty(&d.table, d.mm, 47, 0, 1, nullptr, 0), S_OK);
    ASSERT_EQ(d.objects->AddPLineNode(&d.pline, d.mm, 3, 4, 0, 0), S_OK);
    ASSERT_EQ(d.objects->SetFrameText(&d.frame, d.mm, "saved", nullptr, 0), S_OK);
    // The storage is a separate one from the document's own, which the FALSE argument tells Save.
    ASSERT_EQ(d.owner->Storage()->Save(saved, FALSE), S_OK);
  }
  CDoc_IUnknown* owner = new CDoc_IUnknown(nullptr);
  owner->AddRef();
  IOrvaneDocument2* doc = nullptr;
  IOrvaneObjects2* objects = nullptr;
  ASSERT_EQ(owner->QueryInterface(IID_IOrvaneDocument2, reinterpret_cast<void**>(&doc)), S_OK);
  ASSERT_EQ(owner->QueryInterface(IID_IOrvaneObjects2, reinterpret_cast<void**>(&objects)), S_OK);
  // Load takes the place of InitNew on this new owner; the layer can be looked up only once it has
  // succeeded.
  ASSERT_EQ(owner->Storage()->Load(saved), S_OK);
  tagORVPOSITION layer{}, walk{};
  ASSERT_EQ(doc->GetLayerPosition(&layer, 1, "A"), S_OK);
  int kinds = 0;
  // walk serves as the cursor that each call moves on. The loop ends at any answer but S_OK, an
  // error included, so the count after it is what catches a walk that stopped early.
  for (HRESULT at = objects->GetFirstObject(&walk, &layer); at == S_OK; at = objects->GetNextObject(&walk, &layer)) {
    ++kinds;
    switch (walk.object->GetType()) {
      case kTypeRectangle:
        EXPECT_EQ(walk.object->GetPenStyle()->GetType(), 4);
        EXPECT_EQ(walk.object->GetShadowStyle()->GetXOffset(), 2000);
        break;
      case kTypeTable: {
        auto* table = static_cast<CTable*>(walk.object);
        EXPECT_EQ(table->ColumnCount(), 4);
        ASSERT_NE(table->FindCell(3, 2), nullptr);
        EXPECT_EQ(table->FindCell(3, 2)->text, std::string("kept")) << "the new column came after the first";
        break;
      }
      case kTypePLine:
        EXPECT_EQ(static_cast<CPLine*>(walk.object)->GetNodeCount(), 1u);
        break;
      case kTypeParText:
        EXPECT_EQ(static_cast<CParText*>(walk.object)->CharCount(), 5);
        break;
      // The bitmap object lands here: it is counted but has no edit of its own to check.
      default:
        break;
    }
  }
  EXPECT_EQ(kinds, 5) << "every object came back";
  objects->Release();
  doc->Release();
  owner->Release();
  saved->Release();
}

}  // namespace
