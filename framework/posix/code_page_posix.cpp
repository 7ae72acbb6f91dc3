/*
 * No byte starts a double-byte character here, because this platform has no such code pages.
 */
#include "framework/code_page.h"

bool AfxIsLeadByte(unsigned char) { return false; }
