// SPDX-License-Identifier: GPL-3.0-or-later
// Evaluates arbitrary text as a template against an item with values: the first byte picks the
// case rule, the flags and the output's capacity, the rest is the template in UTF-8. The
// template is also the file "template_fuzz_input.txt" beside the program, so that it can
// include itself. Every output stays inside its capacity and is terminated.

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <string>
#include <vector>

#include "kba/media/pattern_library.h"
#include "kba/media/template_controls.h"
#include "kba/media/tests/template_item.h"
#include "kba/runtime.h"
#include "platform/win/text.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

TestTemplateItem& Item() {
  static TestTemplateItem* item = [] {
    KbaInit();
    auto* made = new TestTemplateItem;  // lives for the whole run
    made->texts[4] = L"Sea and seashore";
    made->texts[42] = L"Prague";
    made->texts[9] = std::wstring(L"sea\0boat\0", 9);
    made->texts[177] = std::wstring(L"sea\0", 4);
    made->positions[83] = GPSCoordinate{50, 1, 5, 1, 12, 1, 'N'};
    made->integers[21] = 200;
    return made;
  }();
  return *item;
}

void WriteIncludeFile(const uint8_t* data, size_t size) {
  std::ofstream file(kp::WideToUtf8(KdaProgramFolder()) + "/template_fuzz_input.txt", std::ios::binary);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  TestTemplateItem& item = Item();
  const uint8_t control = data[0];
  WriteIncludeFile(data + 1, size - 1);
  Kda::templates::ClearIncludeCache();
  const std::wstring text =
      kp::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  const size_t capacities[] = {static_cast<size_t>(control >> 2) * 8 + 1, 2048};
  std::vector<wchar_t> first(capacities[0] + 1, L'\x7F'), second(capacities[1] + 1, L'\x7F');
  wchar_t* outputs[] = {first.data(), second.data()};
  const wchar_t* sources[] = {text.c_str(), text.c_str()};
  Kda::ReplaceKeywordTable table[1] = {};
  table[0].keyword = L"II";
  table[0].value = L"7";
  Kda::ReplaceExifInStringsW(&item, 2, sources, outputs, capacities, (control & 3) - 1, table, 1, (control >> 2) & 3,
                             nullptr);
  Check(std::wcslen(first.data()) < capacities[0] && first[capacities[0]] == L'\x7F');
  Check(std::wcslen(second.data()) < capacities[1] && second[capacities[1]] == L'\x7F');
  return 0;
}
