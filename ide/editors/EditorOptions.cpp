#include "editors/EditorOptions.h"

#include <atomic>

namespace {

std::atomic<int> tabSize{6};

} // namespace

int GetTabSize() { return tabSize.load(std::memory_order_relaxed); }

void SetTabSize(int size)
{
    if (size >= 1)
        tabSize.store(size, std::memory_order_relaxed);
}
