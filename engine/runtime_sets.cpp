// The pool of blocks behind the sets of a run's chosen width.
#include "engine/runtime_sets.h"

#include <new>

namespace zanthe::detail {

constinit thread_local RuntimeWindow runtimeWindow;

namespace {

constexpr std::align_val_t kBlockAlignment{alignof(RuntimeBlock)};

}  // namespace

RuntimeBlock* NewRuntimeBlock() {
    RuntimeWindow& window = runtimeWindow;
    // The run's words lie right behind the header, where Words() looks, and are left unwritten.
    void* memory = ::operator new(
        sizeof(RuntimeBlock) + sizeof(std::uint64_t) * static_cast<std::size_t>(window.words), kBlockAlignment);
    RuntimeBlock* block = new (memory) RuntimeBlock;
    // Links every block made, whether later held or unused, so that the window's destructor
    // reaches it.
    block->earlier = window.newest;
    window.newest = block;
    return block;
}

RuntimeWordWindow::RuntimeWordWindow(std::int32_t firstValue, std::int32_t lastValue)
    : replaced_(runtimeWindow) {
    using Sets = RuntimeWordSets;
    const std::int32_t low = std::clamp(firstValue - Sets::kBase, 0, Sets::kBits - 1);
    const std::int32_t high = std::clamp(lastValue - Sets::kBase, low, Sets::kBits - 1);
    RuntimeWindow window;
    window.first = low / 64;
    // At least two words, so that a halved set's words fit a block.
    window.words = std::max(high / 64 - window.first + 1, 2);
    // If both values fall in word 31,249, the minimum of two words would run past the full width,
    // so first moves down to 31,248.
    window.first = std::min(window.first, Sets::kWords - window.words);
    // The new window starts with empty lists: blocks of the replaced one may differ in size.
    runtimeWindow = window;
}

RuntimeWordWindow::~RuntimeWordWindow() {
    for (RuntimeBlock* block = runtimeWindow.newest; block != nullptr;) {
        RuntimeBlock* earlier = block->earlier;
        block->~RuntimeBlock();
        ::operator delete(block, kBlockAlignment);
        block = earlier;
    }
    runtimeWindow = replaced_;
}

}  // namespace zanthe::detail
