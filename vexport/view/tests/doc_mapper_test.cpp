// SPDX-License-Identifier: GPL-3.0-or-later
// Mappers made for a document: bound to its page record and unit, at its origin, zoomed to the
// given rectangle or to what a model mapper shows.
#include "vexport/view/doc_mapper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

namespace {

using vexport::CKWDoc;
using vexport::view::CreateDocMapper;
using vexport::view::CreateViewMapper;
using vexport::view::CScrMapper;
using vexport::view::tagZOOMSTATE;

struct Fraction {
  uint64_t num;
  uint64_t den;
};

// The fraction reduced by its greatest common divisor, as the mapper stores it.
Fraction Reduced(uint64_t num, uint64_t den) {
  const uint64_t divisor = std::gcd(num, den);
  return {num / divisor, den / divisor};
}

void ExpectZoom(const CScrMapper* mapper, Fraction expected) {
  uint32_t num = 0;
  uint32_t den = 0;
  mapper->GetZoom(&num, &den);
  EXPECT_EQ(num, expected.num);
  EXPECT_EQ(den, expected.den);
}

void ExpectRect(const RECT& actual, const RECT& expected) {
  EXPECT_EQ(actual.left, expected.left);
  EXPECT_EQ(actual.top, expected.top);
  EXPECT_EQ(actual.right, expected.right);
  EXPECT_EQ(actual.bottom, expected.bottom);
}

tagZOOMSTATE ZoomState(const CScrMapper* mapper) {
  tagZOOMSTATE state;
  mapper->StoreZoom(&state);
  return state;
}

// A new reference makes two; giving both back deletes the mapper.
void ExpectSingleReference(CScrMapper* mapper) {
  EXPECT_EQ(mapper->AddRef(), 2);
  EXPECT_EQ(mapper->Release(), 1);
  EXPECT_EQ(mapper->Release(), 0);
}

struct Document {
  CKWDoc* doc = new CKWDoc;
  ~Document() { doc->Release(); }
};

TEST(DocMapper, ConvertsWithTheDocumentsUnitSheetAndOrigin) {
  Document d;
  d.doc->SetOrigin({1234, -5678});
  const RECT client{0, 0, 1000, 800};
  CScrMapper* mapper = CreateDocMapper(d.doc, &client, nullptr);
  ASSERT_NE(mapper, nullptr);

  // A millimetre at 25400 units per inch is 1000 units.
  EXPECT_EQ(mapper->absUStoDBx(1.0), 1000);
  EXPECT_EQ(mapper->absUStoDBy(1.0), 1000);
  EXPECT_EQ(mapper->GetUserUnitType(), vexport::kUnitMillimetre);
  POINT origin;
  mapper->GetOrigin(&origin);
  EXPECT_EQ(origin.x, 1234);
  EXPECT_EQ(origin.y, -5678);
  EXPECT_EQ(mapper->UStoDBx(1.0), 2234);
  EXPECT_DOUBLE_EQ(mapper->DBtoUSy(-4678), 1.0);
  RECT sheet;
  mapper->GetSheetRect(&sheet);
  ExpectRect(sheet, {0, 0, 4242640, 3000000});
  RECT bound_client;
  mapper->GetClient(&bound_client);
  ExpectRect(bound_client, client);

  // The mapper reads the document's records, not copies: a changed unit and resolution show.
  vexport::SetUnit(d.doc->GetUserUnit(), vexport::kUnitInch);
  d.doc->GetAttachedData()->resolution_y = 1000;
  EXPECT_EQ(mapper->absUStoDBx(1.0), 25400);
  EXPECT_EQ(mapper->absUStoDBy(1.0), 1000);
  ExpectSingleReference(mapper);
}

TEST(DocMapper, FitsTheGivenZoomRectangleWithoutAMargin) {
  Document d;
  const RECT client{0, 0, 1000, 800};
  struct Case {
    const char* name;
    const RECT* zoom;
    Fraction fraction;
    RECT requested;
  };
  const RECT zoom{0, 0, 1000000, 800000};
  // Width is the tighter axis: (1000 + 1) pixels across 1000000 units at 25400 units per inch.
  const Case cases[] = {
      {"no zoom", nullptr, {1, 1}, {0, 0, 0, 0}},
      {"zoom", &zoom, Reduced(1001 * 25400, 1000000), zoom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CScrMapper* mapper = CreateDocMapper(d.doc, &client, c.zoom);
    ASSERT_NE(mapper, nullptr);
    ExpectZoom(mapper, c.fraction);
    ExpectRect(ZoomState(mapper).requested, c.requested);
    EXPECT_EQ(mapper->GetFitMode(), 0);
    mapper->Release();
  }
}

TEST(DocMapper, ViewMapperShowsWhatTheModelShowsInItsOwnClient) {
  Document d;
  d.doc->SetOrigin({500, 700});
  const RECT model_client{0, 0, 1000, 800};
  const RECT view_client{0, 0, 500, 400};
  const RECT area{500000, 400000, 1500000, 1200000};
  struct Case {
    const char* name;
    bool sheet;  // the model fits the sheet, else the area
    int32_t fit_mode;
    Fraction fraction;  // fitted into the view's client less 30 pixels on the tighter axis
  };
  const Case cases[] = {
      {"sheet", true, 1, Reduced(470 * 25400, 4242640)},
      {"area", false, 0, Reduced(370 * 25400, 800000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CScrMapper* model = CreateDocMapper(d.doc, &model_client, nullptr);
    ASSERT_NE(model, nullptr);
    if (c.sheet)
      model->ZoomSheet();
    else
      model->ZoomRect(&area, 1);
    CScrMapper* view = CreateViewMapper(model, d.doc, &view_client);
    ASSERT_NE(view, nullptr);

    ExpectRect(ZoomState(view).requested, ZoomState(model).requested);
    EXPECT_EQ(view->GetFitMode(), c.fit_mode);
    ExpectZoom(view, c.fraction);
    RECT client;
    view->GetClient(&client);
    ExpectRect(client, view_client);
    POINT origin;
    view->GetOrigin(&origin);
    EXPECT_EQ(origin.x, 500);
    EXPECT_EQ(origin.y, 700);
    EXPECT_EQ(view->absUStoDBx(1.0), 1000);
    ExpectSingleReference(view);
    model->Release();
  }
}

}  // namespace
