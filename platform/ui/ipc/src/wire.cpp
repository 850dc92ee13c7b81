// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/ipc/src/wire.h"

#include <algorithm>
#include <initializer_list>

#include "platform/win/text.h"

namespace kp::ui::ipc {
namespace {

// Turns requests and answers into bytes and back. An encoder appends its fields through a Writer
// and the matching decoder takes them from a Reader in the same order, so the two must change
// together. Request bodies are read only after DecodeKind accepts the header; answers have no
// header, so the asker must pick the decoder that fits its own request. A body or answer is
// accepted only when its fields use up the packet exactly.
constexpr uint32_t kNoTitle = 0xFFFFFFFF;
constexpr size_t kHeaderSize = 8;

class Writer {
 public:
  explicit Writer(RequestKind kind) {
    U32(kMagic);
    U16(kVersion);
    U16(static_cast<uint16_t>(kind));
  }
  Writer() = default;

  void U16(uint16_t value) { Bytes(value, 2); }
  void U32(uint32_t value) { Bytes(value, 4); }
  void U64(uint64_t value) { Bytes(value, 8); }
  void Raw(std::span<const BYTE> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
  void Text(const std::string& utf16le) {
    Raw({reinterpret_cast<const BYTE*>(utf16le.data()), utf16le.size()});
  }
  std::vector<BYTE> Take() { return std::move(out_); }

 private:
  void Bytes(uint64_t value, int count) {
    // Shifting gives little-endian order whatever the host's own is: 0x1234 in two bytes becomes
    // 34 12.
    for (int i = 0; i < count; ++i) out_.push_back(static_cast<BYTE>(value >> (8 * i)));
  }
  std::vector<BYTE> out_;
};

// Reads fields in order; once a read runs past the end every later read fails too.
class Reader {
 public:
  explicit Reader(std::span<const BYTE> packet) : data_(packet) {}

  std::optional<uint64_t> Number(size_t count) {
    if (!Has(count)) return std::nullopt;
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value |= uint64_t{data_[at_ + i]} << (8 * i);
    at_ += count;
    return value;
  }
  std::optional<std::span<const BYTE>> Raw(size_t count) {
    if (!Has(count)) return std::nullopt;
    const auto bytes = data_.subspan(at_, count);
    at_ += count;
    return bytes;
  }
  // UTF-16LE text of `units` code units, without a terminator.
  std::optional<std::wstring> Text(uint64_t units) {
    // Checked before the doubling, so that no length can overflow it. Raw then proves the bytes
    // are there before the string is allocated.
    if (units > kMaxPacket) return std::nullopt;
    const auto bytes = Raw(units * 2);
    if (!bytes) return std::nullopt;
    std::u16string text(units, u'\0');
    for (size_t i = 0; i < units; ++i) text[i] = static_cast<char16_t>((*bytes)[2 * i] | ((*bytes)[2 * i + 1] << 8));
    return Utf16ToWide(text);
  }
  // Also true for an empty packet whose first read failed, so callers test their last field before
  // they ask this.
  bool AtEnd() const { return at_ == data_.size(); }

