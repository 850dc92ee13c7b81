// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/template_inspection.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "kba/orv_document.h"
#include "kba/style_records.h"
#include "kba/text_data.h"
#include "kba/vector_documents.h"
#include "platform/com/bstr.h"

namespace {

// The two record types the walk asks for. Filter and Receive must agree on them.
constexpr uint32_t kPageSetupPacket = 39;
constexpr uint32_t kTextPacket = 0x80000012;
// The run-time records the walk hands out start with their size; the page setup's own record
// follows the 36-byte record header.
constexpr size_t kPageSetupAt = 36;

// State of one file's walk, passed to both callbacks through the user pointer and evaluated by
// InspectTemplateFile afterwards.
struct Inspection {
  bool setupSeen = false;
  tagORVPAGESETUP setup{};
  bool blockSeen = false;
  TemplateInspection descriptor;
  bool outOfMemory = false;
  // A block text alone does not end the walk, because a descriptor found later takes precedence
  // over it.
  bool Done() const { return outOfMemory || (setupSeen && descriptor.seen); }
};

// Copied bytewise, so the record need not be aligned.
uint32_t RecordSize(const uint8_t* record) {
  uint32_t size = 0;
  std::memcpy(&size, record, sizeof size);
  return size;
}

// The plain text of a text record, empty when its text block does not hold up.
std::wstring PlainText(const uint8_t* record) {
  const uint32_t size = RecordSize(record);
  // Must come before the subtraction below, which would wrap around in unsigned arithmetic for a
  // shorter record.
  if (size < kTextBlockAt + sizeof(tagTEXTDATA_RT)) return {};
  // The block's pointers are checked and set for the place it is copied to, which is aligned.
  const size_t length = size - kTextBlockAt;
  // Rounds up to whole 8-byte words: a block of 20 bytes gets (20 + 7) / 8 = 3 words.
  std::vector<uint64_t> room((length + sizeof(uint64_t) - 1) / sizeof(uint64_t));
  std::memcpy(room.data(), record + kTextBlockAt, length);
  auto* block = reinterpret_cast<tagTEXTDATA_RT*>(room.data());
  if (!textDataCheck(block, length)) return {};
  BSTR plain = textExtractPlainText(block, 0);
  if (!plain) throw std::bad_alloc();
  // The length comes from the BSTR, so zero characters inside the text are kept.
  std::wstring text(plain, SysStringLen(plain));
  SysFreeString(plain);
  return text;
}

// Each text is tried until one proves to be a descriptor; after that, further ones are ignored.
void TakeText(Inspection& inspection, const std::wstring& text) {
  if (wcsncasecmp(text.c_str(), L"<Block>", 7) == 0) {
    inspection.blockSeen = true;
  } else if (!inspection.descriptor.seen) {
    ReadTemplateDescriptor(text, inspection.descriptor);
  }
}

// Asks for the two types only and ends the walk once Done holds.
void Filter(void* user, uint32_t type, uint32_t, int& proceed, int& want) {
  want = type == kPageSetupPacket || type == kTextPacket;
  proceed = !static_cast<Inspection*>(user)->Done();
}

void Receive(void* user, tagORVTRANSPORTHEADER_RT* record, int& proceed) {
  auto& inspection = *static_cast<Inspection*>(user);
  const auto* bytes = reinterpret_cast<const uint8_t*>(record);
  uint32_t type = 0;
  std::memcpy(&type, bytes + sizeof(uint32_t), sizeof type);
  // The first page setup wins, and a record too short to hold one is passed over rather than read
  // beyond its end.
  if (type == kPageSetupPacket && !inspection.setupSeen && RecordSize(bytes) >= kPageSetupAt + sizeof(tagORVPAGESETUP)) {
    std::memcpy(&inspection.setup, bytes + kPageSetupAt, sizeof inspection.setup);
    inspection.setupSeen = true;
  } else if (type == kTextPacket) {
    // Nothing may leave the callback, which the support library calls.
    try {
      TakeText(inspection, PlainText(bytes));
    } catch (const std::bad_alloc&) {
      // Remembered here because the exception cannot cross the callback. It makes Done true, which
      // ends the walk, and InspectTemplateFile then returns 0.
      inspection.outOfMemory = true;
    }
  }
  proceed = !inspection.Done();
}

}  // namespace

int InspectTemplateFile(const wchar_t* path, int* width, int* height, int* kind,
                        std::unique_ptr<PublishPresetList>* presets) {
  try {
    Inspection inspection;
    if (FAILED(Kvd4xFastEnumPacket(path, Filter, Receive, &inspection)) || inspection.outOfMemory ||
        !inspection.setupSeen) {
      return 0;
    }
    int found = kTemplateGeneral;
    if (inspection.descriptor.seen) {
      // A descriptor that was seen but not settled fails the file, even if a block text was also
      // found.
      if (inspection.descriptor.kind == kTemplateKindUnsettled) return 0;
      found = inspection.descriptor.kind;
    } else if (inspection.blockSeen) {
      // Without a descriptor, a block text marks a month calendar; with neither, the template
      // stays general.
      found = kTemplateMonthCalendar;
    }
    if (width) *width = inspection.setup.page_width;
    if (height) *height = inspection.setup.page_height;
    if (kind) *kind = found;
    // The caller's pointer is left as it was when no preset was read.
    if (presets && !inspection.descriptor.presets.presets.empty()) {
      *presets = std::make_unique<PublishPresetList>(std::move(inspection.descriptor.presets));
    }
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
