#pragma once
// Memory for the objects of the model. A large source makes millions of
// small objects that live exactly as long as the model: they are taken from
// large blocks in order, and the blocks are given back together once the
// last object is deleted, instead of going through the heap one by one.
#include <cstddef>

namespace model_arena {

// Memory for one object, aligned for the model's classes (eight bytes).
void* Allocate(std::size_t size);
// The object's memory is not reused; the blocks go back when no object is left.
void Release(void* memory, std::size_t size);
// Objects alive in the arena.
std::size_t LiveObjects();

}  // namespace model_arena
