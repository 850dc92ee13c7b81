// SPDX-License-Identifier: GPL-3.0-or-later
// What the JPEG XR decoder program is asked to do, carried in its argument vector as decimal
// numbers: the layout of the rows, the size of the output, the distance of its rows and their
// order. The program reads the codestream from its standard input and writes the rows into its
// standard output, both memory files whose sizes the caller set; it answers through its exit
// status. The support library and the program both include this header.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

struct JxrDecodeRequest {
  int colour = 0;        // JxrColour
  int depth = 0;         // JxrDepth
  int bitsPerPixel = 0;  // bits of one pixel of the rows
  bool rgbOrder = false;
  bool withAlpha = false;
  int64_t width = 0;     // the output size: the image's, or its quarter
  int64_t height = 0;
  int64_t stride = 0;    // bytes from one row to the next
  bool bottomUp = false; // the last row first in memory
};

// The exit statuses of the program besides 0 (decoded).
constexpr int kJxrDecodeFailed = 1;      // the decoder refused the codestream
constexpr int kJxrDecodeBadRequest = 2;  // the arguments or the memory files are unusable

// The largest output side and row distance the program accepts.
constexpr int64_t kJxrDecodeLargestValue = int64_t{1} << 40;

inline std::vector<std::string> JxrRequestArguments(const JxrDecodeRequest& request) {
  return {std::to_string(request.colour),      std::to_string(request.depth),     std::to_string(request.bitsPerPixel),
          std::to_string(request.rgbOrder),    std::to_string(request.withAlpha), std::to_string(request.width),
          std::to_string(request.height),      std::to_string(request.stride),    std::to_string(request.bottomUp)};
}

// A whole decimal number of 0 to `largest`.
inline bool JxrParseNumber(const char* text, int64_t largest, int64_t& value) {
  if (!text || *text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(text, &end, 10);
  if (errno != 0 || *end != 0 || parsed > largest) return false;
  value = parsed;
  return true;
}

// Reads the request from the program's arguments after its name; false when they are not
// exactly the nine numbers of a request in range.
inline bool JxrParseRequest(int count, char** arguments, JxrDecodeRequest& request) {
  constexpr int kFields = 9;
  if (count != kFields) return false;
  int64_t v[kFields];
  constexpr int64_t kLargest[kFields] = {15, 15, 128, 1, 1, kJxrDecodeLargestValue, kJxrDecodeLargestValue,
                                         kJxrDecodeLargestValue, 1};
  for (int i = 0; i < kFields; ++i) {
    if (!JxrParseNumber(arguments[i], kLargest[i], v[i])) return false;
  }
  request = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), v[3] != 0, v[4] != 0,
             v[5],                   v[6],                   v[7],                   v[8] != 0};
  return request.width > 0 && request.height > 0 && request.bitsPerPixel > 0 &&
         request.stride >= (request.width * request.bitsPerPixel + 7) / 8;
}
