// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the filter dialogs share: the filter engine's fixture with the
// application's texts, the standard controls and an owner window; photos read back, chains
// stored where the dialogs look for them, and pictures compared sample by sample.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "klu/dialogs/file_operations/save_original_dialog.h"
#include "klu/filters/driver/filter_chain_run.h"
#include "klu/filters/tests/element_test_support.h"
#include "klu/filters/tests/filter_test_support.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/dialog.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"

namespace filters_test {

// Runs `act` on the dialog's thread once `ready` holds, checking while the loop is idle; a
// minute at most, then it acts anyway so that the test ends.
inline void WhenReady(std::function<bool()> ready, std::function<void()> act, int tries = 6000) {
  null_host::WhenIdle([ready, act, tries] {
    if (ready() || tries <= 0) {
      act();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    WhenReady(ready, act, tries - 1);
  });
}

// The user's answers to the questions how to save an image that its format cannot hold, given
// to each as it comes up while the object lives: the choice (0 convert, 1 another format) and
// the box set, then OK; Cancel for a choice of -1. The last message is kept.
class HowToSaveAnswers {
 public:
  HowToSaveAnswers(int choice, bool remember) : state_(std::make_shared<State>()) {
    state_->choice = choice;
    state_->remember = remember;
    Arm(state_);
  }
  ~HowToSaveAnswers() { state_->done = true; }
  HowToSaveAnswers(const HowToSaveAnswers&) = delete;
  HowToSaveAnswers& operator=(const HowToSaveAnswers&) = delete;

  int Asked() const { return state_->asked; }
  const std::wstring& Message() const { return state_->message; }

 private:
  struct State {
    int choice = 0, asked = 0;
    bool remember = false, done = false;
    std::wstring message;
  };
  static HWND Question() {
    const HWND active = ::GetActiveWindow();
    return ::GetDlgItem(active, CDlgSaveOriginal::kRememberId) != nullptr ? active : nullptr;
  }
  static void Arm(const std::shared_ptr<State>& state) {
    WhenReady([state] { return state->done || Question() != nullptr; },
              [state] {
                const HWND question = Question();
                if (state->done || question == nullptr) return;
                ++state->asked;
                state->message = ItemText(question, CDlgSaveOriginal::kMessageId);
                if (state->choice < 0) {
                  Press(question, IDCANCEL);
                } else {
                  const int button = state->choice == 0 ? CDlgSaveOriginal::kChoiceGroup : CDlgSaveOriginal::kOptionsId;
                  ::CheckRadioButton(question, CDlgSaveOriginal::kChoiceGroup, CDlgSaveOriginal::kOptionsId, button);
                  ::CheckDlgButton(question, CDlgSaveOriginal::kRememberId, state->remember ? BST_CHECKED : BST_UNCHECKED);
                  Press(question, IDOK);
                }
                // The dialog ends once this returns: the next question is a new window.
                null_host::WhenIdle([state] { Arm(state); });
              });
  }

  std::shared_ptr<State> state_;
};

// Both pictures exist and agree in size and in every red, green and blue sample.
inline bool SamePixels(HIMAGE a, HIMAGE b) {
  if (a == 0 || b == 0 || KIMWidth(a) != KIMWidth(b) || KIMHeight(a) != KIMHeight(b)) return false;
  for (int y = 0; y < KIMHeight(a); ++y)
    for (int x = 0; x < KIMWidth(a); ++x)
      for (int c = 0; c < 3; ++c)
        if (element_test::At(a, x, y, c) != element_test::At(b, x, y, c)) return false;
  return true;
}

class FilterDialogFixture : public FilterTest {
 protected:
  void SetUp() override {
    FilterTest::SetUp();
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    owner_ = CreateWindowExW(0, L"Static", nullptr, WS_POPUP | WS_VISIBLE, 100, 80, 600, 400, nullptr, nullptr,
                             nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(owner_);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    FilterTest::TearDown();
  }
  CWnd* Owner() const { return CWnd::FromHandle(owner_); }
  std::wstring Text(UINT id) const {
    wchar_t text[256] = {};
    LoadStringW(module_, id, text, 256);
    return text;
  }
  HIMAGE Load(const fs::path& path) const { return KIMLoadImageW(nullptr, Wide(path).c_str(), nullptr, 0, 0); }
  // The chain of the text, stored under the key as the filter dialog stores chains.
  void StoreChain(const wchar_t* key, const std::wstring& text) {
    CFilterQueue queue;
    ASSERT_TRUE(LoadChainText(queue, text));
    queue.SaveChain(key);
  }

  HMODULE module_ = nullptr;
  HWND owner_ = nullptr;
};

}  // namespace filters_test
