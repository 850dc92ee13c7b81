// SPDX-License-Identifier: GPL-3.0-or-later
// A GPS dialog's position on the clipboard: copied as the text the information fields give
// for a latitude and a longitude, pasted back through the position text reader.
#pragma once

#include <string>

#include "klu/gps/globe_position.h"
#include "klu/gps/gps_track_match.h"
#include "platform/win/types.h"

// The text template (at most 1023 characters of result) expanded for a photo that holds the
// position's latitude and longitude.
std::wstring ExpandPositionTemplate(const TrackPosition& position, const wchar_t* source);
// The position as "{CAM_LATITUDE#F:C}, {CAM_LONGITUDE#F:C}" expands for a photo that holds it.
std::wstring PositionClipboardText(const TrackPosition& position);
// Puts that text on the clipboard for the window; false when the clipboard cannot be opened
// or does not take it.
bool CopyPositionToClipboard(HWND window, const TrackPosition& position);
// Reads the clipboard's text (at most 16383 characters) into the position as typed text is
// read; false, with the position unchanged, when the clipboard cannot be opened or holds no text.
bool PastePositionFromClipboard(HWND window, TrackPosition& position);
// Reads the clipboard's text (at most 16383 characters) as a placemark a globe viewer copied;
// false, with the point unchanged, when the clipboard cannot be opened, holds no text or no
// such placemark.
bool PasteGlobePlacemark(HWND window, GlobePoint& point);

// The clipboard viewer chain of a GPS dialog with a paste button: WM_DRAWCLIPBOARD enables the
// button while the clipboard holds text, WM_CHANGECBCHAIN mends the chain, WM_DESTROY leaves it;
// each is passed on to the next viewer as the chain wants. True when the message was one of the
// first two and is answered with 0.
bool HandleClipboardChain(HWND window, int pasteId, HWND& nextViewer, UINT message, WPARAM wParam, LPARAM lParam);
