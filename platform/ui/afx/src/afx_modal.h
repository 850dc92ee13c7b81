// SPDX-License-Identifier: GPL-3.0-or-later
// The modal windows of the class library (dialogs, property sheets): while one runs, every
// message of the dialog manager's modal loop goes through PreTranslateMessage from its window
// up to the innermost modal window.
#pragma once

#include <memory>

class CWnd;

namespace kp::afx {

// Registers a running modal window for the length of its loop; the outermost one installs
// the message filter hook.
class ModalScope {
 public:
  explicit ModalScope(CWnd* window);
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  struct Link;
  std::unique_ptr<Link> link_;
};

}  // namespace kp::afx
