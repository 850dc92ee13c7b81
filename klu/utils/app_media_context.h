// SPDX-License-Identifier: GPL-3.0-or-later
// The media context of the application that places the controls. The application shell
// registers it at start-up and clears it at exit; controls that show media items ask for it
// here, below both, so that they need nothing of the shell and every program that places them
// can register a context of its own or none.
#pragma once

struct tagKdaContext;

// Null clears the registration. Any thread may ask.
void SetAppMediaContext(tagKdaContext* context);
// Null until a context is registered.
tagKdaContext* GetAppMediaContext();
