#pragma once
// A menu of a window, as far as the program extends one: items appended at its end.
// The window that hands it out owns it.

#include "framework/window_types.h"

class CMenu {
public:
    virtual ~CMenu() = default;
    // MF_SEPARATOR, or MF_STRING with the command id and the item's text.
    virtual bool AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr) = 0;
};
