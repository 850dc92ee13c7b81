// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a data pack to the style walk, as a package or the clipboard would
// bring them. The size word is made to match the bytes held, as the readers do, and the bytes
// lie in a block of exactly that size, so that any read beyond the record is caught. A second
// walk over the written-back record must answer the same and visit as many ids.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "kba/data_pack.h"
#include "kba/vector/fuzz/fuzz_record.h"

namespace {

long Visit(uint32_t id, uint32_t* new_id, void* user) {
  ++*static_cast<size_t*>(user);
  // Written back unchanged: an id array may overlap the counts of a block, so another value
  // could change what a second walk finds.
  *new_id = id;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::unique_ptr<uint8_t[]> bytes = RecordOfInput(data, size);
  if (!bytes) return 0;
  auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.get());
  size_t first = 0;
  const long result = KvdDataPackEnumStyles(record, Visit, &first);
  if (result < 0) return 0;
  size_t second = 0;
  if (KvdDataPackEnumStyles(record, Visit, &second) != result || second != first) std::abort();
  return 0;
}
