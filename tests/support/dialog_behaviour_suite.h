#pragma once
// The main dialog's keyboard and mouse behaviour, written once and run against each
// backend: a backend instantiates the suites with the factory of its driver.
//   INSTANTIATE_TEST_SUITE_P(Qt, DialogBehaviour, ::testing::Values(&MakeQtDialogKeyDriver));
// DialogSystemMenuBehaviour is for backends whose window has a system menu.

#include "dialog_key_driver.h"

#include <gtest/gtest.h>

class DialogBehaviour : public ::testing::TestWithParam<DialogKeyDriverFactory> {
protected:
    std::unique_ptr<DialogKeyDriver> driver = GetParam()();
};

class DialogSystemMenuBehaviour : public DialogBehaviour {};
