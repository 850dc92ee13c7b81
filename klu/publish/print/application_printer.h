// SPDX-License-Identifier: GPL-3.0-or-later
// The application's printer: the printer and its settings chosen in the print set-up, kept for
// the rest of the run. A print dialog run through it starts on that printer with those
// settings, and what it is confirmed with becomes the application's printer in turn.
#pragma once

#include "platform/win/types.h"

class CPrintDialog;
class CWnd;

// The print set-up dialog (paper, its turn and the printer) over owner, started from the
// application's printer; OK keeps the choice. IDOK or IDCANCEL.
INT_PTR RunPrintSetup(CWnd* owner);
// The print dialog started from the application's printer; on IDOK the dialog's printer and
// settings become the application's. The dialog keeps its own blocks either way.
INT_PTR RunApplicationPrintDialog(CPrintDialog& dialog);
