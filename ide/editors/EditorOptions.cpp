#include "editors/EditorOptions.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex optionsMutex;
EditorOptions options;
// The tab size is read in every line measurement: kept apart without a lock.
std::atomic<int> tabSize{6};

}  // namespace

EditorOptions GetEditorOptions() {
    std::lock_guard<std::mutex> lock(optionsMutex);
    EditorOptions copy = options;
    copy.tabSize = tabSize.load(std::memory_order_relaxed);
    return copy;
}

void SetEditorOptions(const EditorOptions& changed) {
    std::lock_guard<std::mutex> lock(optionsMutex);
    options = changed;
    SetTabSize(changed.tabSize);
}

int GetTabSize() { return tabSize.load(std::memory_order_relaxed); }

void SetTabSize(int size) {
    if (size >= 1)
        tabSize.store(size, std::memory_order_relaxed);
}
