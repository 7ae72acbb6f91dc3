#include "framework/code_page.h"

#include "framework/window_types.h"

// True if the byte begins a two-byte character in the system's code page.
bool AfxIsLeadByte(unsigned char byte) { return ::IsDBCSLeadByte(byte) != FALSE; }
