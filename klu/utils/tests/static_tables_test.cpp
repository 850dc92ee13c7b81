// SPDX-License-Identifier: GPL-3.0-or-later
// The upload dialog's field table and the gallery templates with language variants.
#include "klu/utils/static_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(StaticTables, UploadFieldsAreNumberedInOrderWithHeadingsAndCustomFields) {
  std::set<std::wstring> parameters;
  for (int i = 0; i < kUploadDialogFieldCount; ++i) {
    const UploadDialogField& row = theUploadDialogFields[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(i, row.id);
    EXPECT_FALSE(row.caption.empty());
    EXPECT_EQ(1, row.visible);
    EXPECT_EQ(1, row.useLastValue);
    EXPECT_EQ(0, row.recommended);
    const bool heading = i == 0 || i == 14;
    EXPECT_EQ(heading, row.parameterId.empty());
    if (!heading) EXPECT_TRUE(parameters.insert(row.parameterId).second) << "parameter ids are unique";
    // A custom field is named as its parameter and has no standard information item.
    if (!row.customName.empty()) {
      EXPECT_EQ(row.parameterId, row.customName);
      EXPECT_EQ(0, row.infoField);
    }
  }
  const UploadDialogField& date = theUploadDialogFields[1];
  EXPECT_EQ(12, date.infoField);
  EXPECT_EQ(L"Date", date.parameterId);
  EXPECT_EQ(L"Datum pořízení", date.caption);
  EXPECT_EQ(L"Decription", theUploadDialogFields[6].parameterId) << "the configuration files spell it so";
  EXPECT_EQ(L"Přiřadit GPS souřadnice z tracklogu...", theUploadDialogFields[22].caption);
}

TEST(StaticTables, EveryGalleryTemplateHasItsVariantNamedAfterIt) {
  std::set<std::wstring> names;
  for (const GalleryTemplateVariant& row : theGalleryTemplateVariants) {
    const std::wstring name = row.templateName;
    ASSERT_EQ(L".kht", name.substr(name.size() - 4));
    EXPECT_EQ(name.substr(0, name.size() - 4) + L"_%s.kht", row.variantFormat);
    EXPECT_TRUE(names.insert(name).second);
  }
  EXPECT_EQ(L"asian.kht", std::wstring(theGalleryTemplateVariants[0].templateName));
  EXPECT_EQ(L"tiltviewer.kht", std::wstring(theGalleryTemplateVariants[kGalleryTemplateVariantCount - 1].templateName));
}

}  // namespace
