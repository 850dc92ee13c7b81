// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's materialise step for the commands that hand files to other programs: archived
// items are first copied to disk (CKluBrowser::MaterializeView), and the command goes on with
// the folder then shown.
#pragma once

#include "klu/browser/plugins/item_paths.h"

class CKluBrowser;

// The materialise callback of the file commands for this browser: it materialises the view
// and hands back the folder shown afterwards; false when the command must stop.
MaterializeItems BrowserMaterializer(CKluBrowser& browser);
// The same step taken only when the items concerned (the selection, else all) hold archived
// items; otherwise the command goes on in the folder it was given.
MaterializeItems ArchivedItemsMaterializer(CKluBrowser& browser);
