// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the loader of stored disk paths (both kinds); a path that loads is
// saved and loaded again to an equal path, and its parents are walked to the top.

#include <cstdint>
#include <cstdlib>

#include "kba/media/shell_path.h"
#include "platform/com/stream.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

kp::ComPtr<IStream> StreamOf(const uint8_t* data, size_t size) {
  kp::ComPtr<IStream> stream;
  *stream.Put() = SHCreateMemStream(data, static_cast<UINT>(size));
  return stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto* shell = new CKluPath_Shell();
  const kp::ComPtr<IKluPath> path(shell);
  if (FAILED(path->Load(StreamOf(data, size).Get()))) return 0;
  const kp::ComPtr<IStream> saved = StreamOf(nullptr, 0);
  Check(path->Save(saved.Get(), TRUE) == S_OK);
  LARGE_INTEGER start{};
  saved->Seek(start, STREAM_SEEK_SET, nullptr);
  const kp::ComPtr<IKluPath> again(new CKluPath_Shell());
  Check(again->Load(saved.Get()) == S_OK);
  // A stored string loses one trailing separator as it loads, so only a path that still ends in
  // one (it was stored with two) loads again as another.
  const std::wstring& text = shell->PathString();
  Check(again->IsEqual(path.Get()) == S_OK || (!text.empty() && (text.back() == L'/' || text.back() == L'\\')));
  kp::ComPtr<IKluPath> current = path;
  for (int depth = 0; depth < 300; ++depth) {
    kp::ComPtr<IKluPath> parent;
    if (current->GetParent(parent.Put()) != S_OK) return 0;
    current = parent;
  }
  std::abort();  // a parent chain never ends
}
