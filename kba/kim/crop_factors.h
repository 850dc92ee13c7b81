// SPDX-License-Identifier: GPL-3.0-or-later
// Crop factors of camera models, which the metadata layer uses for 35 mm equivalent focal
// lengths.
#pragma once

// The crop factor of a camera by its maker and model texts (case-insensitive), 0 when
// either text is null or the camera is not known. Safe to call from any thread.
float KimGetCropFactor(const wchar_t* maker, const wchar_t* model);
