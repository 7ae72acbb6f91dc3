#pragma once
// A dialog template of the application's resources as the system's dialog manager reads
// it: an extended template (DLGTEMPLATEEX) in memory, with the font, the caption and each
// control's class, id, text, position, size and style.

#include "framework/resources.h"

#include <vector>

namespace backend {

// The template's bytes, DWORD-aligned as the dialog manager expects them. Texts are the
// program's 8-bit text of the system's code page.
std::vector<WORD> BuildDialogTemplate(const DialogTemplate& dialog);

} // namespace backend
