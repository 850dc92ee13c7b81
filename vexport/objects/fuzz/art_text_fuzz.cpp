// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as the stored form of an artistic text in a document with one text
// style: a stored text length the bytes cannot hold and damaged style blocks are refused; a text
// that loads is laid out, drawn in full colour and as a silhouette onto a small bitmap,
// hit-tested and saved again.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "vexport/model/document.h"
#include "vexport/model/medium.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/sheet_unit.h"
#include "vexport/model/stream.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/objects/art_text.h"
#include "vexport/view/mapper.h"
#include "vexport/view/shape_renderer.h"

namespace {

using namespace vexport;

// Draws and hit-tests a loaded text on a 32 x 16 bitmap of 1000 document units a pixel.
void Exercise(CArtText* text) {
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 32, 16, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  CSheetUnit sheet;
  sheet.page = {0, 0, 210000, 297000};
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  auto* mapper = new view::CScrMapper;
  const RECT client{0, 0, 32, 16};
  mapper->OInit(&sheet, &unit, &client);
  mapper->ZoomSet(254, 10, 0);
  RECT view{0, 0, 32000, 16000};
  mapper->SetView(&view);
  const view::ShapeContext context;
  text->DrawContent(dc, mapper, &view, &context, 0);
  text->DrawContent(dc, mapper, &view, &context, 1);
  int32_t code = 0;
  text->HitTestEx(POINT{8000, 8000}, mapper, 1, &code);
  mapper->Release();
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

CStream* NewStream() {
  auto* medium = new CMemMedium();
  auto* stream = new CStream(medium);
  medium->Release();
  return stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto* document = new CKWDoc;
  auto* store = new CTextStyleManager();
  store->AddRef();
  store->Init();
  document->SetTextStyleManager(store);
  uint32_t index = 0;
  store->AddStyle(new CTextStyle(), &index);
  CStream* stream = NewStream();
  if (size > 0) stream->Write(data, static_cast<uint32_t>(size));
  stream->Rewind();
  auto* text = new CArtText;
  text->SetParent(document);
  LoadContext load{CKWObject::kVersion};
  if (text->Load(stream, &load) == 0) {
    Exercise(text);
    CStream* again = NewStream();
    SaveContext save{0};
    text->Save(again, &save);
    again->Release();
  }
  stream->Release();
  text->Release();
  document->Release();
  store->Release();
  return 0;
}
