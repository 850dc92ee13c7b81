// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/progress/browse_progress.h"

#include <algorithm>

#include "klu/dialogs/progress/window_placement.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// The template with its "%s" places filled in order; the places left stay empty.
std::wstring Fill(const std::wstring& text, std::initializer_list<std::wstring> values) {
  // With the one value "3/10", the text "Copy %s: %s" becomes "Copy 3/10: ". Inserted values are
  // not searched again, so a "%s" inside a file name stays as it is.
  std::wstring filled;
  auto value = values.begin();
  for (size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 2, L"%s") == 0) {
      if (value != values.end()) filled += *value++;
      ++at;
    } else {
      filled += text[at];
    }
  }
  return filled;
}

}  // namespace

CBrowseProgress::CBrowseProgress() : CDialog(kTemplate) {}

BOOL CBrowseProgress::Create(CWnd* parent, const wchar_t* statusTemplate) {
  template_ = statusTemplate ? statusTemplate : L"";
  if (!CDialog::Create(kTemplate, parent)) return FALSE;
  CentreOverClientArea(m_hWnd, parent ? parent->m_hWnd : nullptr);
  return TRUE;
}

BOOL CBrowseProgress::CreateWithTitle(CWnd* parent, UINT templateId) {
  // The loaded text is a temporary that lives until the call returns; Create copies it into
  // template_.
  return Create(parent, LoadText(templateId).c_str());
}

void CBrowseProgress::SetText(const wchar_t* caption) {
  // Null keeps the stored caption and only shows it again, which SetTextId relies on. Without a
  // window the caption waits for OnInitDialog.
  if (caption) caption_ = caption;
  if (m_hWnd) ::SetWindowTextW(m_hWnd, caption_.c_str());
}

void CBrowseProgress::SetTextId(UINT id) {
  caption_ = LoadText(id);
  SetText(nullptr);
}

void CBrowseProgress::SetRange(int count) {
  range_ = count;
  position_ = 0;
  if (bar_.m_hWnd) bar_.SetRange32(0, count);
}

BOOL CBrowseProgress::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!caption_.empty()) ::SetWindowTextW(m_hWnd, caption_.c_str());
  // Until these two are attached, the range is only remembered and changes to the bar or the
  // status are skipped.
  bar_.Attach(::GetDlgItem(m_hWnd, kBarId));
  status_.Attach(::GetDlgItem(m_hWnd, kStatusId));
  bar_.SetRange32(0, range_);
  status_.SetWindowText(L"");
  return FALSE;  // no control takes the focus
}

void CBrowseProgress::SetStatusTemplate(const wchar_t* statusTemplate) {
  template_ = statusTemplate ? statusTemplate : L"";
  if (status_.m_hWnd) SetStatus(FilledStatus({}));
}

// The base class is not called, since its EndDialog would hide the window while the caller's loop
// still runs.
void CBrowseProgress::OnCancel() { cancelled_ = true; }

void CBrowseProgress::Advance() {
  ++position_;
  SetBarPosition(position_);
}

void CBrowseProgress::SetBarPosition(int position) {
  if (bar_.m_hWnd) bar_.SetPos(position);
}

std::wstring CBrowseProgress::FilledStatus(std::initializer_list<std::wstring> values) const {
  return Fill(template_, values);
}

void CBrowseProgress::SetStatus(const std::wstring& status) {
  if (status_.m_hWnd) status_.SetWindowText(status.c_str());
}

void CBrowseProgress::DispatchMessages() {
  if (!m_hWnd) return;
  // The window's own messages are handled without a filter, so Cancel works. For the rest of the
  // thread only painting is let through, and input to other windows waits in the queue.
  PumpMessages(m_hWnd, 0, 0);
  PumpMessages(nullptr, WM_PAINT, WM_PAINT);
}

void CBrowseProgress::Step() {
  // With a range of 0 the status reads "1", "2" and so on; with a range of 10 the third step reads
  // "3/10".
  if (range_ == 0) {
    ++position_;  // counting on, the bar stays
    SetStatus(Fill(template_, {std::to_wstring(position_)}));
  } else {
    if (position_ == range_) return;
    Advance();
    SetStatus(Fill(template_, {std::to_wstring(position_) + L"/" + std::to_wstring(range_)}));
  }
  DispatchMessages();
}

void CBrowseProgress::StepWithTextW(const wchar_t* text) {
  if (range_ == 0 || position_ == range_) return;  // without a range these steps do nothing
  Advance();
  SetStatus(Fill(template_, {std::to_wstring(position_) + L"/" + std::to_wstring(range_), text ? text : L""}));
  DispatchMessages();
}

void CBrowseProgress::StepWithTextA(const char* text) {
  StepWithTextW(kp::Utf8ToWide(text != nullptr ? text : "").c_str());
}

void CBrowseProgress::StepWithStatus(const wchar_t* text) {
  SetStatus(text ? text : L"");
  // The text is replaced even when no steps are left; only the bar stays.
  if (position_ == range_) return;
  Advance();
  DispatchMessages();
}

void CMultiProgress::SetItemCount(int count) {
  // At least one phase is kept, as BarPosition divides by this count.
  itemCount_ = std::clamp(count, 1, kMaxItems);
  SetRange(kBarUnits);
}

void CMultiProgress::SetItemSteps(int index, int steps) {
  if (index >= 0 && index < kMaxItems) steps_[index] = steps;
}

void CMultiProgress::SetCurrentItem(int index) {
  if (index >= 0 && index < kMaxItems) current_ = index;
}

double CMultiProgress::BarPosition() const {
  double done = 0;
  for (int i = 0; i < itemCount_; ++i) {
    // With four phases, the first done and the second at 25 of 50 steps, the sum is 1.5 and the
    // bar stands at 375. A phase without steps adds nothing, which also avoids a division by zero.
    if (steps_[i] > 0) done += static_cast<double>(done_[i]) / steps_[i];
  }
  return kBarUnits * done / itemCount_;
}

void CMultiProgress::Step() {
  if (done_[current_] >= steps_[current_]) return;
  const int before = static_cast<int>(BarPosition() + 0.5);
  ++done_[current_];
  const double position = BarPosition();
  const int shown = static_cast<int>(position + 0.5);
  // With 10000 steps in one phase, only about every tenth step gets past this line. The others do
  // not dispatch messages either, so Cancel is noticed at the next visible move.
  if (shown == before) return;
  SetBarPosition(shown);
  // Taken from the unrounded position: 375 units are 37.5 percent and show as "38%".
  const int percent = static_cast<int>(position * 100 / kBarUnits + 0.5);
  SetStatus(FilledStatus({std::to_wstring(percent) + L"%"}));
  DispatchMessages();
}

void ShowWindowNormal(CWnd* window) {
  if (window && window->m_hWnd) ::ShowWindow(window->m_hWnd, SW_SHOW);
}

int OnCopyProgress(int, int, void* progressWindow) {
  // The pointer must have been passed as a CBrowseProgress*, as a cast from void* cannot adjust
  // it. The callback's own counts are ignored; the window counts by itself, so its range has to be
  // set beforehand.
  auto* const progress = static_cast<CBrowseProgress*>(progressWindow);
  if (progress == nullptr) return 0;
  progress->Step();
  // Asked after the step, whose message dispatch may just have handled the click on Cancel.
  return progress->IsCancelled() ? -1 : 0;
}
