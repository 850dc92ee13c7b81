// SPDX-License-Identifier: GPL-3.0-or-later
// The object factory's type codes, the base object's life, and notification chains.
#include <gtest/gtest.h>

#include "vexport/model/node.h"
#include "vexport/model/notify.h"
#include "vexport/model/obj_base.h"

namespace {

using namespace vexport;

// Checks object creation by type code, reference counts and the linking of notification objects.
// The factory uses the low half of the code, hands back an object with one reference and the given
// parent, and answers null where no class fits. In the chain test every notification starts with
// the creator's reference and gains one while it is a member, so the counts show whether adding,
// removing and freeing balance. The chain functions return the head, which the caller has to keep,
// since adding or removing can change it.
TEST(ObjectFactoryTest, MakesTheClassOfTheLowSixteenBits) {
  struct Case {
    uint32_t code;
    uint32_t type;  // 0: no object
  };
  const Case cases[] = {
      {1, 1},         {2, 2},         {3, 3},           {4, 4},     {11, 11},     {13, 13},
      {512, 512},     {513, 513},       {768, 768}, {769, 769},
      {770, 770},     {771, 771},     {772, 772},       {773, 773}, {784, 784},
      {785, 785},     {0x10000 + 784, 784},             {0, 0},     {23, 0},
      {774, 0},       {1036, 0},      {0x10000 + 23, 0},
  };
  CObjBase parent;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CObjBase* object = CreateObjectByType(&parent, c.code);
    if (c.type == 0) {
      EXPECT_EQ(object, nullptr);
      continue;
    }
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetType(), c.type);
    EXPECT_EQ(object->Parent(), &parent);
    EXPECT_EQ(object->References(), 1u);
    object->Release();
  }
}

TEST(ObjectBaseTest, LoadMarksTheObjectValid) {
  CObjBase* object = CreateObjectByType(nullptr, 1);
  EXPECT_FALSE(object->IsValid());
  // The base object reads nothing from the stream, so null arguments do here; loading just sets
  // the valid mark.
  EXPECT_EQ(object->Load(nullptr, nullptr), 0);
  EXPECT_TRUE(object->IsValid());
  EXPECT_EQ(object->Save(nullptr, nullptr), 0);
  EXPECT_EQ(object->GetVersion(), 0u);
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(object->Release(), 0u);
}

TEST(NotifyChainTest, AddsInFrontRemovesAndFrees) {
  auto* a = new CNotify;
  auto* b = new CNotify;
  auto* c = new CNotify;
  CNotify* head = NotifyChainAdd(nullptr, a);
  head = NotifyChainAdd(head, b);
  head = NotifyChainAdd(head, c);
  EXPECT_EQ(head, c);
  EXPECT_EQ(c->Next(), b);
  EXPECT_EQ(b->References(), 2u);
  EXPECT_EQ(NotifyChainAdd(head, b), c);  // a member again: no loop, no second reference
  EXPECT_EQ(b->Next(), a);
  EXPECT_EQ(b->References(), 2u);

  auto* stranger = new CNotify;
  EXPECT_EQ(NotifyChainRemove(head, stranger), c);
  // A removal that released a non-member would drop its sole reference and destroy it while the
  // test still holds the pointer.
  EXPECT_EQ(stranger->References(), 1u);
  head = NotifyChainRemove(head, b);
  EXPECT_EQ(c->Next(), a);
  EXPECT_EQ(b->References(), 1u);
  head = NotifyChainRemove(head, c);
  EXPECT_EQ(head, a);

  EXPECT_EQ(NotifyChainFree(head), nullptr);
  EXPECT_EQ(a->References(), 1u);
  // The chain has given back its references by now, so this releases the creator's one of each
  // object.
  for (CNotify* n : {a, b, c, stranger}) n->Release();
}

}  // namespace
