// SPDX-License-Identifier: GPL-3.0-or-later
// The audio note of an image: the sound file recorded with it.
#pragma once

#include "kba/export.h"
#include "platform/win/types.h"

// Writes the path of the image's audio note into `audioPath` (at most `length` characters).
// JPEG and TIFF images (".jpg", ".jpe", ".jps", ".jpeg", ".tif", ".tiff" in any case) name it
// in their EXIF block (RelatedSoundFile, a name in the image's folder): the buffer gets that
// path, or stays empty when the block names none; FALSE when the image cannot be read. Other
// files get the image's path with ".wav" in place of its extension, whether or not that file
// exists. FALSE for a null argument or a length of 0.
extern "C" KBA_API BOOL KimGetAssociatedAudioNameW(const wchar_t* imagePath, wchar_t* audioPath, UINT length);

// Voice notes inside JPEG files: the WAV file is stored as the audio stream of the FlashPix
// extension in APP2 "FPXR" segments (several for a long note); every other segment stays as
// it is, and the file is rewritten through the safe replacement beside it.
// Puts the WAV file into the JPEG file as its voice note, replacing an earlier one. FALSE when
// either file cannot be read, the sound is no WAV file or the JPEG's FlashPix data is damaged.
extern "C" KBA_API BOOL KbaJpegIntegrateAudioW(const wchar_t* jpegPath, const wchar_t* wavPath);
// Writes the JPEG file's voice note into the WAV file. FALSE when it has none (an audio stream
// that holds no WAV file counts as none).
extern "C" KBA_API BOOL KbaJpegExtractAudioW(const wchar_t* jpegPath, const wchar_t* wavPath);
// Removes the JPEG file's voice note. FALSE when it has none or the file cannot be rewritten.
extern "C" KBA_API BOOL KbaJpegRemoveAudioW(const wchar_t* jpegPath);
// Fills `audioPath` (260 characters) with a playable sound file of the image: its audio note
// file when that exists, else its embedded voice note extracted into a new temporary file,
// which the caller deletes (`*temporary` set). FALSE when the image has no sound.
extern "C" KBA_API BOOL KbaAudioGetFileW(const wchar_t* source, wchar_t* audioPath, BOOL* temporary);
