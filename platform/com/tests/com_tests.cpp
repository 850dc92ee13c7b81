// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/com/com.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace {

// Tests the COM entry points that set up a thread, create objects and register class objects.
// Initialization sequences are written as lists of calls and played on fresh threads, so that no
// test inherits a count or a threading model from another. The creation tests pass out pointers
// that are not null beforehand, which shows that a failing call clears them. A class factory that
// returns itself makes every reference taken by the registration table or by a caller visible in
// one counter.
enum class Call { CoInit, CoInitApartment, CoInitFree, CoUninit, OleInit, OleUninit };

// Each sequence runs on a thread of its own, as initialisation is per thread.
std::vector<HRESULT> RunOnNewThread(const std::vector<Call>& calls) {
  std::vector<HRESULT> results;
  std::thread thread([&] {
    for (Call call : calls) {
      switch (call) {
        case Call::CoInit: results.push_back(CoInitialize(nullptr)); break;
        case Call::CoInitApartment: results.push_back(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); break;
        case Call::CoInitFree: results.push_back(CoInitializeEx(nullptr, COINIT_MULTITHREADED)); break;
        case Call::OleInit: results.push_back(OleInitialize(nullptr)); break;
        // The uninitialize calls return nothing and add no result, so an expected list is shorter
        // than its call list by their number.
        case Call::CoUninit: CoUninitialize(); break;
        case Call::OleUninit: OleUninitialize(); break;
      }
    }
  });
  // Joining before the return is required, as the thread writes to the local results by reference.
  thread.join();
  return results;
}

TEST(ComInitialize, AnswersOkFirstAndFalseWhileInitialized) {
  struct Case {
    const char* name;
    std::vector<Call> calls;
    std::vector<HRESULT> expected;
  };
  // In the row that needs every uninitialize the count goes 1, 2, 1, 2, 1, 0, so only the last
  // CoInit finds the thread fresh and gets S_OK. In the last row the refused apartment call adds
  // nothing: one CoUninitialize brings the count to 0, and the other model is then accepted.
  const Case kCases[] = {
      {"first then nested", {Call::CoInit, Call::CoInit, Call::CoInit}, {S_OK, S_FALSE, S_FALSE}},
      {"balanced calls start over", {Call::CoInit, Call::CoUninit, Call::CoInit}, {S_OK, S_OK}},
      {"nested needs every uninitialize",
       {Call::CoInit, Call::CoInit, Call::CoUninit, Call::CoInit, Call::CoUninit, Call::CoUninit, Call::CoInit},
       {S_OK, S_FALSE, S_FALSE, S_OK}},
      {"extra uninitialize is harmless", {Call::CoUninit, Call::CoInit}, {S_OK}},
      {"ole shares the count", {Call::OleInit, Call::CoInit, Call::OleUninit, Call::CoUninit, Call::OleInit},
       {S_OK, S_FALSE, S_OK}},
      {"ole after com", {Call::CoInit, Call::OleInit}, {S_OK, S_FALSE}},
      {"ole on a multithreaded thread", {Call::CoInitFree, Call::OleInit}, {S_OK, RPC_E_CHANGED_MODE}},
      {"other model", {Call::CoInitApartment, Call::CoInitFree, Call::CoInitApartment},
       {S_OK, RPC_E_CHANGED_MODE, S_FALSE}},
      {"changed mode is not counted",
       {Call::CoInitFree, Call::CoInitApartment, Call::CoUninit, Call::CoInitApartment},
       {S_OK, RPC_E_CHANGED_MODE, S_OK}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(RunOnNewThread(c.calls), c.expected) << c.name;
  }
}

TEST(ComInitialize, KeepsSeparateStatePerThread) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  // This thread is already initialized through CoInitialize, yet the new one may choose the
  // multithreaded model and gets S_OK, neither S_FALSE nor RPC_E_CHANGED_MODE.
  EXPECT_EQ(RunOnNewThread({Call::CoInitFree}), std::vector<HRESULT>{S_OK});
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  // Two calls, because the S_FALSE answer above counted as well and must be balanced.
  CoUninitialize();
  CoUninitialize();
}

