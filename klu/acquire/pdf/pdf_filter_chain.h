// SPDX-License-Identifier: GPL-3.0-or-later
// How a stream's "/Filter" and "/DecodeParms" values choose decoders, and the two ways of
// running them: a streaming chain through fixed buffers for image data and a one-shot chain
// for small data such as palettes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "klu/acquire/pdf/pdf_filter_decoders.h"

enum class PDFFilterKind { A85, LZW, Flate, DCT, JPX };

struct PDFFilterList {
  static constexpr size_t kMaxStages = 10;  // with the predictor stage
  std::vector<PDFFilterKind> kinds;
  bool unsupported = false;  // a name matched no filter, or the list was too long
};

struct PDFDecodeParams {
  int predictor = 1, columns = 1, colors = 1, bitsPerComponent = 8, earlyChange = 1;
};

PDFFilterList SelectPDFFilters(const std::string& filterText);
PDFDecodeParams ReadPDFDecodeParams(const std::string& paramsText);

// The decoders of the list (DCT and JPX excluded), and a predictor stage when one is asked for.
std::vector<std::unique_ptr<CPDFFilterDecoder>> MakePDFDecoders(const std::vector<PDFFilterKind>& kinds,
                                                                const PDFDecodeParams& params);

struct PDFStreamingChain {
  // The encoded bytes: reads up to `count` bytes, answers how many arrived (0: none left).
  std::function<size_t(uint8_t* buffer, size_t count)> read;
  // Takes decoded bytes; false when it wants no more.
  std::function<bool(const uint8_t* bytes, size_t count)> consume;
  size_t bufferSize = 1 << 20;
  // No stage writes more than this in one stream: a small stream that inflates without end
  // stops here.
  uint64_t maxStageOutput = uint64_t{256} << 20;
};

// Runs `length` bytes through the stages. Ends when the input is used up and no stage moves
// any more, when a stage makes no progress, or when the consumer is full.
void RunPDFStreamingChain(std::vector<std::unique_ptr<CPDFFilterDecoder>>& stages, int64_t length,
                          const PDFStreamingChain& chain);

// Decodes a whole small stream: every filter (ASCII base-85, LZW, Flate; the first other name
// ends the list) is called once on the content of one buffer, writing into another of the same
// size (at least 1 MB).
std::vector<uint8_t> RunPDFOneShotChain(std::vector<uint8_t> data, const std::string& filterText);
