// SPDX-License-Identifier: GPL-3.0-or-later
// A page document's selection copied to the desktop's clipboard as a picture: xclip, another
// program, reads it as PNG, which equals the engine's own render of the selection. A document
// loaded and copied whole by the media layer reaches xclip as the engine's own copy of it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include "kba/direct_items.h"
#include "kba/engine_services.h"
#include "kba/media/runtime_bindings.h"
#include "kba/media_context.h"
#include "kba/media_loader.h"
#include "kba/runtime.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/transport/tests/plugin_fixture.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/xclip_run.h"

namespace kelvo::test {
namespace {

class DesktopDocumentClipboard : public PlugInTest {
 protected:
  kp::ui::qt_host::Scope host_;
};

QByteArray ReadClipboard(const char* type) {
  return RunXclip({QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                   QString::fromLatin1(type)});
}

// The picture against the data object's bottom-up 24-bit bitmap: its size, the pixels that
// differ and those painted.
struct PictureComparison {
  int width = 0, height = 0, differing = 0, painted = 0;
};
PictureComparison CompareWithBitmap(const QImage& pasted, IDataObject* data) {
  FORMATETC etc{CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (data->GetData(&etc, &medium) != S_OK) return {};
  const auto* block = static_cast<const uint8_t*>(GlobalLock(medium.hGlobal));
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block);
  PictureComparison result{header->biWidth, header->biHeight, 0, 0};
  const size_t stride = (static_cast<size_t>(result.width) * 3 + 3) & ~static_cast<size_t>(3);
  if (pasted.width() == result.width && pasted.height() == result.height) {
    for (int y = 0; y < result.height; ++y) {
      const uint8_t* row = block + sizeof(BITMAPINFOHEADER) + static_cast<size_t>(result.height - 1 - y) * stride;
      for (int x = 0; x < result.width; ++x) {
        const QRgb ours = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
        result.differing += (pasted.pixel(x, y) & 0xFFFFFF) != (ours & 0xFFFFFF);
        result.painted += (ours & 0xFFFFFF) != 0xFFFFFF;
      }
    }
  }
  GlobalUnlock(medium.hGlobal);
  ReleaseStgMedium(&medium);
  return result;
}

// The bytes of a format of the data object.
QByteArray FormatBytes(IDataObject* data, CLIPFORMAT format) {
  FORMATETC etc{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (data->GetData(&etc, &medium) != S_OK) return {};
  const QByteArray bytes(static_cast<const char*>(GlobalLock(medium.hGlobal)),
                         static_cast<qsizetype>(GlobalSize(medium.hGlobal)));
  GlobalUnlock(medium.hGlobal);
  ReleaseStgMedium(&medium);
  return bytes;
}

TEST_F(DesktopDocumentClipboard, TheCopiedPictureIsReadAsPngByAnotherProgram) {
  ASSERT_EQ(Import(File("in.kvt", "KVT1 100 1\nbox 0 0 25400 12700\nbox 12700 6350 50800 25400\n")), S_OK);
  ASSERT_EQ(selection_->SelectAll(1), S_OK);
  const tagKVDCLIPBOARDOPTIONS options{36, 0, {0, 0, 1, 0, 1, 96, 0}};
  ASSERT_EQ(core_->CopyToClipboard(&options, 0), S_OK);
  const QByteArray png = ReadClipboard("image/png");
  QImage pasted;
  ASSERT_TRUE(pasted.loadFromData(png, "PNG")) << png.size() << " bytes";
  pasted.save(QString::fromStdString((folder_ / "pasted.png").string()));
  fs::create_directories("screenshots");
  fs::copy_file(folder_ / "pasted.png", "screenshots/document_clipboard.png", fs::copy_options::overwrite_existing);

  // The engine's own render of the same selection, as the data object holds it.
  IDataObject* data = nullptr;
  ASSERT_EQ(core_->CreateDataObject(&data, &options, 0), S_OK);
  const PictureComparison compared = CompareWithBitmap(pasted, data);
  data->Release();
  ASSERT_EQ(pasted.width(), compared.width);
  ASSERT_EQ(pasted.height(), compared.height);
  EXPECT_GE(compared.width, 193);  // two inches at 96 dots per inch and one more, and the pen
  EXPECT_EQ(compared.differing, 0);
  EXPECT_GT(compared.painted, compared.width * compared.height / 4) << "the rectangles are drawn";
  OleSetClipboard(nullptr);
}

// A document saved whole, loaded back by the media layer and copied by it, everything in it,
// reaches xclip in the plug-in's format and as a picture, each equal to what the engine's own
// copy of the whole loaded document holds.
TEST_F(DesktopDocumentClipboard, ADocumentTheMediaLayerCopiesIsTheEnginesCopy) {
  ASSERT_EQ(Import(File("in.kvt", "KVT1 100 1\nbox 0 0 25400 12700\nbox 12700 6350 50800 25400\n")), S_OK);
  const fs::path saved = folder_ / "saved.kvt";
  g_text_import.write_records = true;
  ASSERT_EQ(core_->SaveDocument(saved.wstring().c_str(), 1, nullptr, nullptr, 0), S_OK);
  g_text_import.write_records = false;
  ASSERT_EQ(KdaInit(), 1);
  KdaLoadedImage record{KDA_LOADED_VECTOR, KdaLoadVectorDocumentW(saved.wstring().c_str()), 0};
  ASSERT_NE(record.object, nullptr);
  ASSERT_TRUE(KdaCopyToClipboard(&record));
  const QByteArray png = ReadClipboard("image/png");
  const QByteArray native = ReadClipboard("application/x-kelvo-Kelvo%20test%20rectangles");

  auto* loaded = static_cast<IUnknown*>(record.object);
  IOrvDocument* document = nullptr;
  ASSERT_EQ(loaded->QueryInterface(IID_IOrvDocument, reinterpret_cast<void**>(&document)), S_OK);
  IOrvSelection* selection = nullptr;
  ASSERT_EQ(document->GetSelection(&selection), S_OK);
  EXPECT_EQ(selection->GetInfo(nullptr), S_FALSE) << "the media layer left nothing selected";
  ASSERT_EQ(selection->SelectAll(1), S_OK);
  IOrvTransportCore* core = CoreOf(loaded);
  // The media layer's options: the engine's formats, the layers, a metafile picture (ignored)
  // and a picture at 96 dots per inch.
  const tagKVDCLIPBOARDOPTIONS options{36, 1, {1, 1, 0, 0, 1, 96, 0}};
  IDataObject* data = nullptr;
  ASSERT_EQ(core->CreateDataObject(&data, &options, 0), S_OK);
  selection->DeselectAll();
  QImage pasted;
  ASSERT_TRUE(pasted.loadFromData(png, "PNG")) << png.size() << " bytes";
  const PictureComparison compared = CompareWithBitmap(pasted, data);
  EXPECT_EQ(native, FormatBytes(data, TextFormat()));
  EXPECT_TRUE(native.startsWith("KVT1 0 1\nrect 0 0 25400 12700\n")) << native.toStdString();
  data->Release();
  core->Release();
  selection->Release();
  document->Release();
  KdaFreeLoadedImage(&record);
  KdaDone();
  OleSetClipboard(nullptr);
  ASSERT_EQ(pasted.width(), compared.width);
  ASSERT_EQ(pasted.height(), compared.height);
  EXPECT_GE(compared.width, 193);
  EXPECT_EQ(compared.differing, 0);
  EXPECT_GT(compared.painted, compared.width * compared.height / 4) << "the rectangles are drawn";
}

}  // namespace
}  // namespace kelvo::test
