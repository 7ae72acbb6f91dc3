#pragma once
// A dialog created modeless, shown in front, with what it posted while starting delivered.

#include "dialog_keys.h"
#include "framework/cdialog.h"
#include "framework/win32_bridge.h"

#include <gtest/gtest.h>

inline HWND OpenDialog(CDialog& dialog)
{
    EXPECT_TRUE(dialog.Create());
    HWND hwnd = HwndOf(dialog);
    ::ShowWindow(hwnd, SW_SHOW);
    ::SetForegroundWindow(hwnd);
    Pump(hwnd);
    return hwnd;
}
