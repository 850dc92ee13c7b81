// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the archive's tests: an archive folder with its database, and the sqlite3 command
// as the independent reader of what the archive wrote.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/catalog/archive_manager.h"
#include "kba/catalog/archive_path.h"
#include "kba/media/folder_source.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_support.h"

namespace kba_archive_test {

// A new folder holding a freshly created archive database.
inline std::filesystem::path NewArchiveFolder(const std::string& stem) {
  const std::filesystem::path folder = kelvo::test::MakeTempDir(stem);
  EXPECT_EQ(KdaArchiveCreateDatabase(folder.wstring().c_str()), S_OK);
  return folder;
}

// An updater that writes down what a source reports: "+" found, "~" changed, then the image id
// or "folder".
class RecordingUpdater final : public COrvUnknown<IKluFolderUpdater, IID_IKluFolderUpdater> {
 public:
  HRESULT BeginUpdate(KluUpdateBatch** batch) override {
    *batch = reinterpret_cast<KluUpdateBatch*>(this);
    reports.clear();
    return S_OK;
  }
  HRESULT EndUpdate(KluUpdateBatch*, uint32_t flags) override {
    endFlags = flags;
    ++batches;
    return S_OK;
  }
  HRESULT MarkAllRemoved(KluUpdateBatch*, void*, uint32_t) override { return S_OK; }
  HRESULT ItemFound(KluUpdateBatch*, IKluPath* path, void*, uint32_t) override { return Note("+", path); }
  HRESULT ItemChanged(KluUpdateBatch*, IKluPath* path, void*, uint32_t) override { return Note("~", path); }
  HRESULT ItemRemoved(KluUpdateBatch*, IKluPath*, IKluPath*, uint32_t) override { return S_OK; }

  std::vector<std::string> reports;
  uint32_t endFlags = 0;
  int batches = 0;

 private:
  HRESULT Note(const char* kind, IKluPath* path) {
    PCUIDLIST_RELATIVE list = nullptr;
    if (!KdaArchivePathParts(path, nullptr, &list)) return E_FAIL;
    int32_t id = -1;
    const bool image = CKdaArchiveManager::GetIdFromIdList(list, &id) == S_OK;
    reports.push_back(kind + (image ? std::to_string(id) : std::string("folder")));
    return S_OK;
  }
};

}  // namespace kba_archive_test
