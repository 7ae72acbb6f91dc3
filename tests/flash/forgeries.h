#pragma once
// Images that a Vandrel must never take, each made from genuine ones of the maker's key:
// what a tampered download or a shared folder could hold.

#include "test_keys.h"

#include <string>
#include <vector>

struct Forgery {
    const char* name;
    flash::Image image;
    const char* reason; // the refusal's words
};

// Firmware for model 3 (Vandrel4 Network), version 1.06, forged in every way.
std::vector<Forgery> Forgeries(const flash::KeyPair& maker);
