#pragma once

#include <cstddef>
#include <cstdint>

// The entry points libFuzzer calls, declared once for every target.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
