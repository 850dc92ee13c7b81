// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/pdf/pdf_filter_chain.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Turns filter and parameter text into a row of decoder stages and pushes stream data through
// them. SelectPDFFilters and ReadPDFDecodeParams parse the text, and MakePDFDecoders builds the
// stages in list order with the predictor last. The streaming chain links neighbouring stages by
// buffers and repeats passes over them until nothing moves; the one-shot chain calls each decoder
// once and swaps two buffers. Both judge a decoder by how far its cursors moved and ignore its
// status.
struct FilterName {
  std::string_view name;
  PDFFilterKind kind;
};
// In the order of comparison; the abbreviations are the names of inline images.
constexpr FilterName kFilterNames[] = {
    {"ASCII85Decode", PDFFilterKind::A85}, {"A85", PDFFilterKind::A85},           {"LZWDecode", PDFFilterKind::LZW},
    {"LZW", PDFFilterKind::LZW},           {"FlateDecode", PDFFilterKind::Flate}, {"Fl", PDFFilterKind::Flate},
    {"DCTDecode", PDFFilterKind::DCT},     {"DCT", PDFFilterKind::DCT},           {"JPXDecode", PDFFilterKind::JPX},
};

bool IsWhite(char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

// The decimal number after the first occurrence of the key; `fallback` without the key, 0 when
// no number stands there.
int ParamAfter(const std::string& text, std::string_view key, int fallback) {
  size_t at = text.find(key);
  if (at == std::string::npos) return fallback;
  at += key.size();
  while (at < text.size() && IsWhite(text[at])) ++at;
  int value = 0;
  // Nine digits at most keep the value within an int: 999999999 fits, a tenth digit might not. A
  // sign is no digit, so "-1" gives 0.
  for (int digits = 0; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 9; ++at, ++digits) {
    value = value * 10 + (text[at] - '0');
  }
  return value;
}

}  // namespace

PDFFilterList SelectPDFFilters(const std::string& filterText) {
  PDFFilterList list;
  if (filterText.empty() || filterText == "/None") return list;
  for (size_t slash = filterText.find('/'); slash != std::string::npos; slash = filterText.find('/', slash + 1)) {
    const std::string_view name = std::string_view(filterText).substr(slash + 1);
    // The view runs to the end of the text, so only the start of the name is compared and no
    // delimiter is needed. "[/ASCII85Decode /FlateDecode]" gives A85, then Flate.
    const auto known = std::find_if(std::begin(kFilterNames), std::end(kFilterNames),
                                    [&](const FilterName& f) { return name.substr(0, f.name.size()) == f.name; });
    // The predictor may still need a stage of its own.
    if (known == std::end(kFilterNames) || list.kinds.size() + 1 >= PDFFilterList::kMaxStages) {
      // With nine kinds in the list a tenth name ends up here, which leaves the tenth stage to the
      // predictor. The kinds found before the failing name stay in the list.
      list.unsupported = true;
      break;
    }
    list.kinds.push_back(known->kind);
  }
  return list;
}

PDFDecodeParams ReadPDFDecodeParams(const std::string& paramsText) {
  PDFDecodeParams params;
  if (paramsText.find("/Predictor") == std::string::npos) return params;
  params.predictor = ParamAfter(paramsText, "/Predictor", 1);
  params.columns = ParamAfter(paramsText, "/Columns", 1);
  params.colors = ParamAfter(paramsText, "/Colors", 1);
  params.bitsPerComponent = ParamAfter(paramsText, "/BitsPerComponent", 8);
  params.earlyChange = ParamAfter(paramsText, "/EarlyChange", 1);
  return params;
}

std::vector<std::unique_ptr<CPDFFilterDecoder>> MakePDFDecoders(const std::vector<PDFFilterKind>& kinds,
                                                                const PDFDecodeParams& params) {
  std::vector<std::unique_ptr<CPDFFilterDecoder>> stages;
  for (const PDFFilterKind kind : kinds) {
    if (kind == PDFFilterKind::A85) stages.push_back(std::make_unique<CPDFFilterDecoder_A85>());
    if (kind == PDFFilterKind::LZW) stages.push_back(std::make_unique<CPDFFilterDecoder_LZW>(params.earlyChange));
    if (kind == PDFFilterKind::Flate) stages.push_back(std::make_unique<CPDFFilterDecoder_ZIP>());
  }
  // Prediction was applied before compression, so it is undone after the other stages. Values
  // without a rule, such as 0, also get a stage, which passes the bytes unchanged.
  if (params.predictor != 1) {
    stages.push_back(std::make_unique<CPDFFilterDecoder_Predictor>(params.predictor, params.columns, params.colors,
                                                                   params.bitsPerComponent));
  }
  return stages;
}

