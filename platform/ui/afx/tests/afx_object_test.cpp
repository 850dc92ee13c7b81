// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/afx/afxobj.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Checks the run-time class records that the class macros attach to CObject classes. Shape has a
// record but no way to be created from it, while its subclasses Circle and Square have both, so
// the tests can contrast base, sibling and creatable classes. One test reads the records directly,
// one reaches them through an object, and one makes objects from a record.
class Shape : public CObject {
  DECLARE_DYNAMIC(Shape)
};
IMPLEMENT_DYNAMIC(Shape, CObject)

class Circle : public Shape {
  DECLARE_DYNCREATE(Circle)

 public:
  // Not zero, so reading 7 back from an object made through the record shows that the constructor
  // ran.
  int radius = 7;
};
IMPLEMENT_DYNCREATE(Circle, Shape)

class Square : public Shape {
  DECLARE_DYNCREATE(Square)
};
IMPLEMENT_DYNCREATE(Square, Shape)

TEST(RuntimeClassTest, RecordsNameSizeAndBase) {
  const CRuntimeClass* circle = RUNTIME_CLASS(Circle);
  EXPECT_EQ(std::string(circle->m_lpszClassName), "Circle");
  EXPECT_EQ(circle->m_nObjectSize, static_cast<int>(sizeof(Circle)));
  EXPECT_EQ(circle->m_pBaseClass, RUNTIME_CLASS(Shape));
  EXPECT_EQ(RUNTIME_CLASS(Shape)->m_pBaseClass, RUNTIME_CLASS(CObject));
  EXPECT_EQ(RUNTIME_CLASS(CObject)->m_pBaseClass, nullptr);
  EXPECT_TRUE(circle->IsDerivedFrom(RUNTIME_CLASS(CObject)));
  EXPECT_TRUE(circle->IsDerivedFrom(circle));
  // Siblings share Shape as a base, but neither is on the other's chain of bases.
  EXPECT_FALSE(circle->IsDerivedFrom(RUNTIME_CLASS(Square)));
  EXPECT_FALSE(RUNTIME_CLASS(Shape)->IsDerivedFrom(circle));
  EXPECT_FALSE(circle->IsDerivedFrom(nullptr));
}

TEST(RuntimeClassTest, IsKindOfFollowsTheObjectsClassNotThePointerType) {
  Circle circle;
  const CObject& object = circle;
  EXPECT_EQ(object.GetRuntimeClass(), RUNTIME_CLASS(Circle));
  EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(Circle)));
  EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(Shape)));
  EXPECT_TRUE(object.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(object.IsKindOf(RUNTIME_CLASS(Square)));
  EXPECT_FALSE(object.IsKindOf(nullptr));
}

TEST(RuntimeClassTest, CreatesOnlyDynCreateClasses) {
  std::unique_ptr<CObject> made(RUNTIME_CLASS(Circle)->CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(Circle)));
  EXPECT_EQ(static_cast<Circle*>(made.get())->radius, 7);
  std::unique_ptr<CObject> square(RUNTIME_CLASS(Square)->CreateObject());
  ASSERT_NE(square, nullptr);
  EXPECT_FALSE(square->IsKindOf(RUNTIME_CLASS(Circle)));
  // A class declared with DECLARE_DYNAMIC can be queried but not made, so the answer is null.
  EXPECT_EQ(RUNTIME_CLASS(Shape)->CreateObject(), nullptr);
  EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
}

}  // namespace
