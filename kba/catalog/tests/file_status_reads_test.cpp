// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/file_status_reads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win/clock.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

// Over several batches, with the reading threads or without, each file's status comes in the
// files' order: a file has its size and the times a direct read gives, a gone name is not
// there, a folder is a folder. The files may be given at once or one by one, and the status
// of a file whose batch is full comes before the last file is given. Reads left after the
// first file still end.
TEST(FileStatusReads, StatusesComeInTheFilesOrder) {
  const fs::path folder = kelvo::test::MakeTempDir("statuses");
  std::vector<std::wstring> names;
  for (size_t i = 0; i < 2 * kFileStatusBatch + 3; ++i) {
    const fs::path path = folder / ("f" + std::to_string(i));
    if (i % 3 == 0) std::ofstream(path) << std::string(i, 'x');
    if (i % 3 == 2) fs::create_directory(path);
    names.push_back(path.wstring());
  }
  std::vector<const wchar_t*> paths;
  for (const std::wstring& name : names) paths.push_back(name.c_str());
  const auto expect_status = [&](KluFileStatusReads& reads, size_t at) {
    const KluFileStatusReads::Status& status = reads.At(at);
    ASSERT_EQ(status.there, at % 3 != 1) << at;
    if (!status.there) return;
    EXPECT_EQ((status.data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, at % 3 == 2) << at;
    EXPECT_EQ(status.data.nFileSizeLow, at % 3 == 0 ? at : 0u) << at;
    WIN32_FILE_ATTRIBUTE_DATA direct{};
    ASSERT_TRUE(GetFileAttributesExW(paths[at], GetFileExInfoStandard, &direct));
    EXPECT_EQ(CompareFileTime(&status.data.ftLastWriteTime, &direct.ftLastWriteTime), 0) << at;
  };
  for (const int threads : {0, 1, 3}) {
    SCOPED_TRACE(threads);
    KluFileStatusReads given(paths, threads);
    for (size_t at = 0; at < paths.size(); ++at) expect_status(given, at);
    KluFileStatusReads added(threads);
    for (size_t at = 0; at < paths.size(); ++at) {
      added.Add(paths[at]);
      // The first batch is full: its statuses come while files are still being added.
      if (at == kFileStatusBatch) expect_status(added, 7);
    }
    added.Finish();
    for (size_t at = 0; at < paths.size(); ++at) expect_status(added, at);
  }
  KluFileStatusReads left(paths, 3);
  EXPECT_TRUE(left.At(0).there);
}
