// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the XML document, as UTF-8 and as UTF-16LE text, and walks every
// element it built with each of its cursor moves.
#include <cstddef>
#include <cstdint>
#include <string>

#include "klu/utils/markup.h"
#include "platform/win/text.h"

namespace {

// Visits the tree depth first through the cursor alone, reading what each element holds.
void WalkAll(CMarkup& document) {
  document.ResetPos();
  size_t steps = 0;
  int depth = 0;
  for (;;) {
    if (document.FindElem()) {
      static_cast<void>(document.GetAttrib(L"name"));
      static_cast<void>(document.GetData());
      if (document.FindChildElem()) static_cast<void>(document.GetChildData());
      document.ResetChildPos();
      document.IntoElem();
      ++depth;
    } else if (depth == 0 || !document.OutOfElem()) {
      break;
    } else {
      --depth;
    }
    if (++steps > 1000000) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CMarkup document;
  if (document.SetDoc(kp::Utf8ToWide(bytes))) WalkAll(document);
  if (document.SetDoc(kp::Utf16LEBytesToWide(bytes.data(), bytes.size()))) WalkAll(document);
  return 0;
}
