#pragma once
// The system's code page for 8-bit text.

// A byte that starts a double-byte character; never on a platform without such code pages.
bool AfxIsLeadByte(unsigned char byte);
