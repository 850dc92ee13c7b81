// SPDX-License-Identifier: GPL-3.0-or-later
// A loaded vector document copied to the clipboard through the media layer: everything in it
// goes there as the engine's picture, and the selection is left empty again.
#include <gtest/gtest.h>

#include "kba/components.h"
#include "kba/direct_items.h"
#include "kba/media_loader.h"
#include "kba/object_packers.h"
#include "kba/orv_document.h"
#include "kba/orv_selection.h"
#include "kba/orv_transport.h"
#include "platform/com/com.h"
#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"
#include "tests/support/started_media.h"

namespace {

class VectorClipboard : public StartedMedia {};

TEST_F(VectorClipboard, ALoadedVectorDocumentIsCopiedWhole) {
  void* made = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_DocUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvDocument, &made), S_OK);
  auto* document = static_cast<IOrvDocument*>(made);
  ASSERT_EQ(document->Create(1, 1, 1, nullptr, nullptr), S_OK);
  void* found = nullptr;
  ASSERT_EQ(document->QueryInterface(IID_IOrvTransportCore, &found), S_OK);
  auto* core = static_cast<IOrvTransportCore*>(found);
  void* channel = nullptr;
  ASSERT_EQ(core->OpenMappedDocumentChannel(&channel), S_OK);
  // Two inches by one, with the default black pen and grey fill.
  ASSERT_EQ(objTransportRectangleSimple(core, channel, 0, 2, 7, kNoStyle, kNoStyle, 0, 0, 50800, 25400, 0, 0.0f), S_OK);
  core->CloseChannel(channel, 0);
  core->Release();
  IOrvSelection* selection = nullptr;
  ASSERT_EQ(document->GetSelection(&selection), S_OK);
  selection->DeselectAll();

  KdaLoadedImage record{KDA_LOADED_VECTOR, document, 0};
  ASSERT_TRUE(KdaCopyToClipboard(&record));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE dib = GetClipboardData(CF_DIB);
  ASSERT_NE(dib, nullptr);
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  EXPECT_GE(header->biWidth, 193) << "two inches at 96 dots per inch";
  EXPECT_LT(header->biWidth, 200);
  GlobalUnlock(dib);
  CloseClipboard();
  EXPECT_EQ(selection->GetInfo(nullptr), S_FALSE) << "nothing is left selected";
  selection->Release();

  KdaLoadedImage empty{KDA_LOADED_VECTOR, nullptr, 0};
  EXPECT_FALSE(KdaCopyToClipboard(&empty));
  document->Release();
}

}  // namespace
