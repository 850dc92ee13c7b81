// SPDX-License-Identifier: GPL-3.0-or-later
// Held keys repeat as presses alone, as the Windows messages the windows get expect.
#pragma once

namespace kp::ui::qt_host {

// Asks the X server, through the keyboard extension, to repeat a held key on the
// application's connection as further presses without releases between them. Without it
// the server sends release and press pairs, and Qt tells such a release from a real one
// only when the press is already in its queue: on a busy machine the press arrives later,
// and the window hears the key let go while it is still held. Nothing happens without an
// X display or the extension.
void RequestPressOnlyKeyRepeat();

}  // namespace kp::ui::qt_host
