// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/rc/module_writer.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "platform/win/src/resource_format.h"

namespace rc {

namespace {

namespace resfile = kp::resfile;

using StringBlock = std::array<std::u16string, resfile::kStringsPerBlock>;

struct Payload {
  resfile::Entry entry;  // offset still to be set
  std::vector<std::byte> bytes;
};

// Payloads start at multiples of 4 bytes; the file ends with the last one.
void PadToFour(std::vector<std::byte>& out) {
  while (out.size() % 4 != 0) out.push_back(std::byte{0});
}

// One payload per 16-string block and language, in the order of the entry table.
std::vector<Payload> StringTablePayloads(const ResourceScript& script) {
  std::map<std::pair<uint16_t, uint16_t>, StringBlock> blocks;  // (block name, language)
  for (const StringResource& string : script.strings) {
    blocks[{resfile::StringBlockName(string.id), string.language}][resfile::StringSlot(string.id)] = string.text;
  }
  std::vector<Payload> payloads;
  for (const auto& [key, strings] : blocks) {
    Payload payload;
    payload.entry.type = resfile::kTypeString;
    payload.entry.name = key.first;
    payload.entry.language = key.second;
    resfile::AppendStringBlock(payload.bytes, strings);
    payloads.push_back(std::move(payload));
  }
  return payloads;
}

std::vector<Payload> CompiledPayloads(const ResourceScript& script) {
  std::vector<Payload> payloads;
  for (const CompiledResource& resource : script.resources) {
    Payload payload;
    payload.entry.type = resource.type;
    payload.entry.name = resource.name;
    payload.entry.language = resource.language;
    payload.bytes = resource.bytes;
    payloads.push_back(std::move(payload));
  }
  return payloads;
}

// Every payload, in the order of the entry table.
std::vector<Payload> AllPayloads(const ResourceScript& script) {
  std::vector<Payload> payloads = StringTablePayloads(script);
  std::vector<Payload> compiled = CompiledPayloads(script);
  payloads.insert(payloads.end(), std::make_move_iterator(compiled.begin()), std::make_move_iterator(compiled.end()));
  std::sort(payloads.begin(), payloads.end(), [](const Payload& a, const Payload& b) {
    return resfile::EntryKey(a.entry) < resfile::EntryKey(b.entry);
  });
  return payloads;
}

}  // namespace

std::vector<std::byte> BuildResourceModule(const ResourceScript& script) {
  std::vector<Payload> payloads = AllPayloads(script);
  std::vector<std::byte> body;
  const size_t offset = resfile::kHeaderSize + payloads.size() * resfile::kEntrySize;
  for (Payload& payload : payloads) {
    PadToFour(body);
    payload.entry.offset = static_cast<uint32_t>(offset + body.size());
    payload.entry.size = static_cast<uint32_t>(payload.bytes.size());
    body.insert(body.end(), payload.bytes.begin(), payload.bytes.end());
  }
  std::vector<std::byte> file;
  resfile::AppendHeader(file, static_cast<uint32_t>(payloads.size()));
  for (const Payload& payload : payloads) resfile::AppendEntry(file, payload.entry);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

}  // namespace rc
