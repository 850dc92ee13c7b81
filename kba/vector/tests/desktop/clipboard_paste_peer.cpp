// SPDX-License-Identifier: GPL-3.0-or-later
// The pasting program of the engine's clipboard test: it waits up to 15 s for a page stream
// on the desktop's clipboard, then writes into the folder it is given the stream
// ("stream.bin") and the file contents ("contents.bin") the clipboard answers, and prints the
// descriptor's file name and the path of the file list, one a line. Exit code 1 when no stream
// came.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/ole.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace {

using Bytes = std::vector<uint8_t>;

UINT Named(const wchar_t* name) { return RegisterClipboardFormatW(name); }

Bytes DataOf(IDataObject* data, UINT format, LONG index = -1) {
  FORMATETC request{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, index, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (!data || data->GetData(&request, &medium) != S_OK) return {};
  Bytes bytes;
  if (const auto* memory = static_cast<const uint8_t*>(GlobalLock(medium.hGlobal))) {
    bytes.assign(memory, memory + GlobalSize(medium.hGlobal));
    GlobalUnlock(medium.hGlobal);
  }
  ReleaseStgMedium(&medium);
  return bytes;
}

void Write(const std::string& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The text of `Bytes` of wide characters at `offset`, up to its terminator.
std::string WideText(const Bytes& bytes, size_t offset) {
  std::wstring text;
  for (size_t at = offset; at + sizeof(wchar_t) <= bytes.size(); at += sizeof(wchar_t)) {
    wchar_t unit = 0;
    std::memcpy(&unit, bytes.data() + at, sizeof unit);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return kp::WideToUtf8(text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string out = argv[1];
  kp::ui::qt_host::Scope host;
  const UINT stream_format = Named(L"KVD4{65F2E155-0799-4ebd-866A-4B63312348C9}");
  kp::ComPtr<IDataObject> data;
  Bytes stream;
  const QDeadlineTimer deadline(15000);
  while (stream.empty() && !deadline.hasExpired()) {
    QCoreApplication::processEvents();
    if (OleGetClipboard(data.Put()) == S_OK) stream = DataOf(data.Get(), stream_format);
  }
  if (stream.empty()) return 1;
  Write(out + "/stream.bin", stream);
  Write(out + "/contents.bin", DataOf(data.Get(), Named(L"FileContents"), 0));
  const Bytes descriptor = DataOf(data.Get(), Named(L"FileGroupDescriptorW"));
  const Bytes files = DataOf(data.Get(), CF_HDROP);
  DROPFILES header{};
  if (files.size() >= sizeof header) std::memcpy(&header, files.data(), sizeof header);
  std::printf("%s\n%s\n", WideText(descriptor, offsetof(FILEGROUPDESCRIPTORW, fgd[0].cFileName)).c_str(),
              WideText(files, header.pFiles).c_str());
  return 0;
}
