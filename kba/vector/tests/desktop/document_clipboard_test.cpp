// SPDX-License-Identifier: GPL-3.0-or-later
// A page document's selection copied to the desktop's clipboard as a picture: xclip, another
// program, reads it as PNG, which equals the engine's own render of the selection.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include "kba/engine_services.h"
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

TEST_F(DesktopDocumentClipboard, TheCopiedPictureIsReadAsPngByAnotherProgram) {
  ASSERT_EQ(Import(File("in.kvt", "KVT1 100 1\nbox 0 0 25400 12700\nbox 12700 6350 50800 25400\n")), S_OK);
  ASSERT_EQ(selection_->SelectAll(1), S_OK);
  const tagKVDCLIPBOARDOPTIONS options{36, 0, {0, 0, 1, 0, 1, 96, 0}};
  ASSERT_EQ(core_->CopyToClipboard(&options, 0), S_OK);
  const QByteArray png = RunXclip({QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                   QStringLiteral("-t"), QStringLiteral("image/png")});
  QImage pasted;
  ASSERT_TRUE(pasted.loadFromData(png, "PNG")) << png.size() << " bytes";
  pasted.save(QString::fromStdString((folder_ / "pasted.png").string()));
  fs::create_directories("screenshots");
  fs::copy_file(folder_ / "pasted.png", "screenshots/document_clipboard.png", fs::copy_options::overwrite_existing);

  // The engine's own render of the same selection, as the data object holds it.
  IDataObject* data = nullptr;
  ASSERT_EQ(core_->CreateDataObject(&data, &options, 0), S_OK);
  FORMATETC etc{CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  ASSERT_EQ(data->GetData(&etc, &medium), S_OK);
  const auto* block = static_cast<const uint8_t*>(GlobalLock(medium.hGlobal));
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block);
  const int width = header->biWidth, height = header->biHeight;
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
  ASSERT_EQ(pasted.width(), width);
  ASSERT_EQ(pasted.height(), height);
  EXPECT_GE(width, 193);  // two inches at 96 dots per inch and one more, and the pen
  int differing = 0, painted = 0;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = block + sizeof(BITMAPINFOHEADER) + static_cast<size_t>(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      const QRgb ours = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
      differing += (pasted.pixel(x, y) & 0xFFFFFF) != (ours & 0xFFFFFF);
      painted += (ours & 0xFFFFFF) != 0xFFFFFF;
    }
  }
  GlobalUnlock(medium.hGlobal);
  ReleaseStgMedium(&medium);
  data->Release();
  EXPECT_EQ(differing, 0);
  EXPECT_GT(painted, width * height / 4) << "the rectangles are drawn";
  OleSetClipboard(nullptr);
}

}  // namespace
}  // namespace kelvo::test
