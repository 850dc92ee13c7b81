// SPDX-License-Identifier: GPL-3.0-or-later
// The texts and dates of an IPTC record as the information items read and write them.
#include <algorithm>
#include <array>
#include <new>

#include "kba/metadata/iptc_record.h"
#include "kba/metadata/iptc_text.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace {

constexpr BYTE kEnvelopeRecord = 1;
constexpr BYTE kApplicationRecord = 2;
constexpr BYTE kCodedCharacterSet = 90;
// IsUtf8 compares the whole data of the dataset with these bytes; with any other content the
// record counts as legacy text.
constexpr std::array<BYTE, 3> kUtf8Marker = {0x1B, '%', 'G'};
// The version that a new application record states (2:00, a 16-bit number).
constexpr std::array<BYTE, 2> kRecordVersion = {0x00, 0x04};

// Application-record datasets that hold numbers or binary data rather than text.
bool IsBinary(BYTE dataset) {
  return dataset == kIptcRecordVersion || dataset == 125 || (dataset >= 200 && dataset <= 202);
}

// Decides which datasets ConvertToUtf8 rewrites and whether Encode finds text already there.
// Numbers and binary data must stay out, because decoding them as text would alter their bytes.
bool IsText(const IPTCDataSet& entry) { return entry.record == kApplicationRecord && !IsBinary(entry.dataset); }

auto Matches(BYTE record, BYTE dataset) {
  return [record, dataset](const IPTCDataSet& entry) { return entry.record == record && entry.dataset == dataset; };
}

// The text of a dataset, trailing zero bytes cut.
std::wstring Decode(const IPTCDataSet& entry, bool utf8) {
  // Searching from the back and taking base() gives the place just after the last byte that is not
  // zero. Data made up of zeros only ends at its beginning and reads as an empty text; zeros in
  // the middle stay.
  const auto end = std::find_if(entry.data.rbegin(), entry.data.rend(), [](BYTE byte) { return byte != 0; }).base();
  const size_t count = end - entry.data.begin();
  if (!utf8) return IptcDecodeLegacy(entry.data.data(), count);
  return kp::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(entry.data.data()), count));
}

std::vector<BYTE> Utf8Bytes(std::wstring_view text) {
  const std::string utf8 = kp::WideToUtf8(text);
  return std::vector<BYTE>(utf8.begin(), utf8.end());
}

// The first `count` decimal digits of the data (other characters skipped); false when there
// are fewer.
bool Digits(const std::vector<BYTE>& data, size_t count, std::string& digits) {
  digits.clear();
  for (const BYTE byte : data) {
    if (digits.size() == count) break;
    if (byte >= '0' && byte <= '9') digits.push_back(static_cast<char>(byte));
  }
  return digits.size() == count;
}

// Meant for the output of Digits: with digits only, and at most four of them, stoi cannot throw
// and the result fits a WORD.
WORD Number(const std::string& digits, size_t at, size_t count) {
  return static_cast<WORD>(std::stoi(digits.substr(at, count)));
}

void PutNumber(std::vector<BYTE>& out, unsigned value, int width) {
  std::string text = std::to_string(value);
  // Pads on the left, so 7 with width 2 becomes "07". A number wider than the field is not cut,
  // which is why SetDateTime limits the year.
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), '0');
  out.insert(out.end(), text.begin(), text.end());
}

// The zone of a stored time ("+HHMM" or "-HHMM" after the six digits of the time), or "+0000".
std::vector<BYTE> ZoneOf(const IPTCDataSet* time) {
  // The length must be exactly 11: six digits, the sign and four more characters. Times stored in
  // other shapes fall back to the default zone.
  if (time && time->data.size() == 11 && (time->data[6] == '+' || time->data[6] == '-'))
    return std::vector<BYTE>(time->data.begin() + 6, time->data.end());
  return {'+', '0', '0', '0', '0'};
}

}  // namespace

// Swapping with an empty temporary hands the memory back at once, whereas clear() would keep the
// capacity.
void PhotoInfo::FreeStrings() {
  std::vector<IPTCDataSet>().swap(datasets);
  std::vector<BYTE>().swap(other_resources);
}

