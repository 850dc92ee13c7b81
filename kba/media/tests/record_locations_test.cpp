// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/record_locations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kba/media/virtual_folder.h"

namespace {

// Many records on few hashes, and hashes that differ only in their low or only in their high
// bits: every record is found under its hash, those of one hash in the order they were added,
// through every growth of the table, whether room was made ahead for all, for some or none.
TEST(RecordLocations, FindsEveryRecordUnderItsHashInTheOrderAdded) {
  const struct {
    const char* name;
    uint64_t (*key)(size_t);
  } cases[] = {
      {"few hashes", [](size_t i) -> uint64_t { return uint64_t{i % 7}; }},
      {"low bits differ", [](size_t i) -> uint64_t { return uint64_t{0xABCD000000000000ull} + i % 300; }},
      {"high bits differ", [](size_t i) -> uint64_t { return uint64_t{i % 300} << 52; }},
      {"all differ", [](size_t i) -> uint64_t { return uint64_t{i} * 0x100000001b3ull; }},
  };
  // Room made for `room` records in all once `after` were added.
  const struct {
    size_t room, after;
  } reserves[] = {{0, 0}, {3000, 0}, {1000, 0}, {2500, 700}};
  for (const auto& [name, key] : cases) {
    for (const auto& [room, after] : reserves) {
      SCOPED_TRACE(std::string(name) + ", room for " + std::to_string(room) + " after " + std::to_string(after));
      std::vector<KdaFolderItemRecord> records(3000);
      KdaRecordLocations locations;
      EXPECT_EQ(locations.Find(key(0), [](KdaFolderItemRecord*) { return true; }), nullptr);
      for (size_t i = 0; i < records.size(); ++i) {
        if (i == after) locations.Reserve(room);
        locations.Add(key(i), &records[i]);
      }
      for (size_t i = 0; i < records.size(); ++i) {
        KdaFolderItemRecord* wanted = &records[i];
        EXPECT_EQ(locations.Find(key(i), [&](KdaFolderItemRecord* record) { return record == wanted; }), wanted) << i;
        // The first record added under the hash comes first.
        size_t first = 0;
        while (key(first) != key(i)) ++first;
        EXPECT_EQ(locations.Find(key(i), [](KdaFolderItemRecord*) { return true; }), &records[first]) << i;
      }
      EXPECT_EQ(locations.Find(key(1), [](KdaFolderItemRecord*) { return false; }), nullptr);
      EXPECT_EQ(locations.Find(uint64_t{0x5555555555555555ull}, [](KdaFolderItemRecord*) { return true; }), nullptr);
    }
  }
}

}  // namespace
