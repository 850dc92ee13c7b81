// SPDX-License-Identifier: GPL-3.0-or-later
// Start of the message callback (the callback itself is in kba/kim_settings.h).
#pragma once

// Forgets the callback without telling the dialogs library; run by the bitmap core's start.
void KimClearMessageCallback();
