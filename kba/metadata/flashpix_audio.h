// SPDX-License-Identifier: GPL-3.0-or-later
// Voice notes inside JPEG files, stored as cameras store them: the WAV file is the audio
// stream of the FlashPix extension, carried in APP2 "FPXR" segments. One segment holds the
// contents list (the storages and streams with their sizes); stream data segments carry the
// bytes of one stream each, at an offset, so that a long stream spans several segments. The
// audio stream starts with a 28-byte property header before the sound file's bytes.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "kba/metadata/jpeg_segments.h"

// The WAV file of the JPEG's voice note; nothing when the file holds no audio stream, or one
// that is not a WAV file (or is damaged).
std::optional<std::vector<BYTE>> FlashPixAudio(const std::vector<BYTE>& file, const JpegHead& head);

// The segments of the JPEG without its audio storage and streams: the contents list keeps the
// other entries (their stream segments renumbered), every other segment stays as it is. False
// in `removed` when the file holds no audio entry (the segments are then the file's).
std::vector<std::vector<BYTE>> SegmentsWithoutAudio(const std::vector<BYTE>& file, const JpegHead& head,
                                                    bool& removed);

// The segments of the JPEG with the WAV file as its voice note, in place of an earlier one;
// nothing when the file's FlashPix data is damaged or the note is too large.
std::optional<std::vector<std::vector<BYTE>>> SegmentsWithAudio(const std::vector<BYTE>& file, const JpegHead& head,
                                                                std::span<const BYTE> wav);

// Whether the bytes begin as a WAV file ("RIFF", a size, "WAVE").
bool IsWavFile(std::span<const BYTE> bytes);
