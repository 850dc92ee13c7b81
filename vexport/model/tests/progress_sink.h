// SPDX-License-Identifier: GPL-3.0-or-later
// A progress sink for tests, which keeps the captions and percentages it is given and answers
// each percentage with `answer`, and a status sink, which keeps the texts of its panes; each is
// installed process-wide for the time it lives.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vexport/model/progress.h"
#include "vexport/plugins/module_controls.h"

namespace vexport::test {

class RecordingProgressSink final : public IOrvaneProgressCtrl {
 public:
  RecordingProgressSink() { SetModuleProgressCtrl(this); }
  ~RecordingProgressSink() { SetModuleProgressCtrl(nullptr); }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = iid == IID_IOrvaneProgressCtrl || iid == IID_IUnknown ? this : nullptr;
    return *object != nullptr ? S_OK : E_NOINTERFACE;
  }
  // Lives on the test's stack: its references are not counted.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT Show(int32_t on) override {
    shown.push_back(on);
    return S_OK;
  }
  HRESULT SetText(const char* caption) override {
    captions.emplace_back(caption);
    return S_OK;
  }
  HRESULT SetPercent(int32_t percent, int32_t) override {
    percents.push_back(percent);
    return answer;
  }

  HRESULT answer = S_OK;
  std::vector<int32_t> shown;
  std::vector<std::string> captions;
  std::vector<int32_t> percents;
};

class RecordingStatusSink final : public IOrvaneStatusCtrl {
 public:
  RecordingStatusSink() { SetModuleStatusCtrl(this); }
  ~RecordingStatusSink() { SetModuleStatusCtrl(nullptr); }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = iid == IID_IOrvaneStatusCtrl || iid == IID_IUnknown ? this : nullptr;
    return *object != nullptr ? S_OK : E_NOINTERFACE;
  }
  // Lives on the test's stack: its references are not counted.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT Reserved(intptr_t) override { return reserved; }
  HRESULT SetPaneText(int32_t pane, const char* text) override {
    texts.emplace_back(pane, text);
    return S_OK;
  }
  // The texts given to one pane, in order.
  std::vector<std::string> Pane(int32_t pane) const {
    std::vector<std::string> given;
    for (const auto& [at, text] : texts) {
      if (at == pane) given.push_back(text);
    }
    return given;
  }

  HRESULT reserved = S_OK;
  std::vector<std::pair<int32_t, std::string>> texts;
};

}  // namespace vexport::test
