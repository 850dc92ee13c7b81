// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/own_names_record.h"

#include <cstring>
#include <string>

#include "kba/styles.h"
#include "klu/publish/publisher/publisher_settings.h"
#include "platform/win/text.h"

namespace {

// The names of one list, each with its terminator, and the zero character that ends the list.
template <typename Names>
std::string NameList(const Names& names) {
  std::string bytes;
  // A name of two UTF-16 units takes 6 bytes here, 4 for the text and 2 for its terminator; an
  // empty name still adds its terminator.
  for (const std::wstring& name : names) bytes += kp::WideToUtf16LEBytes(name, true);
  return bytes + std::string(2, '\0');
}

template <typename T>
void Put(std::vector<uint8_t>& record, size_t offset, T value) {
  // Copied bytewise, so the offset needs no alignment for T; the caller keeps offset plus size
  // inside the record.
  std::memcpy(record.data() + offset, &value, sizeof value);
}

}  // namespace

std::vector<uint8_t> MakeOwnNamesRecord(const CalendarSettings& settings) {
  constexpr size_t kHeader = sizeof(tagORVTRANSPORTHEADER_RT);
  constexpr size_t kOffsets = 3 * sizeof(uint64_t);
  const std::string days = NameList(settings.dayNames);
  const std::string abbreviations = NameList(settings.dayShortNames);
  const std::string months = NameList(settings.monthNames);
  std::vector<uint8_t> record(kHeader + kOffsets + days.size() + abbreviations.size() + months.size());
  tagORVTRANSPORTHEADER_RT header{};
  // The size counts the whole record, header included.
  header.size = static_cast<uint32_t>(record.size());
  header.type = kOwnNamesRecordType;
  header.id = static_cast<uint32_t>(-1);
  std::memcpy(record.data(), &header, kHeader);
  // The offsets count from the end of the header.
  Put<uint64_t>(record, kHeader, kOffsets);
  // With 50 bytes of day names the three offsets are 24, 74 and 74 plus the abbreviations' size.
  Put<uint64_t>(record, kHeader + 8, kOffsets + days.size());
  Put<uint64_t>(record, kHeader + 16, kOffsets + days.size() + abbreviations.size());
  uint8_t* lists = record.data() + kHeader + kOffsets;
  // The lists must be copied in the order in which the offsets above were added up.
  for (const std::string* list : {&days, &abbreviations, &months}) {
    std::memcpy(lists, list->data(), list->size());
    lists += list->size();
  }
  return record;
}
