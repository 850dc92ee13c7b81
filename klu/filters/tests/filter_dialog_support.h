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

#include "klu/dialogs/file_operations/file_exist_dialog.h"
#include "klu/dialogs/file_operations/save_original_dialog.h"
#include "klu/filters/driver/filter_chain_run.h"
#include "klu/filters/tests/element_test_support.h"
#include "klu/filters/tests/filter_test_support.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/combobox.h"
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

// Answers each question that comes up while the object lives (a dialog known by its marker
// control) through `answer`, which sets its controls and presses a button; counts them and
// keeps the text of the message control of the last one.
class QuestionAnswers {
 public:
  QuestionAnswers(int marker, int message, std::function<void(HWND)> answer) : state_(std::make_shared<State>()) {
    state_->marker = marker;
    state_->messageId = message;
    state_->answer = std::move(answer);
    Arm(state_);
  }
  ~QuestionAnswers() { state_->done = true; }
  QuestionAnswers(const QuestionAnswers&) = delete;
  QuestionAnswers& operator=(const QuestionAnswers&) = delete;

  int Asked() const { return state_->asked; }
  const std::wstring& Message() const { return state_->message; }

 private:
  struct State {
    int marker = 0, messageId = 0, asked = 0;
    bool done = false;
    std::function<void(HWND)> answer;
    std::wstring message;
  };
  static HWND Question(const State& state) {
    const HWND active = ::GetActiveWindow();
    return ::GetDlgItem(active, state.marker) != nullptr ? active : nullptr;
  }
  static void Arm(const std::shared_ptr<State>& state) {
    WhenReady([state] { return state->done || Question(*state) != nullptr; },
              [state] {
                const HWND question = Question(*state);
                if (state->done || question == nullptr) return;
                ++state->asked;
                state->message = ItemText(question, state->messageId);
                state->answer(question);
                // The dialog ends once this returns: the next question is a new window.
                null_host::WhenIdle([state] { Arm(state); });
              });
  }

  std::shared_ptr<State> state_;
};

// The user's answers to the questions how to save an image that its format cannot hold: the
// choice (0 convert, 1 another format) and the remember box set, then OK; Cancel for -1.
inline QuestionAnswers HowToSaveAnswers(int choice, bool remember) {
  return QuestionAnswers(CDlgSaveOriginal::kRememberId, CDlgSaveOriginal::kMessageId, [choice, remember](HWND question) {
    if (choice < 0) return Press(question, IDCANCEL);
    const int button = choice == 0 ? CDlgSaveOriginal::kChoiceGroup : CDlgSaveOriginal::kOptionsId;
    ::CheckRadioButton(question, CDlgSaveOriginal::kChoiceGroup, CDlgSaveOriginal::kOptionsId, button);
    ::CheckDlgButton(question, CDlgSaveOriginal::kRememberId, remember ? BST_CHECKED : BST_UNCHECKED);
    Press(question, IDOK);
  });
}

// The user's answers to the questions on an existing output file: overwrite it or (rename)
// save under the free name, the default action for the next files, then OK; Cancel for an
// action of -1. `shown`, when given, takes what each question showed: its action and default
// action as they opened, and the free name.
struct FileExistShown {
  int action = -1, defaultAction = -1;
  std::wstring newName;
};
inline QuestionAnswers FileExistAnswers(int action, int defaultAction, FileExistShown* shown = nullptr) {
  return QuestionAnswers(CDlgFileExist::kDefaultActionId, CDlgFileExist::kMessageId, [=](HWND question) {
    if (shown != nullptr) {
      shown->action = ::IsDlgButtonChecked(question, CDlgFileExist::kRenameId) == BST_CHECKED ? 1 : 0;
      shown->defaultAction = static_cast<int>(
          ::SendDlgItemMessageW(question, CDlgFileExist::kDefaultActionId, CB_GETCURSEL, 0, 0));
      shown->newName = ItemText(question, CDlgFileExist::kNewNameId);
    }
    if (action < 0) return Press(question, IDCANCEL);
    const int button = action == 0 ? CDlgFileExist::kActionGroup : CDlgFileExist::kRenameId;
    ::CheckRadioButton(question, CDlgFileExist::kRenameId, CDlgFileExist::kActionGroup, button);  // lowest id first
    ::SendDlgItemMessageW(question, CDlgFileExist::kDefaultActionId, CB_SETCURSEL, defaultAction, 0);
    Press(question, IDOK);
  });
}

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
