// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/notify.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct Call {
  void* user_data = nullptr;
  int32_t code = 0;
  KdaOperation* operation = nullptr;
  void* data = nullptr;
  int count = 0;
};

HRESULT Record(void* user_data, tagKdaContext*, int32_t code, KdaOperation* operation, void* data) {
  Call* call = static_cast<Call*>(user_data);
  *call = Call{user_data, code, operation, data, call->count + 1};
  return S_FALSE;
}

// Drops the reference that the test handed over: the firing's own keeps the object alive.
HRESULT ReleaseSelf(void* user_data, tagKdaContext*, int32_t, KdaOperation*, void*) {
  KdaNotifyRelease(static_cast<KdaNotify*>(user_data));
  return S_OK;
}

TEST(Notify, FiresTheCallbackWithItsArguments) {
  Call call;
  KdaNotify* notify = KdaNotifyNew(nullptr, Record, &call);
  ASSERT_NE(notify, nullptr);
  int data = 0;
  auto* operation = reinterpret_cast<KdaOperation*>(&data);
  EXPECT_EQ(KdaNotifyFire(notify, 401, operation, &data), S_FALSE);
  EXPECT_EQ(call.count, 1);
  EXPECT_EQ(call.user_data, &call);
  EXPECT_EQ(call.code, 401);
  EXPECT_EQ(call.operation, operation);
  EXPECT_EQ(call.data, &data);
  EXPECT_EQ(notify->references, 1u);
  KdaNotifyRelease(notify);
}

TEST(Notify, RefusesNullAndOtherThreads) {
  Call call;
  KdaNotify* notify = KdaNotifyNew(nullptr, Record, &call);
  ASSERT_NE(notify, nullptr);
  HRESULT off_thread = S_OK;
  std::thread([&] {
    off_thread = KdaNotifyFire(notify, 400, nullptr, nullptr);
    KdaNotifyRelease(notify);
  }).join();
  EXPECT_EQ(off_thread, KDA_E_WRONG_THREAD);
  EXPECT_EQ(call.count, 0);
  EXPECT_EQ(notify->references, 1u);
  EXPECT_EQ(KdaNotifyFire(nullptr, 400, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(KdaNotifyNew(nullptr, nullptr, nullptr), nullptr);
  KdaNotifyRelease(notify);
}

TEST(Notify, FiringHoldsTheObjectWhileTheCallbackDropsTheLastOtherReference) {
  KdaNotify* notify = KdaNotifyNew(nullptr, ReleaseSelf, nullptr);
  ASSERT_NE(notify, nullptr);
  notify->userData = notify;
  EXPECT_EQ(KdaNotifyFire(notify, 400, nullptr, nullptr), S_OK);
}

}  // namespace
