// SPDX-License-Identifier: GPL-3.0-or-later
// The release of a storage medium: without a release object the medium's metafile picture (its
// metafile and its block) and its enhanced metafile are freed; with one they stay its owner's.
#include <gtest/gtest.h>

#include "platform/com/object.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/ui/ole.h"
#include "platform/win/global_memory.h"

namespace {

// Counts its releases; never deleted.
class Holder final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return ++releases ? 1 : 0; }
  int releases = 0;
};

HMETAFILE Metafile() {
  HDC recorder = CreateMetaFileW(nullptr);
  Rectangle(recorder, 0, 0, 10, 10);
  return CloseMetaFile(recorder);
}

HENHMETAFILE EnhancedMetafile() {
  HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  Rectangle(recorder, 0, 0, 10, 10);
  return CloseEnhMetaFile(recorder);
}

TEST(ReleaseStgMedium, MetafileMediaAreFreedUnlessTheyHaveAReleaseObject) {
  for (const bool held : {false, true}) {
    Holder holder;
    const HMETAFILE metafile = Metafile();
    ASSERT_NE(metafile, nullptr);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    *static_cast<METAFILEPICT*>(GlobalLock(block)) = METAFILEPICT{MM_ANISOTROPIC, 100, 100, metafile};
    GlobalUnlock(block);
    STGMEDIUM picture{};
    picture.tymed = TYMED_MFPICT;
    picture.hGlobal = block;
    picture.pUnkForRelease = held ? &holder : nullptr;
    ReleaseStgMedium(&picture);
    EXPECT_EQ(GetMetaFileBitsEx(metafile, 0, nullptr) != 0, held) << "the picture's metafile, held " << held;
    EXPECT_EQ(GlobalSize(block) != 0, held) << "the picture's block, held " << held;
    EXPECT_EQ(picture.tymed, TYMED_NULL);

    const HENHMETAFILE enhanced = EnhancedMetafile();
    ASSERT_NE(enhanced, nullptr);
    STGMEDIUM medium{};
    medium.tymed = TYMED_ENHMF;
    medium.hGlobal = static_cast<HGLOBAL>(static_cast<void*>(enhanced));
    medium.pUnkForRelease = held ? &holder : nullptr;
    ReleaseStgMedium(&medium);
    EXPECT_EQ(GetEnhMetaFileBits(enhanced, 0, nullptr) != 0, held) << "the enhanced metafile, held " << held;
    EXPECT_EQ(holder.releases, held ? 2 : 0);
    if (held) {
      DeleteMetaFile(metafile);
      GlobalFree(block);
      DeleteEnhMetaFile(enhanced);
    }
  }
}

// A picture block too short to hold a picture is freed without its contents being read.
TEST(ReleaseStgMedium, AShortPictureBlockIsFreedAlone) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
  STGMEDIUM picture{};
  picture.tymed = TYMED_MFPICT;
  picture.hGlobal = block;
  ReleaseStgMedium(&picture);
  EXPECT_EQ(GlobalSize(block), 0u);
}

}  // namespace