bool PhotoInfo::IsUtf8() const {
  const auto found = std::find_if(datasets.begin(), datasets.end(), Matches(kEnvelopeRecord, kCodedCharacterSet));
  return found != datasets.end() && std::ranges::equal(found->data, kUtf8Marker);
}

// Reads the first dataset of that number only. An empty dataset still returns true, so absent and
// empty can be told apart.
bool PhotoInfo::GetText(BYTE dataset, std::wstring& text) const {
  const auto found = std::find_if(datasets.begin(), datasets.end(), Matches(kApplicationRecord, dataset));
  if (found == datasets.end()) return false;
  text = Decode(*found, IsUtf8());
  return true;
}

// Keeps the stored order. The encoding is looked up once, as it holds for the whole record.
std::vector<std::wstring> PhotoInfo::GetTexts(BYTE dataset) const {
  std::vector<std::wstring> texts;
  const bool utf8 = IsUtf8();
  for (const IPTCDataSet& entry : datasets)
    if (Matches(kApplicationRecord, dataset)(entry)) texts.push_back(Decode(entry, utf8));
  return texts;
}

// Finds the first entry that sorts after the given pair, so a new dataset lands behind those with
// the same number and a sorted record stays sorted.
std::vector<IPTCDataSet>::iterator PhotoInfo::InsertionPoint(BYTE record, BYTE dataset) {
  return std::find_if(datasets.begin(), datasets.end(), [&](const IPTCDataSet& entry) {
    return entry.record > record || (entry.record == record && entry.dataset > dataset);
  });
}

void PhotoInfo::Insert(IPTCDataSet dataset) {
  const auto at = InsertionPoint(dataset.record, dataset.dataset);
  datasets.insert(at, std::move(dataset));
}

// A legacy record stays legacy while it already has text and the new text can be expressed in that
// encoding. Otherwise the whole record is converted first, since one marker covers all its texts;
// a record without any text therefore starts as UTF-8. The call can thus change the other
// datasets.
std::vector<BYTE> PhotoInfo::Encode(std::wstring_view text) {
  if (!IsUtf8()) {
    std::vector<BYTE> legacy;
    const bool has_texts = std::any_of(datasets.begin(), datasets.end(), IsText);
    if (has_texts && IptcEncodeLegacy(text, legacy)) return legacy;
    ConvertToUtf8();
  }
  return Utf8Bytes(text);
}

void PhotoInfo::Replace(BYTE dataset, const std::vector<std::vector<BYTE>>& values) {
  const auto first = std::find_if(datasets.begin(), datasets.end(), Matches(kApplicationRecord, dataset));
  const bool had = first != datasets.end();
  // Erasing invalidates iterators, so the position is kept as an index. It stays right because no
  // removed entry lies before the first match.
  const size_t index = first - datasets.begin();
  std::erase_if(datasets, Matches(kApplicationRecord, dataset));
  auto at = had ? datasets.begin() + index : InsertionPoint(kApplicationRecord, dataset);
  // insert returns the position of the new entry, and the step past it keeps the values in the
  // given order. An empty list leaves the dataset removed.
  for (const std::vector<BYTE>& value : values) at = datasets.insert(at, IPTCDataSet{kApplicationRecord, dataset, value}) + 1;
  if (!std::any_of(datasets.begin(), datasets.end(), Matches(kApplicationRecord, kIptcRecordVersion)))
    Insert({kApplicationRecord, kIptcRecordVersion, {kRecordVersion.begin(), kRecordVersion.end()}});
}

// Decodes the texts as legacy without looking at the marker, so it must not run on a record that
// is already UTF-8; Encode and ReencodeAsUtf8 both check that first. Any older character set entry
// is dropped so that only the new marker remains.
void PhotoInfo::ConvertToUtf8() {
  for (IPTCDataSet& entry : datasets)
    if (IsText(entry)) entry.data = Utf8Bytes(IptcDecodeLegacy(entry.data.data(), entry.data.size()));
  std::erase_if(datasets, Matches(kEnvelopeRecord, kCodedCharacterSet));
  Insert({kEnvelopeRecord, kCodedCharacterSet, {kUtf8Marker.begin(), kUtf8Marker.end()}});
}

