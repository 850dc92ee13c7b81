// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the layout documents of the suite's own print templates through the publisher's object
// writers and saves them with the page engine: a page of two photos with titles, header and
// footer, and a month calendar page of one photo over a month block. Run at build time as
// make_publish_templates <folder of the templates>; the layout goes into each template's
// layout.kvd.
#include <cstdio>
#include <string>

#include "kba/components.h"
#include "kba/orv_document.h"
#include "kba/orv_global.h"
#include "kba/orv_transport.h"
#include "kba/orv_unknown.h"
#include "kba/runtime.h"
#include "klu/publish/publisher/page_format.h"
#include "klu/publish/publisher/publish_object_writers.h"
#include "klu/publish/publisher/publisher_settings.h"
#include "platform/com/com.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

constexpr int kA4Width = 210000, kA4Height = 297000, kMargin = 12000;

// The document's transport with one open batch, closed when the drawing ends.
class Drawing {
 public:
  explicit Drawing(IOrvDocument* document) : document_(document) {
    document_->QueryInterface(IID_IOrvTransportCore, reinterpret_cast<void**>(&core_));
    if (core_) core_->OpenMappedDocumentChannel(&channel_);
    RECT page{};
    document_->GetPageRect(&page);
    origin_ = {page.left, page.top};
  }
  ~Drawing() {
    if (channel_) core_->CloseChannel(channel_, 0);
  }
  bool Ready() const { return channel_ != nullptr; }
  // A rectangle in page coordinates.
  bool Box(int layer, RECT r, int pen, int penWidth, int fill) {
    return WriteActivePosition(core_.get(), channel_, 1, layer) &&
           WriteStyledRectangle(core_.get(), channel_, origin_.x + r.left, origin_.y + r.top, origin_.x + r.right,
                                origin_.y + r.bottom, pen, penWidth, fill, 1);
  }
  bool Band(int layer, const GridTextStyle& style, int x, int y, int width, const wchar_t* text) {
    return WriteTextFrame(core_.get(), channel_, 1, &style, nullptr, layer, origin_.x + x, origin_.y + y, width, text);
  }
  bool Save(const std::string& path) {
    if (channel_) core_->CloseChannel(channel_, 0);
    channel_ = nullptr;
    return SUCCEEDED(core_->SaveDocument(kp::Utf8ToWide(path).c_str(), 1, nullptr, nullptr, 0));
  }

 private:
  IOrvDocument* document_;
  COrvSmartPtr<IOrvTransportCore> core_;
  void* channel_ = nullptr;
  POINT origin_{};
};

GridTextStyle Text(int height, float points, int alignment) {
  GridTextStyle style;
  style.faceName = L"Arial";
  style.frameHeight = height;
  style.textSize = points;
  style.horzAlignment = alignment;
  return style;
}

// Two photo frames one above the other, each with a title band, a header and a footer band and
// a thin rule on the foreground.
bool DrawTwoPhotos(Drawing& d) {
  const int width = kA4Width - 2 * kMargin;
  const GridTextStyle header = Text(8000, 14, 2), title = Text(6000, 10, 2), footer = Text(6000, 9, 2);
  if (!d.Box(kLayerFrameBackground, {0, 0, kA4Width, kA4Height}, -1, 0, 0xF4F4F4) ||
      !d.Band(kLayerHeader, header, kMargin, kMargin, width, L" ") ||
      !d.Band(kLayerFooter, footer, kMargin, kA4Height - kMargin - 6000, width, L" ") ||
      !d.Box(kLayerForeground, {kMargin, kMargin + 9000, kA4Width - kMargin, kMargin + 9300}, -1, 0, 0x808080))
    return false;
  const int photoHeight = 110000;
  for (int i = 0; i < 2; ++i) {
    const int top = kMargin + 14000 + i * (photoHeight + 10000);
    if (!d.Box(kLayerPhotoPlaceholders, {kMargin, top, kA4Width - kMargin, top + photoHeight - 6000}, -1, 0, -1) ||
        !d.Band(kLayerPhotoTitles, title, kMargin, top + photoHeight - 6000, width, L" "))
      return false;
  }
  return true;
}

// One photo over a month block whose text is the block markup.
bool DrawMonthCalendar(Drawing& d) {
  const int width = kA4Width - 2 * kMargin;
  const int photoBottom = kMargin + 140000;
  GridTextStyle markup = Text(kA4Height - kMargin - photoBottom - 8000, 8, 1);
  return d.Box(kLayerPhotoPlaceholders, {kMargin, kMargin, kA4Width - kMargin, photoBottom}, -1, 0, -1) &&
         d.Box(kLayerFrameForeground, {kMargin, kMargin, kA4Width - kMargin, photoBottom}, 0x404040, 600, -1) &&
         d.Band(kLayerBlocks, markup, kMargin, photoBottom + 8000, width,
                L"<Block><Type>CalendarMonth</Type><SortIndex>1</SortIndex><LayerDest>Foreground</LayerDest></Block>");
}

bool MakeTemplate(IOrvGlobal* global, const std::string& path, bool (*draw)(Drawing&)) {
  COrvSmartPtr<IOrvDocument> document;
  document.Attach(CreateBlankTemplate(global, kA4Width, kA4Height, kMargin, kMargin, kMargin, kMargin));
  if (!document) return false;
  Drawing drawing(document.get());
  return drawing.Ready() && draw(drawing) && drawing.Save(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_publish_templates <folder of the templates> <language module>\n");
    return 2;
  }
  const std::string folder = argv[1];
  // The layers are named from the language module: without it every layer would be saved
  // nameless, and layers are matched by name when a document loads.
  HMODULE texts = LoadLibraryW(kp::Utf8ToWide(argv[2]).c_str());
  if (!texts) {
    std::fprintf(stderr, "make_publish_templates: the language module %s could not be loaded\n", argv[2]);
    return 1;
  }
  KbaInit();
  AfxSetResourceHandle(texts);
  void* engine = nullptr;
  void* global = nullptr;
  bool made =
      SUCCEEDED(KgiCreateInstance(CLSID_CKvdModuleInit, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &engine)) &&
      SUCCEEDED(KgiCreateInstance(CLSID_OrvGlobal, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvGlobal, &global));
  if (made) {
    auto* engine_global = static_cast<IOrvGlobal*>(global);
    made = MakeTemplate(engine_global, folder + "/Layout.KPT/layout.kvd", DrawTwoPhotos) &&
           MakeTemplate(engine_global, folder + "/Calendar.KPT/layout.kvd", DrawMonthCalendar);
  }
  if (global) static_cast<IUnknown*>(global)->Release();
  if (engine) static_cast<IUnknown*>(engine)->Release();
  AfxSetResourceHandle(nullptr);
  if (texts) FreeLibrary(texts);
  KbaDone();
  if (!made) std::fprintf(stderr, "make_publish_templates: the templates could not be made in %s\n", folder.c_str());
  return made ? 0 : 1;
}
