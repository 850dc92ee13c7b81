// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide status and progress controls: held with a reference, each replaced one
// released, the progress control handed over with its reference, both released at unload.
#include "vexport/plugins/module_controls.h"

#include <gtest/gtest.h>

namespace {

using namespace vexport;

// A control that counts the references it was given.
struct Control : IUnknown {
  ULONG references = 1;
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
};

TEST(ModuleControls, AreEmptyAtLoad) {
  EXPECT_EQ(ModuleStatusCtrl(), nullptr);
  EXPECT_EQ(ModuleProgressCtrl(), nullptr);
}

TEST(ModuleControls, ASetControlIsHeldUntilReplacedOrUnloaded) {
  Control first, second, progress;
  SetModuleStatusCtrl(&first);
  EXPECT_EQ(ModuleStatusCtrl(), &first);
  EXPECT_EQ(first.references, 2u);
  SetModuleStatusCtrl(&second);
  EXPECT_EQ(first.references, 1u) << "the replaced control is released";
  EXPECT_EQ(second.references, 2u);
  SetModuleStatusCtrl(&second);
  EXPECT_EQ(second.references, 2u) << "setting the same control again keeps one reference";
  SetModuleProgressCtrl(&progress);
  ReleaseModuleControls();
  EXPECT_EQ(second.references, 1u);
  EXPECT_EQ(progress.references, 1u);
  EXPECT_EQ(ModuleStatusCtrl(), nullptr);
  EXPECT_EQ(ModuleProgressCtrl(), nullptr);
}

TEST(ModuleControls, TakingTheProgressControlHandsItsReferenceOver) {
  Control progress;
  SetModuleProgressCtrl(&progress);
  EXPECT_EQ(TakeModuleProgressCtrl(), &progress);
  EXPECT_EQ(progress.references, 2u) << "the caller's now";
  EXPECT_EQ(ModuleProgressCtrl(), nullptr);
  EXPECT_EQ(TakeModuleProgressCtrl(), nullptr);
  SetModuleProgressCtrl(nullptr);
  EXPECT_EQ(progress.references, 2u);
  progress.Release();
}

}  // namespace
