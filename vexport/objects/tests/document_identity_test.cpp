// SPDX-License-Identifier: GPL-3.0-or-later
// The document object's identity: it counts among the module's objects and its live documents
// while it lives, answers only IUnknown until its faces exist, and its last release lets go of
// the notifications its chains hold.
#include "vexport/objects/document_identity.h"

#include <gtest/gtest.h>

#include <utility>

#include "vexport/model/node_helpers.h"
#include "vexport/objects/module_registers.h"

namespace {

using namespace vexport;

// {99CB26xx-0709-11D0-946A-000044050E60}: the pack's own interface ids.
IID PackInterface(uint8_t xx) {
  return {0x99CB2600u | xx, 0x0709, 0x11D0, {0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60}};
}

TEST(DocumentIdentityTest, LivesAmongTheModulesObjectsAndDocuments) {
  const int32_t objects = ModuleObjectCount();
  const uint32_t documents = srvGetCount(DocList());
  auto* document = new CDoc_IUnknown(nullptr);
  EXPECT_EQ(document->Release(), 0u) << "no reference to give back";
  EXPECT_EQ(document->AddRef(), 1u);
  EXPECT_EQ(ModuleObjectCount(), objects + 1);
  ASSERT_EQ(srvGetCount(DocList()), documents + 1);
  EXPECT_EQ(srvGetFirst(DocList())->Data(), document) << "newest first";

  IUnknown* unknown = nullptr;
  ASSERT_EQ(document->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(unknown, document);
  for (uint8_t xx : {0x13, 0x14, 0x17}) {
    void* face = document;
    EXPECT_EQ(document->QueryInterface(PackInterface(xx), &face), E_NOINTERFACE) << int{xx};
    EXPECT_EQ(face, nullptr);
  }
  // The document, objects and control faces answer two ids each and lead back to the document;
  // the device mapping one.
  for (const auto& [a, b] :
       {std::pair<uint8_t, uint8_t>{0x11, 0x25}, {0x12, 0x19}, {0x15, 0x23}, {0x18, 0x18}}) {
    IUnknown* first = nullptr;
    IUnknown* second = nullptr;
    ASSERT_EQ(document->QueryInterface(PackInterface(a), reinterpret_cast<void**>(&first)), S_OK);
    ASSERT_EQ(document->QueryInterface(PackInterface(b), reinterpret_cast<void**>(&second)), S_OK);
    EXPECT_EQ(first, second) << int{a};
    IUnknown* back = nullptr;
    ASSERT_EQ(first->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)), S_OK);
    EXPECT_EQ(back, document);
    back->Release();
    first->Release();
    second->Release();
  }
  // The view server too.
  IUnknown* views = nullptr;
  ASSERT_EQ(document->QueryInterface(PackInterface(0x22), reinterpret_cast<void**>(&views)), S_OK);
  IUnknown* back = nullptr;
  ASSERT_EQ(views->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)), S_OK);
  EXPECT_EQ(back, document);
  back->Release();
  views->Release();
  EXPECT_EQ(document->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

  EXPECT_EQ(unknown->Release(), 1u);
  EXPECT_EQ(document->Release(), 0u);
  EXPECT_EQ(ModuleObjectCount(), objects);
  EXPECT_EQ(srvGetCount(DocList()), documents);
}

TEST(DocumentIdentityTest, LastReleaseLetsGoOfEveryChainsNotifications) {
  auto* document = new CDoc_IUnknown(nullptr);
  document->AddRef();
  CNotify* notes[4] = {new CNotify, new CNotify, new CNotify, new CNotify};
  document->AddPageNotify(notes[0]);
  document->AddLayerNotify(notes[1]);
  document->AddSaveLoadNotify(notes[2]);
  document->AddSaveLoadNotify(notes[3]);
  EXPECT_EQ(document->GetSaveLoadNotify(), notes[3]);
  document->RemoveSaveLoadNotify(notes[3]);
  EXPECT_EQ(document->GetSaveLoadNotify(), notes[2]);
  document->RemovePageNotify(notes[1]);  // not in that chain
  for (CNotify* note : notes) EXPECT_EQ(note->References(), note == notes[3] ? 1u : 2u);

  document->AddRef();
  document->Release();
  EXPECT_EQ(notes[0]->References(), 2u) << "only the last release frees the chains";
  document->Release();
  for (CNotify* note : notes) {
    EXPECT_EQ(note->References(), 1u);
    note->Release();
  }
}

}  // namespace
