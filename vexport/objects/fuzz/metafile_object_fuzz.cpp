// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a Windows metafile to the metafile object: bytes that are no sound
// metafile give no picture; a picture is played record by record in full colour, as a colour
// plate and as a silhouette onto a small bitmap, mapping whatever the records claim without
// reading outside them, and its stored form saves and loads again.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "vexport/model/medium.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/sheet_unit.h"
#include "vexport/model/stream.h"
#include "vexport/objects/wmf_object.h"
#include "vexport/view/mapper.h"
#include "vexport/view/shape_renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexport;
  HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(size), data);
  if (metafile == nullptr) return 0;
  auto* object = new CWmfObj;
  const POINT box[4] = {{4000, 2000}, {28000, 2000}, {28000, 14000}, {4000, 14000}};
  object->SetCorners(box, nullptr);
  const int32_t window[4] = {0, 0, 1000, 1000};
  object->SetMetafile(metafile, window);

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
  for (const int32_t colour_mode : {1, 2}) {
    view::ShapeContext context;
    context.colour_mode = colour_mode;
    object->DrawContent(dc, mapper, &view, &context, 0);
    object->DrawContent(dc, mapper, &view, &context, 1);
  }
  mapper->Release();
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(bitmap);

  auto* stream = new CStream(new CMemMedium());
  stream->Medium()->Release();
  SaveContext save{0};
  if (object->Save(stream, &save) == 0) {
    stream->Rewind();
    LoadContext load{3};
    auto* loaded = new CWmfObj;
    loaded->Load(stream, &load);
    loaded->Release();
  }
  stream->Release();
  object->Release();
  return 0;
}
