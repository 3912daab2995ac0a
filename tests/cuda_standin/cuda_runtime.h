// Resolves the CUDA include to the CPU stand-in for tests.
#pragma once
#include "cuda_standin.h"
