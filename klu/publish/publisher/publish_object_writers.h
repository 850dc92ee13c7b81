// SPDX-License-Identifier: GPL-3.0-or-later
// The object writers of the publisher's generated layouts: they put an active position, a styled
// rectangle, a text band and a text into a page document through one open channel of its
// transport core (a batch), the way a loaded file is fed in.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct IOrvTransportCore;
struct GridFrameStyle;
struct GridTextStyle;

// Modes of the records sent: plain, applied to the selection, creating a selected object.
inline constexpr uint32_t kWriteModePlain = 0;
inline constexpr uint32_t kWriteModeSelection = 1;
inline constexpr uint32_t kWriteModeCreate = 6;

// Objects written afterwards go to the page (1-based) and layer. FALSE for a null transport or
// batch, or when the write fails.
BOOL WriteActivePosition(IOrvTransportCore* transport, void* batch, int page, int layer);
// A rectangle whose edges move in by half the pen width, with a pen (colour not negative) and a
// solid fill (colour not negative). With neither and `force` 0 nothing is written and the answer
// is TRUE.
BOOL WriteStyledRectangle(IOrvTransportCore* transport, void* batch, int left, int top, int right, int bottom,
                          int penColour, int penWidth, int fillColour, int force);
// A text band of the style on page 1 in `layer`, from x to x + width, hanging from y (top
// anchored) or standing on it, with its own frame first when `frame` is given; the text goes into
// the new frame. 1 on success (also without a style: then nothing is written), 0 on failure.
int WriteTextFrame(IOrvTransportCore* transport, void* batch, int topAnchored, const GridTextStyle* style,
                   const GridFrameStyle* frame, int layer, int x, int y, int width, const wchar_t* text);
// The styles of a text in the style: solid fill, font of `points` size, paragraph and the text
// style holding `text`; the text style's id, or -1 on failure.
int32_t WriteTextStyles(IOrvTransportCore* transport, void* batch, const GridTextStyle& style, float points,
                        const wchar_t* text);
// The text record (the text with its terminator as UTF-16) in `mode`; the write's answer.
HRESULT WriteTextRecord(IOrvTransportCore* transport, void* batch, const wchar_t* text, uint32_t mode);
