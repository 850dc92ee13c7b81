// SPDX-License-Identifier: GPL-3.0-or-later
// The folder model's classes that stored path data names by class identifier (the path kinds
// and the standard filter), registered with the component engine while the media layer runs.
#pragma once

void KdaRegisterFolderClasses(bool registered);
