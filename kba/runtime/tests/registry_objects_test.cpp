// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "kba/orv_unknown.h"
#include "kba/registry.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/runtime/tests/registry_test_support.h"
#include "platform/com/persist.h"

namespace {

// {0E4A9C21-5D3B-4F70-8C1E-26A1D7B5F311}
constexpr CLSID kNoteClass = {0x0E4A9C21, 0x5D3B, 0x4F70, {0x8C, 0x1E, 0x26, 0xA1, 0xD7, 0xB5, 0xF3, 0x11}};

// An object whose saved state is one byte.
class Note final : public COrvUnknown<IPersistStream, IID_IPersistStream> {
 public:
  HRESULT GetClassID(CLSID* clsid) override {
    *clsid = kNoteClass;
    return S_OK;
  }
  // S_OK means changed since the last save, so a caller that asks will find something to store.
  HRESULT IsDirty() override { return S_OK; }
  HRESULT Load(IStream* stream) override {
    ULONG read = 0;
    // A stream may succeed and still deliver fewer bytes than asked for, so the count is checked
    // as well. Without that an empty stream would pass as a loaded object.
    return SUCCEEDED(stream->Read(&value, 1, &read)) && read == 1 ? S_OK : E_FAIL;
  }
  HRESULT Save(IStream* stream, BOOL) override { return stream->Write(&value, 1, nullptr); }
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override {
    // Must cover what Save writes, which is one byte.
    size->QuadPart = 1;
    return S_OK;
  }

  char value = 0;
};

// Makes the class creatable for the length of one test: the constructor registers a factory and
// the destructor takes it away again, so later tests find the class unknown.
class RegistryObjects : public kba_test::SettingsTest {
 protected:
  RegistryObjects() {
    KgiRegisterClass(kNoteClass, []() -> IUnknown* {
      auto* note = new Note;
      // The factory hands over one reference, which passes to whoever asked for the object.
      note->AddRef();
      return static_cast<IPersistStream*>(note);
    });
  }
  ~RegistryObjects() override { KgiRegisterClass(kNoteClass, nullptr); }
};

TEST_F(RegistryObjects, ObjectsAreStoredWithTheirClassAndLoadedBack) {
  auto* note = new Note;
  note->AddRef();
  note->value = 'k';
  ASSERT_EQ(KbaSaveRegObjectW(L"Objects", L"note", static_cast<IPersistStream*>(note), 0), S_OK);
  // Given up before the load, so the object that comes back has to be built from the stored bytes.
  note->Release();
  const auto stored = kba_test::ReadStored("Objects", "note");
  ASSERT_TRUE(stored.found);
  EXPECT_EQ(stored.type, static_cast<DWORD>(REG_BINARY));
  // The value is the 16 bytes of the class id followed by what Save wrote, 17 bytes here. The
  // class id is what lets the loader choose the factory.
  EXPECT_EQ(stored.bytes, kba_test::Bytes(&kNoteClass, sizeof kNoteClass) + "k");

  IPersistStream* loaded = nullptr;
  ASSERT_EQ(KbaLoadRegObjectInterfaceW(L"Objects", L"note", IID_IPersistStream, reinterpret_cast<void**>(&loaded), 0),
            S_OK);
  // The cast is valid because the factory registered for this class creates a Note.
  EXPECT_EQ(static_cast<Note*>(loaded)->value, 'k');
  loaded->Release();

  // A null object deletes the value; loading it then answers S_FALSE and no object.
  EXPECT_EQ(KbaSaveRegObjectW(L"Objects", L"note", nullptr, 0), S_OK);
  EXPECT_FALSE(kba_test::ReadStored("Objects", "note").found);
  // A pointer that is not null beforehand shows that the load itself clears it.
  IUnknown* none = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(KbaLoadRegObjectW(L"Objects", L"never", &none, 0), S_FALSE);
  EXPECT_EQ(none, nullptr);
}

TEST_F(RegistryObjects, RefusesBadArgumentsAndPassesErrorsOn) {
  auto* note = new Note;
  note->AddRef();
  // A value name and a key are both required, even with a valid object.
  EXPECT_EQ(KbaSaveRegObjectW(L"Objects", L"", static_cast<IPersistStream*>(note), 0), E_INVALIDARG);
  EXPECT_EQ(KbaSaveRegObjectW(nullptr, L"note", static_cast<IPersistStream*>(note), 0), E_INVALIDARG);
  note->Release();
  EXPECT_EQ(KbaLoadRegObjectW(L"Objects", L"note", nullptr, 0), E_INVALIDARG);
  // Bytes whose class is not known fail to load with the creation's error.
  const std::string unknown(16, '\x7f');
  // Sixteen bytes are a complete class id with no state after it, so the load gets as far as
  // creating the object.
  kba_test::StoreRaw("Objects", "stray", REG_BINARY, unknown.data(), 16);
  IUnknown* object = nullptr;
  EXPECT_EQ(KbaLoadRegObjectW(L"Objects", L"stray", &object, 0), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  void* out = nullptr;
  // The variant that asks for an interface reports the same creation error.
  EXPECT_EQ(KbaLoadRegObjectInterfaceW(L"Objects", L"stray", IID_IUnknown, &out, 0), REGDB_E_CLASSNOTREG);
}

}  // namespace
