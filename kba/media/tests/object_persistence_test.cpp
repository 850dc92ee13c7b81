// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/object_persistence.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kba/media/folder_source.h"
#include "kba/runtime/components/component_engine.h"
#include "platform/com/persist.h"
#include "platform/win/global_memory.h"

namespace {

// {4B0D6E51-0B0E-4C35-9D0B-3E5F1A2C7D11}
constexpr CLSID kTextClass = {0x4B0D6E51, 0x0B0E, 0x4C35, {0x9D, 0x0B, 0x3E, 0x5F, 0x1A, 0x2C, 0x7D, 0x11}};

// An object that saves a text as its length and its bytes.
class PersistedText final : public COrvUnknown<IPersistStream, IID_IPersistStream> {
 public:
  HRESULT GetClassID(CLSID* clsid) override {
    *clsid = kTextClass;
    return S_OK;
  }
  HRESULT IsDirty() override { return S_OK; }
  HRESULT Load(IStream* stream) override {
    uint32_t size = 0;
    ULONG read = 0;
    if (FAILED(stream->Read(&size, 4, &read)) || read != 4 || size > 4096) return E_FAIL;
    text.resize(size);
    return SUCCEEDED(stream->Read(text.data(), size, &read)) && read == size ? S_OK : E_FAIL;
  }
  HRESULT Save(IStream* stream, BOOL) override {
    const auto size = static_cast<uint32_t>(text.size());
    stream->Write(&size, 4, nullptr);
    return stream->Write(text.data(), size, nullptr);
  }
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override {
    size->QuadPart = 2;  // short on purpose: the block still holds everything saved
    return S_OK;
  }

  std::string text;
};

class ObjectPersistence : public ::testing::Test {
 protected:
  ObjectPersistence() {
    KgiRegisterClass(kTextClass, []() -> IUnknown* { auto* object = new PersistedText;
      object->AddRef();
      return object; });
  }
  ~ObjectPersistence() override { KgiRegisterClass(kTextClass, nullptr); }
};

HGLOBAL Block(const std::string& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

TEST_F(ObjectPersistence, SavedObjectComesBackWithItsClassAndData) {
  auto* original = new PersistedText;
  original->AddRef();
  original->text = "a stored path";
  HGLOBAL block = nullptr;
  uint64_t length = 0;
  ASSERT_EQ(KluSaveObjectToMemory(original, &block, &length), S_OK);
  original->Release();
  EXPECT_EQ(length, 16u + 4u + 13u);
  EXPECT_EQ(GlobalSize(block), length);
  EXPECT_EQ(std::memcmp(GlobalLock(block), &kTextClass, 16), 0);
  GlobalUnlock(block);
  IUnknown* loaded = nullptr;
  ASSERT_EQ(KluLoadObjectFromMemory(block, &loaded), S_OK);
  EXPECT_EQ(static_cast<PersistedText*>(static_cast<IPersistStream*>(loaded))->text, "a stored path");
  loaded->Release();
  GlobalFree(block);
}

TEST_F(ObjectPersistence, RefusesBadObjectsAndBlocks) {
  HGLOBAL block = reinterpret_cast<HGLOBAL>(1);
  uint64_t length = 7;
  EXPECT_EQ(KluSaveObjectToMemory(nullptr, &block, &length), E_INVALIDARG);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(length, 0u);
  auto* plain = new COrvUnknown<IUnknown, IID_IUnknown>;
  plain->AddRef();
  EXPECT_EQ(KluSaveObjectToMemory(plain, &block, &length), E_NOINTERFACE);
  EXPECT_EQ(block, nullptr);
  plain->Release();

  IUnknown* loaded = reinterpret_cast<IUnknown*>(1);
  HGLOBAL short_block = Block(std::string(15, 'x'));
  EXPECT_EQ(KluLoadObjectFromMemory(short_block, &loaded), E_FAIL);
  EXPECT_EQ(loaded, nullptr);
  GlobalFree(short_block);

  std::string unknown(16, '\x7F');
  HGLOBAL unknown_block = Block(unknown);
  EXPECT_EQ(KluLoadObjectFromMemory(unknown_block, &loaded), REGDB_E_CLASSNOTREG);
  GlobalFree(unknown_block);

  std::string damaged(reinterpret_cast<const char*>(&kTextClass), 16);
  damaged += std::string("\xFF\xFF\xFF\xFF", 4);
  HGLOBAL damaged_block = Block(damaged);
  EXPECT_EQ(KluLoadObjectFromMemory(damaged_block, &loaded), E_FAIL);
  EXPECT_EQ(loaded, nullptr);
  GlobalFree(damaged_block);
  EXPECT_EQ(KluLoadObjectFromMemory(nullptr, &loaded), E_INVALIDARG);
}

}  // namespace
