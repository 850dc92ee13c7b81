// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/input_method.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLocale>
#include <QRect>
#include <algorithm>
#include <atomic>
#include <string>

#include "platform/ui/caret.h"
#include "platform/ui/edit.h"
#include "platform/ui/ime.h"
#include "platform/ui/keyboard_layout.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/locale.h"
#include "platform/win/text.h"

namespace kp::ui::qt_host {
namespace {

// Qt counts text in UTF-16 units, the core in characters (code points).
int CharactersIn(const QString& text, qsizetype units) {
  return static_cast<int>(text.left(units).toStdWString().size());
}

qsizetype UnitsFor(const std::wstring& text, size_t characters) {
  return QString::fromStdWString(text.substr(0, characters)).size();
}

// Where the input method's cursor stands in the preedit: its Cursor attribute, else the end.
int PreeditCursor(const QInputMethodEvent& event) {
  const QString& preedit = event.preeditString();
  for (const QInputMethodEvent::Attribute& attribute : event.attributes()) {
    if (attribute.type == QInputMethodEvent::Cursor) return CharactersIn(preedit, attribute.start);
  }
  return CharactersIn(preedit, preedit.size());
}

HWND FocusEdit() {
  const HWND focus = GetFocus();
  if (!focus) return nullptr;
  wchar_t name[16] = {};
  GetClassNameW(focus, name, 16);
  return kp::ToUpperSimple(name) == L"EDIT" ? focus : nullptr;
}

// The caret's rectangle (the edit's line height) in the top-level window's coordinates.
QRect CaretRectangle(HWND edit) {
  POINT caret{};
  if (!GetCaretPos(&caret)) return {};
  RECT format{};
  SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  ClientToScreen(edit, &caret);
  RECT top_level{};
  GetWindowRect(GetAncestor(edit, GA_ROOT), &top_level);
  return QRect(caret.x - top_level.left, caret.y - top_level.top, 1, std::max<LONG>(1, format.bottom - format.top));
}

std::wstring EditText(HWND edit) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
  return text;
}

qsizetype CaretUnits(HWND edit, const std::wstring& text) {
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return UnitsFor(text, end);
}

// Set while an update of the input method is queued: caret moves until it runs share it.
std::atomic<bool> g_update_queued{false};

// Qt's input method asks again where the caret is. The caret moves inside a window procedure
// (on any thread); the update is queued to Qt's event processing even on Qt's thread, because
// Qt answers it by asking the focus window, whose answers send messages to the edit control,
// which must not run inside the procedure that is still moving its caret.
void CaretShown(HWND, POINT) {
  QCoreApplication* const application = QCoreApplication::instance();
  if (!application || g_update_queued.exchange(true)) return;
  QMetaObject::invokeMethod(
      application,
      [] {
        g_update_queued = false;
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput | Qt::ImEnabled);
      },
      Qt::QueuedConnection);
}

void FollowCaret() {
  static const bool following = [] {
    SetCaretObserver(&CaretShown);
    return true;
  }();
  static_cast<void>(following);
}

void TakeKeyboardLanguage() {
  const std::wstring name = QGuiApplication::inputMethod()->locale().name().toStdWString();
  SetKeyboardLanguage(static_cast<LANGID>(LocaleNameToLCID(name.c_str(), 0) & 0xFFFF));
}

QMetaObject::Connection g_locale_follower;

}  // namespace

void FollowKeyboardLanguage() {
  TakeKeyboardLanguage();
  g_locale_follower =
      QObject::connect(QGuiApplication::inputMethod(), &QInputMethod::localeChanged, &TakeKeyboardLanguage);
}

void ForgetKeyboardLanguage() {
  QObject::disconnect(g_locale_follower);
  SetKeyboardLanguage(0);
}

void HandleInputMethodEvent(QInputMethodEvent* event) {
  FollowCaret();
  const QString& commit = event->commitString();
  const QString& preedit = event->preeditString();
  if (!commit.isEmpty() || preedit.isEmpty()) InjectCompositionEnd(commit.toStdWString());
  if (!preedit.isEmpty()) InjectComposition(preedit.toStdWString(), PreeditCursor(*event));
  event->accept();
}

QVariant AnswerInputMethodQuery(Qt::InputMethodQuery query) {
  FollowCaret();
  const HWND edit = FocusEdit();
  switch (query) {
    case Qt::ImEnabled:
      return edit != nullptr;
    case Qt::ImHints:
      return static_cast<int>(Qt::ImhNone);
    case Qt::ImCursorRectangle:
      return edit ? QVariant(CaretRectangle(edit)) : QVariant();
    case Qt::ImSurroundingText:
      return edit ? QVariant(QString::fromStdWString(EditText(edit))) : QVariant();
    case Qt::ImCursorPosition: {
      if (!edit) return {};
      const std::wstring text = EditText(edit);
      return static_cast<int>(CaretUnits(edit, text));
    }
    default:
      return {};
  }
}

}  // namespace kp::ui::qt_host
