// SPDX-License-Identifier: GPL-3.0-or-later
// The photos a catalogue query lists when it is opened as a folder of the folder model, once
// its source has finished.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kba/catalog/catalogue_query_path.h"
#include "platform/com/unknown.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "tests/support/folder_names.h"

// The folder of a catalogue query, once its source has finished (null when it cannot be bound);
// `set_up` may set its sort mode and filter before it lists.
inline kp::ComPtr<IKdaFolder> FinishedQueryFolder(tagKdaContext* context, const std::wstring& text,
                                                  const std::function<void(IKdaFolder*)>& set_up = {}) {
  kp::ComPtr<IKluPath> path;
  EXPECT_EQ(KluCreateIndexQueryPath(text.c_str(), path.Put()), S_OK) << kp::WideToUtf8(text);
  return FinishedFolder(context, path.Get(), set_up);
}

inline std::vector<std::string> QueryFolderNames(tagKdaContext* context, const std::wstring& text) {
  const kp::ComPtr<IKdaFolder> folder = FinishedQueryFolder(context, text);
  std::vector<std::string> names;
  if (folder) names = ListedNames(folder.Get());
  std::sort(names.begin(), names.end());
  return names;
}