template <typename Change>
bool PhotoInfo::Apply(Change change) {
  // The change runs on a copy that is swapped in only once it is complete, so running out of
  // memory halfway leaves the record as it was. The copy holds the datasets alone; a change that
  // needs other_resources would find it empty there.
  try {
    PhotoInfo working;
    working.datasets = datasets;
    change(working);
    datasets.swap(working.datasets);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Replaces every dataset of that number by a single one, also where there were several before.
bool PhotoInfo::SetText(BYTE dataset, std::wstring_view text) { return SetTexts(dataset, {std::wstring(text)}); }

bool PhotoInfo::SetTexts(BYTE dataset, const std::vector<std::wstring>& texts) {
  return Apply([&](PhotoInfo& working) {
    std::vector<std::vector<BYTE>> values;
    for (const std::wstring& text : texts) values.push_back(working.Encode(text));
    working.Replace(dataset, values);
  });
}

void PhotoInfo::Remove(BYTE dataset) { std::erase_if(datasets, Matches(kApplicationRecord, dataset)); }

// Without eight digits of date there is no result, while a missing or short time means midnight.
// The zone is not applied. SystemTimeToFileTime refuses impossible dates, so "20240000", with
// month and day zero, returns false.
bool PhotoInfo::GetDateTime(BYTE date_dataset, BYTE time_dataset, FILETIME& time) const {
  const auto date = std::find_if(datasets.begin(), datasets.end(), Matches(kApplicationRecord, date_dataset));
  std::string digits;
  if (date == datasets.end() || !Digits(date->data, 8, digits)) return false;
  SYSTEMTIME parts{};
  parts.wYear = Number(digits, 0, 4);
  parts.wMonth = Number(digits, 4, 2);
  parts.wDay = Number(digits, 6, 2);
  const auto clock = std::find_if(datasets.begin(), datasets.end(), Matches(kApplicationRecord, time_dataset));
  if (clock != datasets.end() && Digits(clock->data, 6, digits)) {
    parts.wHour = Number(digits, 0, 2);
    parts.wMinute = Number(digits, 2, 2);
    parts.wSecond = Number(digits, 4, 2);
  }
  return SystemTimeToFileTime(&parts, &time) != FALSE;
}

bool PhotoInfo::SetDateTime(BYTE date_dataset, BYTE time_dataset, const FILETIME& time) {
  SYSTEMTIME parts{};
  // FILETIME reaches beyond the year 9999, but the stored date has room for four digits only.
  if (!FileTimeToSystemTime(&time, &parts) || parts.wYear < 1 || parts.wYear > 9999) return false;
  return Apply([&](PhotoInfo& working) {
    // Digits read the same in either encoding, so the values go in as they are.
    std::vector<BYTE> date;
    PutNumber(date, parts.wYear, 4);
    PutNumber(date, parts.wMonth, 2);
    PutNumber(date, parts.wDay, 2);
    std::vector<BYTE> clock;
    for (const WORD part : {parts.wHour, parts.wMinute, parts.wSecond}) PutNumber(clock, part, 2);
    const auto old_time =
        std::find_if(working.datasets.begin(), working.datasets.end(), Matches(kApplicationRecord, time_dataset));
    // The zone has to be copied before Replace removes the old time. 7:08:09 over a stored
    // "101530+0200" becomes "070809+0200"; without an old time it ends in "+0000".
    const std::vector<BYTE> zone = ZoneOf(old_time == working.datasets.end() ? nullptr : &*old_time);
    clock.insert(clock.end(), zone.begin(), zone.end());
    // Both replacements belong to one Apply, so date and time change together or not at all.
    working.Replace(date_dataset, {date});
    working.Replace(time_dataset, {clock});
  });
}

// The early return keeps ConvertToUtf8 from encoding UTF-8 text a second time.
bool PhotoInfo::ReencodeAsUtf8() {
  if (IsUtf8()) return true;
  return Apply([](PhotoInfo& working) { working.ConvertToUtf8(); });
}
