// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's selection on the clipboard and the clipboard's contents pasted into its open
// folder. The files travel as a file drop list with the preferred drop effect (copy, or move
// for a cut), which the desktop's clipboard carries as a URI list and a copied-files list.
#pragma once

#include "klu/browser/frame/browser_folder.h"
#include "platform/win/types.h"

// The command that opens the clipboard's picture as the image of a new editor tab.
constexpr UINT kNewImageFromClipboardCommand = 10007;

// The clipboard offers a picture an editor takes: the editor's own image, a device-independent
// bitmap or a bitmap.
bool ClipboardOffersPicture();

// Puts the selected files on the OLE clipboard to be copied, or moved by the paste (cut). A cut
// that another program's paste reports as moved has its files put in the trash. In test mode 1
// when something is selected.
BOOL CopySelection(HWND owner, const CBrowserFolder& folder, BOOL test);
BOOL CutSelection(HWND owner, const CBrowserFolder& folder, BOOL test);

// Pastes into the open folder. A bitmap on the clipboard (also beside files) goes to a new editor
// tab by the owner's command (posted; in test mode nothing runs). Otherwise the clipboard's
// files are copied (into an album as its links), or moved after a cut, in the background; with
// asLinks links to them are made. At the end the clipboard's data object hears what was done, and
// after a move the clipboard is emptied. A taken name is never replaced. In test mode 1
// when the clipboard holds a picture or files and a folder is open.
BOOL PasteIntoFolder(HWND owner, const CBrowserFolder& folder, BOOL asLinks, BOOL test);
// The clipboard's files copied, or moved after a cut, into the folder as PasteIntoFolder does
// (a picture alone is not pasted here). In test mode 1 when the clipboard holds files.
BOOL PasteFilesFromClipboard(HWND owner, const wchar_t* target, BOOL asLinks, BOOL test);
// A cut pasted by another program that reports it moved the files: the originals go to the
// trash, silently.
void DeleteCutFiles(const wchar_t* files);
