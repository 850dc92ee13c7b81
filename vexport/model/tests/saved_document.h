// SPDX-License-Identifier: GPL-3.0-or-later
// A document written to a file and read back from it, for tests that check what an edit left
// in the saved document.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "vexport/model/document.h"
#include "vexport/model/storage_helpers.h"
#include "vexport/model/tests/document_bytes.h"
#include "vexport/model/tests/mem_stream.h"

namespace vexport::test {

// The document read back from the file it was saved to; null when that is no document.
inline CKWDoc* SavedAndRead(CKWDoc* document) {
  const std::vector<uint8_t> saved = DocumentBytes(document);
  const std::filesystem::path file = kelvo::test::MakeTempDir("document") / "saved.kvd";
  kelvo::test::WriteFileBytes(file, std::string(saved.begin(), saved.end()));
  const std::string read = kelvo::test::ReadFileBytes(file);
  MemStream back;
  back.stream->Write(read.data(), static_cast<uint32_t>(read.size()));
  back.stream->Rewind();
  CObjBase* object = nullptr;
  EXPECT_EQ(StreamLoadDocument(back.stream, &object, nullptr), 0);
  return dynamic_cast<CKWDoc*>(object);
}

}  // namespace vexport::test
