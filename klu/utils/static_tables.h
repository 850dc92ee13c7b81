// SPDX-License-Identifier: GPL-3.0-or-later
// Constant tables the application builds before it starts: the fields of the customer upload
// dialog and the built-in gallery templates that have language variants. (The tool bar table
// lives with the tool bar layouts.)
#pragma once

#include <string>

#include "platform/win/types.h"

// One line of the customer upload dialog's side panel. The information field, for rows with
// a custom-field name, and the four flags are set by the dialog at run time.
struct UploadDialogField {
  int id;                  // 0 to 22; rows 0 and 14 are section headings
  int infoField;           // a standard information item, or the number of the custom field
  std::wstring customName; // empty when the row is not kept in a custom field
  std::wstring parameterId;
  std::wstring caption;
  int required;
  int recommended;
  int visible;
  int useLastValue;
};

constexpr int kUploadDialogFieldCount = 23;
extern UploadDialogField theUploadDialogFields[kUploadDialogFieldCount];

// A gallery template file name and the format of its language variant ("%s" takes the
// language code).
struct GalleryTemplateVariant {
  wchar_t templateName[MAX_PATH];
  wchar_t variantFormat[MAX_PATH];
};

constexpr int kGalleryTemplateVariantCount = 18;
extern const GalleryTemplateVariant theGalleryTemplateVariants[kGalleryTemplateVariantCount];
