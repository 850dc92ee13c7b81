// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's own command provider. Its one command, "CallProc", calls an exported function of
// a library. Command strings come from files, so a call is made only when the library lies in
// the trusted folder (after resolving links) and the (library, function) pair is listed with
// the kinds of its arguments; the pattern of the command must give exactly those kinds.
#pragma once

#include <string>
#include <vector>

#include "kba/tools_menu.h"
#include "platform/com/object.h"

// A function "CallProc" may call. Its kinds, one letter per argument in order: 'd' the first
// caller value, 'v' the second, 'i' a number, 's' a text; each travels as a pointer-sized
// integer, and the function answers an HRESULT.
struct KvdCallProcFunction {
  std::string library;  // the file name inside the trusted folder
  std::string function;
  std::string kinds;
};

struct KvdCallProcPolicy {
  std::string folder;  // absolute, links resolved, ending in '/'
  std::vector<KvdCallProcFunction> functions;
};

// The policy of the shipped engine: the folder of the support library, and no listed function
// until a command of the suite needs one.
KvdCallProcPolicy KvdSuiteCallProcPolicy();

class CKvdCommandProvider final : public kp::ComObject<IKvdCommandProvider, IID_IKvdCommandProvider> {
 public:
  explicit CKvdCommandProvider(KvdCallProcPolicy policy) : policy_(std::move(policy)) {}

  HRESULT Execute(const char* name, const char* const* arguments, uint32_t count, void* a, void* b) override;

 private:
  HRESULT CallProc(const char* const* arguments, uint32_t count, void* a, void* b);

  KvdCallProcPolicy policy_;
};

// Registers (or withdraws) the provider's class with the component engine.
void KvdRegisterCommandProviderClass(bool registered);