 private:
  bool Has(size_t count) {
    // at_ never passes the size, so the subtraction cannot wrap, whereas at_ + count could for a
    // huge count.
    failed_ = failed_ || count > data_.size() - at_;
    return !failed_;
  }
  std::span<const BYTE> data_;
  size_t at_ = 0;
  bool failed_ = false;
};

// The reader after a header of one of the kinds, or nothing.
std::optional<Reader> Body(std::span<const BYTE> packet, std::initializer_list<RequestKind> kinds) {
  const auto kind = DecodeKind(packet);
  if (!kind || std::find(kinds.begin(), kinds.end(), *kind) == kinds.end()) return std::nullopt;
  return Reader(packet.subspan(kHeaderSize));
}

}  // namespace

std::vector<BYTE> EncodeFind(const FindRequest& request) {
  Writer writer(RequestKind::kFind);
  const std::string name = WideToUtf16LEBytes(request.class_name, false);
  const std::string title = request.title ? WideToUtf16LEBytes(*request.title, false) : std::string();
  writer.U32(static_cast<uint32_t>(name.size() / 2));
  // Length 0 is an empty title, which is not the same as none. The class Edit without a title
  // makes 8 + 4 + 4 + 8 = 24 bytes.
  writer.U32(request.title ? static_cast<uint32_t>(title.size() / 2) : kNoTitle);
  writer.Text(name);
  writer.Text(title);
  return writer.Take();
}

// The fixed fields and the header take 40 bytes, which leaves 65496 for the payload within
// kMaxPacket.
std::vector<BYTE> EncodeSend(const SendRequest& request, RequestKind kind) {
  Writer writer(kind);
  writer.U64(request.window);
  writer.U32(request.message);
  writer.U32(static_cast<uint32_t>(request.payload.size()));
  writer.U64(request.wparam);
  writer.U64(request.lparam);
  writer.Raw(request.payload);
  return writer.Take();
}

// One window makes 4 + 8 = 12 bytes, the size of a send answer too, so the length does not tell
// the two apart.
std::vector<BYTE> EncodeFindAnswer(const std::vector<uint64_t>& windows) {
  Writer writer;
  writer.U32(static_cast<uint32_t>(windows.size()));
  for (const uint64_t window : windows) writer.U64(window);
  return writer.Take();
}

std::vector<BYTE> EncodeSendAnswer(const SendAnswer& answer) {
  Writer writer;
  writer.U32(answer.error);
  writer.U64(answer.result);
  return writer.Take();
}

std::optional<RequestKind> DecodeKind(std::span<const BYTE> packet) {
  Reader reader(packet);
  const auto magic = reader.Number(4);
  const auto version = reader.Number(2);
  const auto kind = reader.Number(2);
  // Testing the kind alone is enough before the other two are dereferenced: had either of them
  // failed, the kind would have failed as well.
  if (!kind || *magic != kMagic || *version != kVersion) return std::nullopt;
  // The kinds are taken as one unbroken range, so a kind added after kWindow is refused until this
  // bound moves.
  if (*kind < static_cast<uint16_t>(RequestKind::kFind) || *kind > static_cast<uint16_t>(RequestKind::kWindow)) {
    return std::nullopt;
  }
  return static_cast<RequestKind>(*kind);
}

std::optional<FindRequest> DecodeFind(std::span<const BYTE> packet) {
  auto reader = Body(packet, {RequestKind::kFind});
  if (!reader) return std::nullopt;
  const auto name_units = reader->Number(4);
  const auto title_units = reader->Number(4);
  if (!title_units) return std::nullopt;
  FindRequest request;
  auto name = reader->Text(*name_units);
  if (!name) return std::nullopt;
  request.class_name = std::move(*name);
  if (*title_units != kNoTitle) {
    request.title = reader->Text(*title_units);
    if (!request.title) return std::nullopt;
  }
  if (!reader->AtEnd()) return std::nullopt;
  return request;
}

// The kind is not part of the result, so a caller that must tell send, post and window apart asks
// DecodeKind.
std::optional<SendRequest> DecodeSend(std::span<const BYTE> packet) {
  auto reader = Body(packet, {RequestKind::kSend, RequestKind::kPost, RequestKind::kWindow});
  if (!reader) return std::nullopt;
  SendRequest request;
  const auto window = reader->Number(8);
  const auto message = reader->Number(4);
  const auto size = reader->Number(4);
  const auto wparam = reader->Number(8);
  const auto lparam = reader->Number(8);
  if (!lparam) return std::nullopt;
  const auto payload = reader->Raw(*size);
  if (!payload || !reader->AtEnd()) return std::nullopt;
  request.window = *window;
  request.message = static_cast<UINT>(*message);
  request.wparam = *wparam;
  request.lparam = *lparam;
  request.payload.assign(payload->begin(), payload->end());
  return request;
}

std::optional<std::vector<uint64_t>> DecodeFindAnswer(std::span<const BYTE> packet) {
  Reader reader(packet);
  const auto count = reader.Number(4);
  // Caps the count at 8192 before the loop. The vector grows only with windows actually read, so a
  // false count reserves no memory.
  if (!count || *count > kMaxPacket / 8) return std::nullopt;
  std::vector<uint64_t> windows;
  for (uint64_t i = 0; i < *count; ++i) {
    const auto window = reader.Number(8);
    if (!window) return std::nullopt;
    windows.push_back(*window);
  }
  if (!reader.AtEnd()) return std::nullopt;
  return windows;
}

std::optional<SendAnswer> DecodeSendAnswer(std::span<const BYTE> packet) {
  Reader reader(packet);
  const auto error = reader.Number(4);
  const auto result = reader.Number(8);
  // An answer with a nonzero error is still well formed and is returned; only a packet that is not
  // exactly 12 bytes long gives nothing.
  if (!result || !reader.AtEnd()) return std::nullopt;
  return SendAnswer{static_cast<DWORD>(*error), *result};
}

}  // namespace kp::ui::ipc
