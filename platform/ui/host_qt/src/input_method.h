// SPDX-License-Identifier: GPL-3.0-or-later
// Input methods of the desktop for the focus window: their preedit and committed text go to
// the core's composition messages, and their questions are answered from the focus window
// (an edit control: its caret, text and selection). The focus window is the one of Qt's
// thread, where the host runs.
#pragma once

#include <QInputMethodEvent>
#include <QVariant>

namespace kp::ui::qt_host {

// The preedit text with its cursor becomes the focus window's composition; committed text
// ends the composition as typed characters. Replacements of surrounding text are not made.
void HandleInputMethodEvent(QInputMethodEvent* event);
// ImEnabled: whether the focus window is an edit control; ImCursorRectangle: the caret in
// the coordinates of the focus window's top-level window; ImSurroundingText and
// ImCursorPosition from the edit's text and caret; ImHints: none. Other queries: no answer.
// The first call also starts telling Qt's input method when the caret moves.
QVariant AnswerInputMethodQuery(Qt::InputMethodQuery query);
// The keyboard's language follows the input method's locale from now on; Forget stops that.
void FollowKeyboardLanguage();
void ForgetKeyboardLanguage();

}  // namespace kp::ui::qt_host
