// SPDX-License-Identifier: GPL-3.0-or-later
// The sample photo the template tests fill their texts for: a small JPEG (32 x 24) written at
// the path, and its item in the media context.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "kba/kim_saving.h"
#include "kba/media_context.h"
#include "platform/com/unknown.h"

inline kp::ComPtr<IKdaItem> WriteSamplePhoto(tagKdaContext* context, const std::filesystem::path& path) {
  const HIMAGE image = KIMCreateImage(32, 24, 24);
  const tagKbaFormatInfo jpeg{kKimFormatJPEG, 0, 90, 0, 0, 0, 0};
  EXPECT_TRUE(KimSaveImageToFileW(path.wstring().c_str(), image, &jpeg, nullptr, nullptr, nullptr));
  KIMDeleteImage(image);
  kp::ComPtr<IKdaItem> item;
  item.Attach(KdaCreateShellItem(context, path.wstring().c_str(), 0));
  EXPECT_TRUE(item) << path;
  return item;
}