namespace {

// One buffer between two stages: bytes from `read` to `written` wait for the next stage.
struct ChainBuffer {
  std::vector<uint8_t> bytes;
  size_t read = 0, written = 0;
  // Moves the waiting bytes to the front so that the free room is one piece at the end. The two
  // ranges can overlap, hence memmove.
  void Compact() {
    std::memmove(bytes.data(), bytes.data() + read, written - read);
    written -= read;
    read = 0;
  }
};

}  // namespace

void RunPDFStreamingChain(std::vector<std::unique_ptr<CPDFFilterDecoder>>& stages, int64_t length,
                          const PDFStreamingChain& chain) {
  const size_t count = stages.size();
  // Stage i reads buffers[i] and writes buffers[i + 1]. Without stages the first buffer is also
  // the last, and the bytes go straight from read to consume.
  std::vector<ChainBuffer> buffers(count + 1);
  for (ChainBuffer& buffer : buffers) buffer.bytes.resize(chain.bufferSize);
  std::vector<uint64_t> produced(count, 0);
  uint64_t remaining = static_cast<uint64_t>(std::max<int64_t>(length, 0));
  for (;;) {
    ChainBuffer& first = buffers[0];
    if (remaining > 0 && first.written < chain.bufferSize) {
      const size_t wanted = static_cast<size_t>(std::min<uint64_t>(chain.bufferSize - first.written, remaining));
      const size_t got = chain.read(first.bytes.data() + first.written, wanted);
      // A read of 0 bytes means the source ended before the stated length; clearing the rest lets
      // the stages receive their final flag.
      remaining = got == 0 ? 0 : remaining - got;
      first.written += got;
    }
    bool moved = false;
    // A stage gets the final flag once everything before it has been handed on.
    bool drained = remaining == 0;
    for (size_t i = 0; i < count; ++i) {
      ChainBuffer& in = buffers[i];
      ChainBuffer& out = buffers[i + 1];
      PDFFilterWindow input{in.bytes.data(), in.bytes.data() + in.read, in.bytes.data() + in.written};
      PDFFilterWindow output{out.bytes.data(), out.bytes.data() + out.written, out.bytes.data() + chain.bufferSize};
      stages[i]->Decode(input, output, drained);
      const size_t consumed = static_cast<size_t>(input.cursor - (in.bytes.data() + in.read));
      const size_t wrote = static_cast<size_t>(output.cursor - (out.bytes.data() + out.written));
      in.read += consumed;
      out.written += wrote;
      moved = moved || consumed > 0 || wrote > 0;
      // The sum runs over the whole stream, per stage. When it passes the limit, the output of
      // this pass is dropped without reaching the consumer.
      if ((produced[i] += wrote) > chain.maxStageOutput) return;
      in.Compact();
      // A full output buffer may mean that the stage still holds bytes back, so the next stage
      // must not yet take its input as final.
      drained = drained && in.read == in.written && out.written < chain.bufferSize;
    }
    ChainBuffer& last = buffers[count];
    if (last.written > 0 && !chain.consume(last.bytes.data(), last.written)) return;
    moved = moved || last.written > 0;
    last.written = 0;
    // A pass without movement is not the end while more input can be loaded: a decoder may be
    // waiting for the rest of a group. It is the end once the input is used up or the first buffer
    // is full.
    if (!moved && (remaining == 0 || first.written == chain.bufferSize)) return;
  }
}

std::vector<uint8_t> RunPDFOneShotChain(std::vector<uint8_t> data, const std::string& filterText) {
  const size_t size = std::max<size_t>(data.size(), 1 << 20);
  std::vector<uint8_t> other(size);
  size_t length = data.size();
  data.resize(size);
  for (const PDFFilterKind kind : SelectPDFFilters(filterText).kinds) {
    // MakePDFDecoders builds no stage for these two kinds, so decoder[0] below would not exist.
    if (kind == PDFFilterKind::DCT || kind == PDFFilterKind::JPX) break;
    std::vector<std::unique_ptr<CPDFFilterDecoder>> decoder = MakePDFDecoders({kind}, PDFDecodeParams{});
    PDFFilterWindow input{data.data(), data.data(), data.data() + length};
    PDFFilterWindow output{other.data(), other.data(), other.data() + size};
    decoder[0]->Decode(input, output, true);
    // What did not fit into the buffer is lost, since the decoder is not called again. The swap
    // makes this output the input of the next filter.
    length = static_cast<size_t>(output.cursor - other.data());
    data.swap(other);
  }
  data.resize(length);
  return data;
}
