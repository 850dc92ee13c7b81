// SPDX-License-Identifier: GPL-3.0-or-later
// The document's status texts: each in its pane, values in the mapper's unit or dashes, and
// nothing shown by a document without an owner.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "vexport/model/document.h"
#include "vexport/model/progress.h"
#include "vexport/model/tests/progress_sink.h"
#include "vexport/model/units.h"
#include "vexport/objects/document_identity.h"
#include "vexport/plugins/module_controls.h"
#include "vexport/view/mapper.h"

namespace {

using namespace vexport;

TEST(DocumentStatusTest, TextsShowValuesInTheMappersUnitInTheirPanes) {
  test::RecordingStatusSink sink;
  auto* owner = new CDoc_IUnknown(nullptr);
  owner->AddRef();
  auto* document = new CKWDoc;
  EXPECT_EQ(document->ShowAngle(10, 0), static_cast<HRESULT>(0xC0000003)) << "no owner, no status";
  document->SetOwner(owner);
  // A window of 1000 document units a pixel, in millimetres: 100 pixels are 100 millimetres.
  CSheetUnit sheet;
  sheet.page = {0, 0, 210000, 297000};
  tagUNIT* millimetre = NewUnit(kUnitMillimetre);
  auto* mapper = new view::CScrMapper;
  const RECT client{0, 0, 400, 300};
  mapper->OInit(&sheet, millimetre, &client);
  mapper->ZoomSet(254, 10, 0);
  RECT view{50000, 20000, 450000, 320000};  // scrolled by 50 and 20 millimetres
  mapper->SetView(&view);
  const std::string mm = millimetre->short_name;
  EXPECT_EQ(document->ShowPosition(100, 50, mapper, 0), S_OK);
  EXPECT_EQ(document->ShowDistance(10, 20, mapper, 0), S_OK);
  EXPECT_EQ(document->ShowAngle(12.25f, 0), S_OK);
  EXPECT_EQ(document->ShowRadius(5, mapper, 1), S_OK);
  EXPECT_EQ(document->ShowPosition(0, 0, nullptr, 1), S_OK);
  const std::vector<std::pair<int32_t, std::string>> expected = {
      {1, "x: 150.00 " + mm + " y: 70.00 " + mm},
      {2, "dx: 10.00 " + mm + " dy: 20.00 " + mm},
      {3, "IDS_ANGLE 12.2"},
      {4, "r: ---.-- " + mm},
      {1, "x: ---.--    y: ---.--   "},
  };
  EXPECT_EQ(sink.texts, expected);
  mapper->Release();
  FreeUnit(millimetre);
  document->Release();
  owner->Release();
}

}  // namespace
