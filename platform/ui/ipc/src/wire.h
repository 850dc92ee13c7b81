// SPDX-License-Identifier: GPL-3.0-or-later
// The packets of the message service, one per request and one per answer on a SOCK_SEQPACKET
// connection, with little-endian fields and UTF-16LE text:
//
//   request  "KIPC" magic (u32), version (u16), kind (u16), then
//     find:  class length and title length in UTF-16 units (u32 each, title 0xFFFFFFFF for
//            none), the class, the title
//     send:  window (u64), message (u32), payload size (u32), wParam (u64), lParam (u64),
//            the payload
//     post:  as send, without a payload
//     window: as send, the message field naming the request on the peer's own window
//   answer   find: count (u32), the windows (u64 each); send, post and window: error (u32, 0
//            answered or queued), result (u64)
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace kp::ui::ipc {

constexpr uint32_t kMagic = 0x4350494B;  // "KIPC"
constexpr uint16_t kVersion = 1;
// No packet is larger (the largest payload and the send header fit); a larger one is refused.
constexpr size_t kMaxPacket = 65536;

enum class RequestKind : uint16_t { kFind = 1, kSend = 2, kPost = 3, kWindow = 4 };

struct FindRequest {
  std::wstring class_name;
  std::optional<std::wstring> title;
};

struct SendRequest {
  uint64_t window = 0;
  UINT message = 0;
  uint64_t wparam = 0;
  uint64_t lparam = 0;
  std::vector<BYTE> payload;
};

struct SendAnswer {
  DWORD error = 0;
  uint64_t result = 0;
};

std::vector<BYTE> EncodeFind(const FindRequest& request);
// A send request, or a post or window request of the same fields.
std::vector<BYTE> EncodeSend(const SendRequest& request, RequestKind kind = RequestKind::kSend);
std::vector<BYTE> EncodeFindAnswer(const std::vector<uint64_t>& windows);
std::vector<BYTE> EncodeSendAnswer(const SendAnswer& answer);

// The kind of a request whose header is sound; nothing otherwise.
std::optional<RequestKind> DecodeKind(std::span<const BYTE> packet);
// The request, when the packet holds exactly one of its kind.
std::optional<FindRequest> DecodeFind(std::span<const BYTE> packet);
// A send, post or window request, whichever kind the packet is.
std::optional<SendRequest> DecodeSend(std::span<const BYTE> packet);
std::optional<std::vector<uint64_t>> DecodeFindAnswer(std::span<const BYTE> packet);
std::optional<SendAnswer> DecodeSendAnswer(std::span<const BYTE> packet);

}  // namespace kp::ui::ipc