TEST(ComCreate, AnswersClassNotRegistered) {
  const CLSID clsid = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  // Points at itself merely to be non-null, so that the null check afterwards proves the call
  // wrote to it.
  void* object = &object;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  object = &object;
  EXPECT_EQ(CoGetClassObject(clsid, CLSCTX_ALL, nullptr, IID_IClassFactory, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
}

// Embedded objects need other programs' object servers: every way to make or load one answers
// class not registered with a null object, and no data can make one.
TEST(ComCreate, EmbeddedObjectsAnswerClassNotRegistered) {
  const CLSID clsid = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  // Wrapping each function so that just the out pointer varies lets one loop check the result, the
  // cleared object and the null argument.
  const std::vector<std::function<HRESULT(void**)>> calls = {
      [&](void** out) { return OleCreate(clsid, IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr, nullptr, out); },
      [&](void** out) {
        return OleCreateFromFile(CLSID{}, L"/tmp/drawing.odg", IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr,
                                 nullptr, out);
      },
      [&](void** out) { return OleCreateFromData(nullptr, IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr, nullptr, out); },
      [&](void** out) { return OleLoad(nullptr, IID_IUnknown, nullptr, out); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    void* object = &object;
    EXPECT_EQ(calls[i](&object), REGDB_E_CLASSNOTREG) << i;
    EXPECT_EQ(object, nullptr) << i;
    EXPECT_EQ(calls[i](nullptr), E_POINTER) << i;
  }
  // S_FALSE is the plain "no" of this query, not an error.
  EXPECT_EQ(OleQueryCreateFromData(nullptr), S_FALSE);
}

// A class factory that makes itself, counting its references.
struct SelfMakingClass : IClassFactory {
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid != IID_IUnknown && iid != IID_IClassFactory) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references; }
  // Does not delete at zero, because the test keeps the object on the stack and reads the counter
  // after the last release.
  ULONG Release() override { return --references; }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    // Going through QueryInterface adds the caller's reference and refuses unknown interfaces with
    // a null object.
    return outer ? CLASS_E_NOAGGREGATION : QueryInterface(iid, object);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
  // Starts at 0, not 1, so the counter shows just the references that others hold.
  ULONG references = 0;
};

TEST(ComCreate, MakesARegisteredClassUntilItIsRevoked) {
  const CLSID clsid = {0x5a1c0de1, 0x2b3c, 0x4d5e, {0x8f, 0x01, 0x12, 0x23, 0x34, 0x45, 0x56, 0x67}};
  SelfMakingClass made;
  DWORD cookie = 0;
  // A null class object is refused; the cookie is used only after the successful registration
  // below.
  EXPECT_EQ(CoRegisterClassObject(clsid, nullptr, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), E_INVALIDARG);
  ASSERT_EQ(CoRegisterClassObject(clsid, &made, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  EXPECT_EQ(made.references, 1u) << "the table holds the class object";
  void* object = nullptr;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), S_OK);
  EXPECT_EQ(object, static_cast<IUnknown*>(&made));
  // Gives back the reference CoCreateInstance returned, leaving the table's own.
  static_cast<IUnknown*>(object)->Release();
  // The outer object reaches CreateInstance, which refuses it; object still held the earlier
  // address, so the null below shows it was cleared.
  EXPECT_EQ(CoCreateInstance(clsid, &made, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IMalloc, &object), E_NOINTERFACE);
  // Neither failed creation may leak a reference to the factory: the table's single one remains.
  EXPECT_EQ(made.references, 1u);
  ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(made.references, 0u);
  // A cookie works once; revoking it again finds no entry.
  EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
}

TEST(ComCreate, RejectsNullOutParameter) {
  EXPECT_EQ(CoCreateInstance(CLSID_NULL, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(CoGetClassObject(CLSID_NULL, CLSCTX_ALL, nullptr, IID_IClassFactory, nullptr), E_POINTER);
}

}  // namespace
