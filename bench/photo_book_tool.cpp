// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's side of the photo book benchmark as one whole process, like img2pdf beside it:
// "photo_book_tool <out.pdf> <photo>..." lays the photos out four to a page (two columns,
// two rows, each with its numbered title, every page with its header and footer), places each
// photo in its frame and exports the book through the page engine's PDF writer.
#include <cstdio>
#include <string>

#include "kba/components.h"
#include "kba/media_context.h"
#include "kba/orv_document.h"
#include "kba/orv_transport.h"
#include "kba/runtime.h"
#include "klu/publish/publisher/publish_document.h"
#include "klu/publish/publisher/publisher_settings.h"
#include "klu/utils/app_media_context.h"
#include "platform/com/com.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

constexpr int kColumns = 2, kRows = 2;

GridTextStyle Band() {
  GridTextStyle band;
  band.faceName = L"Arial";
  band.frameHeight = 4000;
  return band;
}

// Lays out and exports the book; false at the first step that fails.
bool MakeBook(const char* pdf, char** photos, int count) {
  CPublishDocument model;
  if (model.InitEngine() != 1) return false;
  model.SetTextTemplates(L"Holidays, page {PAGE} of {PAGES}", L"Printed {PAGE}", L"Photo {II}", nullptr);
  GridTextStyle band = Band();
  if (model.GenerateGrid(-1, 210000, 297000, 10000, 10000, 10000, 10000, kColumns, kRows, 5000, 5000, nullptr,
                         {&band, nullptr}, {&band, nullptr}, {&band, nullptr}, {}, nullptr) != 1 ||
      model.BuildPublication(1) != 1)
    return false;
  const int pages = (count + kColumns * kRows - 1) / (kColumns * kRows);
  for (int page = 1; page < pages; ++page) {
    if (model.AppendPage(1) != 1) return false;
  }
  for (int frame = 0; frame < count; ++frame) {
    if (model.PlaceImage(frame, kp::Utf8ToWide(photos[frame]).c_str(), 2, 0, frame) != 1) return false;
  }
  model.FillHeadersAndFooters();
  IOrvDocument* output = model.GetOutputDocument();
  void* found = nullptr;
  if (!output || output->QueryInterface(IID_IOrvTransportCore, &found) != S_OK) return false;
  auto* core = static_cast<IOrvTransportCore*>(found);
  const uint32_t ids[] = {304, 305};
  const intptr_t values[] = {1, output->GetPageCount()};
  const HRESULT exported = core->ExportFile(kp::Utf8ToWide(pdf).c_str(), 1, 0, 0, ids, values, 2);
  core->Release();
  return exported == S_OK;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: photo_book_tool <out.pdf> <photo>...\n");
    return 2;
  }
  KbaInit();
  KdaInit();
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  SetAppMediaContext(context);
  // The publication's texts come from the application's language module beside the program.
  const HMODULE texts = LoadLibraryW(L"KLURes.res");
  AfxSetResourceHandle(texts);
  void* engine = nullptr;
  bool made = false;
  if (context && texts &&
      KgiCreateInstance(CLSID_CKvdModuleInit, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &engine) == S_OK) {
    made = MakeBook(argv[1], argv + 2, argc - 2);
    static_cast<IUnknown*>(engine)->Release();
  }
  if (!made) std::fprintf(stderr, "photo_book_tool: the book was not made\n");
  AfxSetResourceHandle(nullptr);
  if (texts) FreeLibrary(texts);
  SetAppMediaContext(nullptr);
  if (context) KdaContextClose(context);
  KdaDone();
  KbaDone();
  return made ? 0 : 1;
}
