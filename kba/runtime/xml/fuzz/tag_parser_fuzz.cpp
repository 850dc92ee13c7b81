// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the tag parser over arbitrary bytes through a chain of an exclusion and an ignoring
// handler, asking for a second pass: no event may reach outside the parser's buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kba/runtime/xml/tag_parser.h"

namespace {

// Touches every byte it is given, so a read outside the buffer is caught.
class Sink final : public CParserHandler {
 public:
  int OnStartTag(const char* text) override { return Touch(text, std::strlen(text)); }
  int OnEndTag(const char* text) override { return Touch(text, std::strlen(text)); }
  int OnData(const char* data, int length) override { return Touch(data, length); }
  int OnBeginPass(int) override { return 0; }
  int OnEndPass(int* again) override {
    *again = ++passes_ < 2;
    return 0;
  }

 private:
  int Touch(const char* data, size_t length) {
    for (size_t i = 0; i < length; ++i) sum_ += static_cast<unsigned char>(data[i]);
    return static_cast<int>(sum_ & 1);
  }
  unsigned sum_ = 0;
  int passes_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kExcluded[] = {"x", "ID", nullptr};
  Sink sink;
  CIgnoreParserHandler ignore(&sink, "a");
  CExcludeParserHandler exclude(&ignore, kExcluded);
  CParserMemory core(data, size);
  core.Parse(&exclude);
  return 0;
}
