// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the editor view that owns an image document (its tools, their geometry and
// the change notices it receives), and helpers that make bitmap-core pictures and read the
// document's pixels, selection and metadata back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_pages.h"
#include "kba/kim_prepare.h"
#include "klu/editor/image_document.h"
#include "tests/support/test_support.h"

// Answers the document's calls from plain public fields, so a test sets up the view's side by
// assignment and later reads what the document reported. Calls that would need a real window or
// dialog do nothing or return null, while the others record their arguments or count. The free
// functions convert between tightly packed, top-first byte rows and the image handles or buffers
// the document exchanges, which lets expected and actual pixels be compared as plain vectors.
class FakeDocumentOwner : public IKluDocumentOwner {
 public:
  SKluDocumentOptions DocumentOptions() override { return options; }
  void NotifyToolsDocumentChanged(int kinds, int sizeChanged) override {
    // The count grows with each notice but the two values keep only the latest, so a test
    // expecting several notices must look between them.
    ++notices;
    lastKinds = kinds;
    lastSizeChanged = sizeChanged;
  }
  void ShowImageInfo() override {}
  void UpdateTitle() override {}
  void UpdateCapabilities() override {}
  void ZoomToFit() override { ++fits; }
  // Tools are available unless a test puts their id in the set.
  bool IsToolAvailable(int toolId) override { return !unavailable.count(toolId); }
  int CurrentToolId() override { return tool; }
  void SelectTool(int toolId) override { tool = toolId; }
  // Only the first geometry slot is written and read back, so one integer is enough to see a tool
  // state restored.
  void WriteToolGeometry(SKluToolState& record) override { record.geometry[0] = geometry; }
  void RestoreToolGeometry(const SKluToolState& record) override { geometry = record.geometry[0]; }
  void SyncLayerOptions() override {}
  void RefreshFilterDialogMask() override {}
  int MaskFeather() override { return feather; }
  void OnEngineCallback(ETIECallbackReason, void*) override {}
  HWND DocumentWindow() override { return nullptr; }
  void ShowMessage(unsigned textId) override { messages.push_back(textId); }
  void SetFilePath(const wchar_t* path) override { filePath = path ? path : L""; }
  std::wstring DocumentFilePath() override { return filePath; }

  SKluDocumentOptions options;
  int tool = 1;
  int geometry = 0;
  int feather = 0;
  std::set<int> unavailable;
  int notices = 0;
  int lastKinds = 0;
  int lastSizeChanged = 0;
  int fits = 0;
  std::vector<unsigned> messages;
  std::wstring filePath;
};

class DocumentTest : public testing::Test {
 protected:
  // Runs after the document is constructed, so the folder reaches it only through later
  // DocumentOptions() calls, which return a fresh copy.
  void SetUp() override { owner.options.scratchFolder = kelvo::test::MakeTempDir("scratch").wstring() + L"/"; }

  // Must stay declared before the document, which keeps its address: members are destroyed in
  // reverse order, so the owner outlives it.
  FakeDocumentOwner owner;
  CKluImageDocument document{&owner};
};

// Packed rows of a w × h picture, top row first.
using Pixels = std::vector<uint8_t>;

// A bitmap-core image of the packed rows (bottom row first in memory, as the core keeps them).
inline HIMAGE ImageFromRows(const Pixels& rows, int width, int height, int bitsPerPixel) {
  const HIMAGE image = KimCreateImageEx(width, height, bitsPerPixel, 1, 0);
  // Bytes of one packed row, for depths that fill whole bytes: 3 pixels at 24 bits give 9. The
  // image's own row step is asked for separately because it may include padding.
  const int row = width * bitsPerPixel / 8;
  for (int y = 0; y < height; ++y) {
    memcpy(KIMGetBits(image) + static_cast<size_t>(height - 1 - y) * KIMGetScanBytes(image),
           rows.data() + static_cast<size_t>(y) * row, static_cast<size_t>(row));
  }
  if (bitsPerPixel == 8) KimInitAlphaPalette(image);
  return image;
}

// The inverse of ImageFromRows: flips the rows back and drops any padding. The image stays the
// caller's to delete.
inline Pixels RowsOfImage(HIMAGE image) {
  const int width = KIMWidth(image), height = KIMHeight(image), row = width * KIMbpp(image) / 8;
  Pixels rows(static_cast<size_t>(row) * height);
  for (int y = 0; y < height; ++y) {
    memcpy(rows.data() + static_cast<size_t>(y) * row,
           KIMGetBits(image) + static_cast<size_t>(height - 1 - y) * KIMGetScanBytes(image), static_cast<size_t>(row));
  }
  return rows;
}

// Takes one draw per byte and keeps its low eight bits. The caller's generator advances, so
// successive calls differ while an equal seed repeats the sequence.
inline Pixels RandomRows(std::mt19937& random, size_t count) {
  Pixels rows(count);
  for (uint8_t& value : rows) value = static_cast<uint8_t>(random());
  return rows;
}

// A caller's buffer over packed rows at a document position.
inline STIEImageDataBufferEx RowsBuffer(uint8_t* rows, int width, int height, TIEImageBufferType type, POINT at) {
  STIEImageDataBufferEx buffer;
  buffer.nWidth = width;
  buffer.nHeight = height;
  buffer.eType = type;
  buffer.nStride = width * TIEBytesPerPixel(type);
  buffer.pData = rows;
  // The right and bottom bounds are inclusive: a 4 x 3 buffer has the region 0, 0, 3, 2.
  buffer.rcROI = RECT{0, 0, width - 1, height - 1};
  buffer.ptPosition = at;
  return buffer;
}

inline Pixels Background(CKluImageDocument& document) {
  SIZE size{};
  TIEImageBufferType type{};
  int alpha = 0;
  // Size and type come first because they determine the allocation: 4 x 3 pixels of 4 bytes need
  // 48.
  EXPECT_EQ(document.GetSize(size), S_OK);
  EXPECT_EQ(document.GetType(type, alpha), S_OK);
  Pixels rows(static_cast<size_t>(size.cx) * size.cy * TIEBytesPerPixel(type));
  STIEImageDataBufferEx buffer = RowsBuffer(rows.data(), size.cx, size.cy, type, {0, 0});
  EXPECT_EQ(document.CopyBackgroundTo(&buffer), S_OK);
  return rows;
}

inline Pixels SelectionMask(CKluImageDocument& document) {
  HIMAGE mask = 0;
  EXPECT_EQ(document.CopyOutSelectionMask(&mask), S_OK);
  // Without a mask the result is an empty vector, distinct from a mask whose samples are all zero.
  Pixels rows = mask ? RowsOfImage(mask) : Pixels();
  KIMDeleteImage(mask);
  return rows;
}

// Returns the horizontal value alone; the vertical one is read and dropped.
inline double Resolution(HIMAGE image) {
  double x = 0, y = 0;
  KimGetImageResolution(image, x, y);
  return x;
}

// An image without pixels that carries only a resolution, as a metadata edit hands over.
inline HIMAGE DataWithResolution(double dpi) {
  // One pixel is the carrier, and both axes get the same value, so Resolution can check it from x.
  // The caller owns the returned image.
  const HIMAGE data = KIMCreateImage(1, 1, 24);
  KimSetImageResolution(data, dpi, dpi, 1);
  return data;
}
