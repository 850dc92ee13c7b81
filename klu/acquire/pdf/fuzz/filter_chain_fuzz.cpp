// SPDX-License-Identifier: GPL-3.0-or-later
// A "/Filter" value and a "/DecodeParms" value (the first two lines of the input) over the rest
// as stream data, through the streaming chain with small buffers and a small output cap, and
// through the one-shot chain.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "klu/acquire/pdf/pdf_filter_chain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t first = text.find('\n');
  const size_t second = first == std::string_view::npos ? first : text.find('\n', first + 1);
  if (second == std::string_view::npos) return 0;
  const std::string filter(text.substr(0, first)), params(text.substr(first + 1, second - first - 1));
  const std::string_view stream = text.substr(second + 1);
  std::vector<std::unique_ptr<CPDFFilterDecoder>> stages =
      MakePDFDecoders(SelectPDFFilters(filter).kinds, ReadPDFDecodeParams(params));
  size_t at = 0;
  uint64_t delivered = 0;
  PDFStreamingChain chain;
  chain.bufferSize = 61;
  chain.maxStageOutput = 1 << 20;
  chain.read = [&](uint8_t* buffer, size_t count) {
    count = std::min(count, stream.size() - at);
    std::copy_n(stream.data() + at, count, buffer);
    at += count;
    return count;
  };
  chain.consume = [&](const uint8_t*, size_t count) {
    delivered += count;
    return delivered < (512 << 10);
  };
  RunPDFStreamingChain(stages, static_cast<int64_t>(stream.size()), chain);
  if (delivered > (1 << 20) + chain.bufferSize) __builtin_trap();
  const std::vector<uint8_t> once = RunPDFOneShotChain(std::vector<uint8_t>(stream.begin(), stream.end()), filter);
  if (once.size() > std::max<size_t>(stream.size(), 1 << 20)) __builtin_trap();
  return 0;
}
