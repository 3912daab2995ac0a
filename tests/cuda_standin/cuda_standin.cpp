// The runtime of the CPU stand-in for CUDA (test use only): device memory
// and its checks, the pool of threads that runs a launch's blocks, errors
// and the device's description. Compiled once into a library (a plain and a
// sanitised one) that every program built by standin_build.py links.
#include "cuda_standin.h"

#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace cuda_standin::detail {
namespace {

thread_local cudaError_t last_error = cudaSuccess;
// An error that, as on a device, every later call reports until a reset.
cudaError_t sticky_error = cudaSuccess;

cudaError_t record(cudaError_t error) {
    if (sticky_error != cudaSuccess)
        error = sticky_error;
    if (error != cudaSuccess)
        last_error = error;
    return error;
}

// Runs one runtime call unless an earlier fault left the device unusable.
template <class Work>
cudaError_t call(Work work) {
    if (sticky_error != cudaSuccess)
        return record(sticky_error);
    return record(work());
}

void futex_wait(std::atomic<uint32_t>& word, uint32_t expected) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void futex_wake_all(std::atomic<uint32_t>& word) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

// Waits until `word` no longer holds `seen`; spins for some microseconds
// first, because the other workers of a block, and the next block, usually
// come within that time, and sleeping and waking is far slower.
void wait_for_change(std::atomic<uint32_t>& word, uint32_t seen) {
    for (int spin = 0; spin < 512; ++spin) {
        if (word.load(std::memory_order_acquire) != seen)
            return;
        __builtin_ia32_pause();
    }
    while (word.load(std::memory_order_acquire) == seen)
        futex_wait(word, seen);
}

// Device memory: allocations are carved out of one reserved arena, so that a
// launch opens and closes all of them with one call; the ranges of device
// symbols whose address the program asked for (cudaGetSymbolAddress) count as
// device memory too.
struct DeviceRange {
    size_t size;
    size_t mapped;  // 0 for a symbol, which the stand-in does not own
};

class DeviceMemory {
public:
    static constexpr size_t kArenaSize = size_t{64} << 30;
    static constexpr unsigned kGuardedOpenings = 1000;

    static DeviceMemory& instance() {
        static DeviceMemory memory;
        return memory;
    }

    cudaError_t allocate(void** pointer, size_t size) {
        if (pointer == nullptr)
            return cudaErrorInvalidValue;
        *pointer = nullptr;
        if (size == 0)
            return cudaSuccess;
        std::lock_guard<std::mutex> lock(mutex_);
        if (arena_ == nullptr) {
            void* arena = mmap(nullptr, kArenaSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (arena == MAP_FAILED)
                return cudaErrorMemoryAllocation;
            arena_ = static_cast<unsigned char*>(arena);
            install_fault_message();
        }
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t mapped = (size + page - 1) / page * page;
        if (mapped > kArenaSize - used_)
            return cudaErrorMemoryAllocation;
        unsigned char* memory = arena_ + used_;
        used_ += mapped;
        mprotect(memory, mapped, PROT_READ | PROT_WRITE);
        std::memset(memory, 0xFF, size);
        if (!open_)
            mprotect(memory, mapped, PROT_NONE);
        ranges_[reinterpret_cast<uintptr_t>(memory)] = DeviceRange{size, mapped};
        *pointer = memory;
        return cudaSuccess;
    }

    // Released memory goes back to the system; its addresses are not reused.
    cudaError_t release(void* pointer) {
        if (pointer == nullptr)
            return cudaSuccess;
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = ranges_.find(reinterpret_cast<uintptr_t>(pointer));
        if (found == ranges_.end() || found->second.mapped == 0)
            return cudaErrorInvalidValue;
        madvise(pointer, found->second.mapped, MADV_DONTNEED);
        ranges_.erase(found);
        return cudaSuccess;
    }

    void release_all() {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto range = ranges_.begin(); range != ranges_.end();) {
            if (range->second.mapped == 0) {
                ++range;
                continue;
            }
            madvise(reinterpret_cast<void*>(range->first), range->second.mapped, MADV_DONTNEED);
            range = ranges_.erase(range);
        }
    }

    void add_symbol(const void* symbol, size_t size) {
        std::lock_guard<std::mutex> lock(mutex_);
        ranges_.emplace(reinterpret_cast<uintptr_t>(symbol), DeviceRange{size, 0});
    }

    enum class Side { Host, Device, Invalid };

    // Where [pointer, pointer + size) lies: inside one device range, outside all
    // of them, or across the end of one (invalid).
    Side side_of(const void* pointer, size_t size) {
        std::lock_guard<std::mutex> lock(mutex_);
        const uintptr_t start = reinterpret_cast<uintptr_t>(pointer);
        auto after = ranges_.upper_bound(start);
        if (after != ranges_.begin()) {
            const auto& [base, range] = *std::prev(after);
            if (start < base + range.size)
                return start + size <= base + range.size ? Side::Device : Side::Invalid;
        }
        if (after != ranges_.end() && start + size > after->first)
            return Side::Invalid;
        return Side::Host;
    }

    // Whether a kernel may use `pointer`: it lies in a device range or just
    // past its end.
    bool is_device_address(const void* pointer) {
        std::lock_guard<std::mutex> lock(mutex_);
        const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
        const auto after = ranges_.upper_bound(address);
        if (after == ranges_.begin())
            return false;
        const auto& [base, range] = *std::prev(after);
        return address <= base + range.size;
    }

    // Opens (for kernels) or closes all device memory. Changing the protection
    // of memory is slow, so after kGuardedOpenings openings (a few seconds of
    // it at most) device memory stays open for the rest of the run.
    void set_open(bool open) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (open)
            count_opening();
        if (always_open_ || open == open_)
            return;
        open_ = open;
        if (used_ != 0)
            mprotect(arena_, used_, open ? PROT_READ | PROT_WRITE : PROT_NONE);
    }

    // Opens or closes the allocation that holds `pointer`, if any (for copies).
    void set_open(const void* pointer, bool open) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto after = ranges_.upper_bound(reinterpret_cast<uintptr_t>(pointer));
        if (after == ranges_.begin() || open_)
            return;
        const auto& [start, range] = *std::prev(after);
        if (range.mapped == 0 || reinterpret_cast<uintptr_t>(pointer) >= start + range.size)
            return;
        if (open && count_opening())
            return;
        mprotect(reinterpret_cast<void*>(start), range.mapped, open ? PROT_READ | PROT_WRITE : PROT_NONE);
    }

private:
    static void fault_message(int, siginfo_t* info, void*) {
        char text[160];
        const int length = snprintf(
            text, sizeof text, "cuda stand-in: memory fault at %p (host code reading device memory?)\n", info->si_addr);
        if (length > 0 && write(STDERR_FILENO, text, static_cast<size_t>(length)) < 0)
            _exit(139);
        signal(SIGSEGV, SIG_DFL);  // the faulting access repeats and ends the program
    }

    // Counts one opening; true when device memory has just been opened for good.
    bool count_opening() {
        if (always_open_ || ++openings_ < kGuardedOpenings)
            return false;
        always_open_ = open_ = true;
        if (used_ != 0)
            mprotect(arena_, used_, PROT_READ | PROT_WRITE);
        return true;
    }

    void install_fault_message() {
        if (fault_message_installed_)
            return;
        fault_message_installed_ = true;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = fault_message;
        action.sa_flags = SA_SIGINFO | SA_RESETHAND;
        sigaction(SIGSEGV, &action, nullptr);
    }

    std::mutex mutex_;
    std::map<uintptr_t, DeviceRange> ranges_;
    unsigned char* arena_ = nullptr;
    size_t used_ = 0;
    unsigned openings_ = 0;
    bool open_ = false;
    bool always_open_ = false;
    bool fault_message_installed_ = false;
};

// Opens device memory for the lifetime of the object: all of it, or the
// allocations that hold the given pointers.
class OpenDeviceMemory {
public:
    OpenDeviceMemory() { DeviceMemory::instance().set_open(true); }
    OpenDeviceMemory(const void* first, const void* second) : first_(first), second_(second), all_(false) {
        DeviceMemory::instance().set_open(first_, true);
        DeviceMemory::instance().set_open(second_, true);
    }
    ~OpenDeviceMemory() {
        if (all_) {
            DeviceMemory::instance().set_open(false);
            return;
        }
        DeviceMemory::instance().set_open(first_, false);
        DeviceMemory::instance().set_open(second_, false);
    }
    OpenDeviceMemory(const OpenDeviceMemory&) = delete;
    OpenDeviceMemory& operator=(const OpenDeviceMemory&) = delete;

private:
    const void* first_ = nullptr;
    const void* second_ = nullptr;
    bool all_ = true;
};

bool kind_fits(cudaMemcpyKind kind, DeviceMemory::Side destination, DeviceMemory::Side source) {
    using Side = DeviceMemory::Side;
    if (destination == Side::Invalid || source == Side::Invalid)
        return false;
    switch (kind) {
    case cudaMemcpyHostToHost: return destination == Side::Host && source == Side::Host;
    case cudaMemcpyHostToDevice: return destination == Side::Device && source == Side::Host;
    case cudaMemcpyDeviceToHost: return destination == Side::Host && source == Side::Device;
    case cudaMemcpyDeviceToDevice: return destination == Side::Device && source == Side::Device;
    case cudaMemcpyDefault: return true;
    }
    return false;
}

cudaError_t copy(void* destination, const void* source, size_t count, cudaMemcpyKind kind) {
    if (kind < cudaMemcpyHostToHost || kind > cudaMemcpyDefault)
        return cudaErrorInvalidMemcpyDirection;
    if (count == 0)
        return cudaSuccess;
    if (destination == nullptr || source == nullptr)
        return cudaErrorInvalidValue;
    DeviceMemory& memory = DeviceMemory::instance();
    if (!kind_fits(kind, memory.side_of(destination, count), memory.side_of(source, count)))
        return cudaErrorInvalidValue;
    OpenDeviceMemory open(destination, source);
    std::memmove(destination, source, count);
    return cudaSuccess;
}

// Switching between fibers: saves the callee-saved registers and the stack
// pointer into *from and continues on the stack `to`, where an earlier switch
// (or prepare_stack) left the same frame. No system call is involved.
__attribute__((naked, noinline)) void switch_stack(void** /*from*/, void* /*to*/) {
    asm volatile(
        "pushq %rbp\n\t"
        "pushq %rbx\n\t"
        "pushq %r12\n\t"
        "pushq %r13\n\t"
        "pushq %r14\n\t"
        "pushq %r15\n\t"
        "movq %rsp, (%rdi)\n\t"
        "movq %rsi, %rsp\n\t"
        "popq %r15\n\t"
        "popq %r14\n\t"
        "popq %r13\n\t"
        "popq %r12\n\t"
        "popq %rbx\n\t"
        "popq %rbp\n\t"
        "ret\n\t");
}

// A fresh stack whose first switch enters `entry` as if it had been called.
void* prepare_stack(void* stack, size_t size, void (*entry)()) {
    auto top = reinterpret_cast<uintptr_t>(stack) + size;
    top &= ~uintptr_t{15};
    auto* frame = reinterpret_cast<uintptr_t*>(top) - 8;
    for (int i = 0; i < 6; ++i)
        frame[i] = 0;                               // r15, r14, r13, r12, rbx, rbp
    frame[6] = reinterpret_cast<uintptr_t>(entry);  // where the switch returns to
    frame[7] = 0;                                   // entry's own return address: entry never returns
    return frame;
}

// The threads of a block run on a small pool of real threads (workers): the
// launching thread and up to three helpers. Each worker carries a contiguous
// group of at least a warp of the block's threads as fibers.
// Meeting at a barrier across real threads costs far more than the kernels of
// test programs do between barriers, so only the first kConcurrentBlocks
// blocks of each kernel run on several workers, enough for the threads of
// every kernel to run side by side; later blocks run on the launching thread
// alone, their fibers taking turns at each barrier.
// A fiber runs until it reaches __syncthreads() or ends; once none of its
// worker's fibers can go on, the worker adds those waiting at the barrier to
// the block's count and sleeps until the count reaches the block size. A
// thread that ends without reaching a barrier that others wait at never adds
// to the count, so the block hangs.
class BlockPool {
public:
    static constexpr unsigned kMaxWorkers = 4;
    static constexpr unsigned kWarpSize = 32;           // each worker carries at least this many threads
    static constexpr unsigned kConcurrentBlocks = 128;  // of each kernel

    static BlockPool& instance() {
        static BlockPool pool;
        return pool;
    }

    ~BlockPool() {
        stopping_ = true;
        for (Helper& helper : helpers_) {
            helper.start.fetch_add(1, std::memory_order_release);
            futex_wake_all(helper.start);
            helper.thread.join();
        }
    }

    // Runs body(context) once per thread of every block of the grid of
    // `kernel`.
    void run(const void* kernel, const dim3& grid, const dim3& block, void (*body)(const void*), const void* context) {
        static const unsigned workers = std::max(2u, std::min(kMaxWorkers, std::thread::hardware_concurrency()));
        const unsigned threads = block.x * block.y * block.z;
        const unsigned concurrent = std::min((threads + kWarpSize - 1) / kWarpSize, workers);
        unsigned& concurrent_blocks = concurrent_blocks_[kernel];
        while (helpers_.size() + 1 < concurrent) {
            helpers_.emplace_back();
            Helper& helper = helpers_.back();
            helper.thread =
                std::thread([this, &helper, index = static_cast<unsigned>(helpers_.size())] { help(helper, index); });
        }
        body_ = body;
        context_ = context;
        grid_ = grid;
        block_ = block;
        threads_ = threads;
        for (unsigned z = 0; z < grid.z; ++z)
            for (unsigned y = 0; y < grid.y; ++y)
                for (unsigned x = 0; x < grid.x; ++x) {
                    const unsigned active = concurrent_blocks < kConcurrentBlocks ? concurrent : 1;
                    concurrent_blocks += active > 1 ? 1 : 0;
                    active_ = active;
                    block_index_ = uint3{x, y, z};
                    arrived_.store(0, std::memory_order_relaxed);
                    remaining_.store(active - 1, std::memory_order_relaxed);
                    const uint32_t done = done_.load(std::memory_order_relaxed);
                    for (unsigned h = 0; h + 1 < active; ++h) {
                        helpers_[h].start.fetch_add(1, std::memory_order_release);
                        futex_wake_all(helpers_[h].start);
                    }
                    run_share(launcher_, 0);
                    if (active > 1)
                        wait_for_change(done_, done);
                }
    }

    // __syncthreads(): back to the worker, which resumes the fiber once the
    // whole block has arrived.
    static void sync_threads() {
        Worker* worker = current_worker();
        if (worker == nullptr) {
            std::fputs("cuda stand-in: __syncthreads() called outside a kernel\n", stderr);
            std::abort();
        }
        Fiber& fiber = worker->fibers[worker->current];
        fiber.waiting = true;
        switch_stack(&fiber.sp, worker->scheduler);
    }

private:
    static constexpr size_t kFiberStack = 256 * 1024;

    struct Fiber {
        void* sp = nullptr;
        void* stack = nullptr;
        bool waiting = false;
        bool finished = false;
    };

    struct Worker {
        void* scheduler = nullptr;
        std::vector<Fiber> fibers;
        size_t current = 0;
    };

    struct Helper {
        std::thread thread;
        std::atomic<uint32_t> start{0};
        Worker worker;
    };

    static Worker*& current_worker() {
        static thread_local Worker* worker = nullptr;
        return worker;
    }

    [[noreturn]] static void fiber_entry() {
        Worker* worker = current_worker();
        BlockPool& pool = instance();
        pool.body_(pool.context_);
        Fiber& fiber = worker->fibers[worker->current];
        fiber.finished = true;
        switch_stack(&fiber.sp, worker->scheduler);
        __builtin_unreachable();
    }

    void set_thread_index(unsigned index) {
        thread_idx = uint3{index % block_.x, index / block_.x % block_.y, index / (block_.x * block_.y)};
    }

    // Runs the worker's share of one block.
    void run_share(Worker& worker, unsigned index) {
        const unsigned first = threads_ * index / active_;
        const unsigned count = threads_ * (index + 1) / active_ - first;
        current_worker() = &worker;
        block_idx = block_index_;
        block_dim = block_;
        grid_dim = grid_;
        while (worker.fibers.size() < count) {
            worker.fibers.emplace_back();
            Fiber& fiber = worker.fibers.back();
            fiber.stack =
                mmap(nullptr, kFiberStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (fiber.stack == MAP_FAILED) {
                std::fputs("cuda stand-in: no memory for thread stacks\n", stderr);
                std::abort();
            }
            mprotect(fiber.stack, static_cast<size_t>(sysconf(_SC_PAGESIZE)), PROT_NONE);  // overflow guard
        }
        for (unsigned f = 0; f < count; ++f) {
            Fiber& fiber = worker.fibers[f];
            fiber.sp = prepare_stack(fiber.stack, kFiberStack, fiber_entry);
            fiber.waiting = false;
            fiber.finished = false;
        }
        for (;;) {
            unsigned waiting = 0;
            for (unsigned f = 0; f < count; ++f) {
                Fiber& fiber = worker.fibers[f];
                if (fiber.finished)
                    continue;
                fiber.waiting = false;
                worker.current = f;
                set_thread_index(first + f);
                switch_stack(&worker.scheduler, fiber.sp);
                waiting += fiber.waiting ? 1 : 0;
            }
            if (waiting == 0)
                break;
            const uint32_t generation = generation_.load(std::memory_order_acquire);
            if (arrived_.fetch_add(waiting, std::memory_order_acq_rel) + waiting == threads_) {
                arrived_.store(0, std::memory_order_relaxed);
                generation_.fetch_add(1, std::memory_order_release);
                if (active_ > 1)
                    futex_wake_all(generation_);
            } else {
                wait_for_change(generation_, generation);
            }
        }
        current_worker() = nullptr;
    }

    void help(Helper& helper, unsigned index) {
        uint32_t seen = 0;
        for (;;) {
            wait_for_change(helper.start, seen);
            seen = helper.start.load(std::memory_order_acquire);
            if (stopping_)
                return;
            run_share(helper.worker, index);
            if (remaining_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                done_.fetch_add(1, std::memory_order_release);
                futex_wake_all(done_);
            }
        }
    }

    Worker launcher_;                                    // the launching thread's fibers
    std::map<const void*, unsigned> concurrent_blocks_;  // per kernel, the blocks run on several workers
    std::deque<Helper> helpers_;
    std::atomic<uint32_t> done_{0};
    std::atomic<unsigned> remaining_{0};
    std::atomic<unsigned> arrived_{0};
    std::atomic<uint32_t> generation_{0};
    std::atomic<bool> stopping_{false};
    void (*body_)(const void*) = nullptr;
    const void* context_ = nullptr;
    dim3 grid_, block_;
    uint3 block_index_{0, 0, 0};
    unsigned threads_ = 0;
    unsigned active_ = 0;
};

bool fits(const dim3& size, const unsigned (&limit)[3]) {
    return size.x >= 1 && size.y >= 1 && size.z >= 1 && size.x <= limit[0] && size.y <= limit[1] && size.z <= limit[2];
}

// Whether `count` bytes from `offset` lie inside a symbol of `size` bytes.
bool inside_symbol(size_t size, size_t count, size_t offset) { return offset <= size && count <= size - offset; }

}  // namespace

bool launch_allowed(const dim3& grid, const dim3& block, size_t shared) {
    if (!fits(grid, kMaxGridDim) || !fits(block, kMaxBlockDim) || block.x * block.y * block.z > kMaxThreadsPerBlock) {
        record(cudaErrorInvalidConfiguration);
        return false;
    }
    if (shared > kSharedMemPerBlock) {
        record(cudaErrorInvalidValue);
        return false;
    }
    if (sticky_error != cudaSuccess) {
        record(sticky_error);
        return false;
    }
    return true;
}

bool is_device_address(const void* pointer) { return DeviceMemory::instance().is_device_address(pointer); }

void fault_on_host_address() {
    sticky_error = cudaErrorIllegalAddress;
    record(cudaErrorIllegalAddress);
}

void run_grid(const void* kernel, const dim3& grid, const dim3& block, void (*body)(const void*), const void* context) {
    OpenDeviceMemory open;
    BlockPool::instance().run(kernel, grid, block, body, context);
}

cudaError_t copy_to_symbol(const void* symbol, size_t size, const void* source, size_t count, size_t offset,
                           cudaMemcpyKind kind) {
    return call([&] {
        if (!inside_symbol(size, count, offset))
            return cudaErrorInvalidValue;
        if (kind != cudaMemcpyHostToDevice && kind != cudaMemcpyDeviceToDevice && kind != cudaMemcpyDefault)
            return cudaErrorInvalidMemcpyDirection;
        DeviceMemory::instance().add_symbol(symbol, size);
        return copy(const_cast<unsigned char*>(static_cast<const unsigned char*>(symbol)) + offset, source, count,
                    kind);
    });
}

cudaError_t copy_from_symbol(void* destination, const void* symbol, size_t size, size_t count, size_t offset,
                             cudaMemcpyKind kind) {
    return call([&] {
        if (!inside_symbol(size, count, offset))
            return cudaErrorInvalidValue;
        if (kind != cudaMemcpyDeviceToHost && kind != cudaMemcpyDeviceToDevice && kind != cudaMemcpyDefault)
            return cudaErrorInvalidMemcpyDirection;
        DeviceMemory::instance().add_symbol(symbol, size);
        return copy(destination, static_cast<const unsigned char*>(symbol) + offset, count, kind);
    });
}

cudaError_t symbol_address(void** pointer, const void* symbol, size_t size) {
    return call([&] {
        if (pointer == nullptr)
            return cudaErrorInvalidValue;
        DeviceMemory::instance().add_symbol(symbol, size);
        *pointer = const_cast<void*>(symbol);
        return cudaSuccess;
    });
}

}  // namespace cuda_standin::detail

using namespace ::cuda_standin;
using namespace ::cuda_standin::detail;

extern "C" {

void __syncthreads(void) { BlockPool::sync_threads(); }

const char* cudaGetErrorName(cudaError_t error) {
    switch (error) {
    case cudaSuccess: return "cudaSuccess";
    case cudaErrorInvalidValue: return "cudaErrorInvalidValue";
    case cudaErrorMemoryAllocation: return "cudaErrorMemoryAllocation";
    case cudaErrorInvalidConfiguration: return "cudaErrorInvalidConfiguration";
    case cudaErrorInvalidMemcpyDirection: return "cudaErrorInvalidMemcpyDirection";
    case cudaErrorInvalidDevice: return "cudaErrorInvalidDevice";
    case cudaErrorIllegalAddress: return "cudaErrorIllegalAddress";
    }
    return "cudaErrorUnknown";
}

const char* cudaGetErrorString(cudaError_t error) {
    switch (error) {
    case cudaSuccess: return "no error";
    case cudaErrorInvalidValue: return "invalid argument";
    case cudaErrorMemoryAllocation: return "out of memory";
    case cudaErrorInvalidConfiguration: return "invalid configuration argument";
    case cudaErrorInvalidMemcpyDirection: return "invalid copy direction for memcpy";
    case cudaErrorInvalidDevice: return "invalid device ordinal";
    case cudaErrorIllegalAddress: return "an illegal memory access was encountered";
    }
    return "unrecognized error code";
}

cudaError_t cudaGetLastError(void) {
    const cudaError_t error = last_error;
    last_error = sticky_error;
    return error;
}

cudaError_t cudaPeekAtLastError(void) { return last_error; }

// Kernels finish inside their launch, so there is nothing to wait for.
cudaError_t cudaDeviceSynchronize(void) {
    return call([] { return cudaSuccess; });
}

cudaError_t cudaDeviceReset(void) {
    DeviceMemory::instance().release_all();
    sticky_error = cudaSuccess;
    last_error = cudaSuccess;
    return cudaSuccess;
}

cudaError_t cudaGetDeviceCount(int* count) {
    if (count == nullptr)
        return record(cudaErrorInvalidValue);
    *count = 1;
    return cudaSuccess;
}

cudaError_t cudaSetDevice(int device) { return record(device == 0 ? cudaSuccess : cudaErrorInvalidDevice); }

cudaError_t cudaGetDevice(int* device) {
    if (device == nullptr)
        return record(cudaErrorInvalidValue);
    *device = 0;
    return cudaSuccess;
}

cudaError_t cudaGetDeviceProperties(cudaDeviceProp* properties, int device) {
    if (properties == nullptr)
        return record(cudaErrorInvalidValue);
    if (device != 0)
        return record(cudaErrorInvalidDevice);
    *properties = cudaDeviceProp{};
    std::snprintf(properties->name, sizeof properties->name, "CPU stand-in");
    properties->totalGlobalMem = size_t{8} << 30;
    properties->sharedMemPerBlock = kSharedMemPerBlock;
    properties->warpSize = warpSize;
    properties->maxThreadsPerBlock = static_cast<int>(kMaxThreadsPerBlock);
    for (int i = 0; i < 3; ++i) {
        properties->maxThreadsDim[i] = static_cast<int>(kMaxBlockDim[i]);
        properties->maxGridSize[i] = static_cast<int>(kMaxGridDim[i]);
    }
    properties->major = 7;
    properties->minor = 0;
    properties->multiProcessorCount = 1;
    return cudaSuccess;
}

cudaError_t cudaMalloc(void** pointer, size_t size) {
    return call([&] { return DeviceMemory::instance().allocate(pointer, size); });
}

cudaError_t cudaFree(void* pointer) {
    return call([&] { return DeviceMemory::instance().release(pointer); });
}

cudaError_t cudaMemcpy(void* destination, const void* source, size_t count, cudaMemcpyKind kind) {
    return call([&] { return copy(destination, source, count, kind); });
}

cudaError_t cudaMemset(void* pointer, int value, size_t count) {
    return call([&] {
        if (count == 0)
            return cudaSuccess;
        if (pointer == nullptr || DeviceMemory::instance().side_of(pointer, count) != DeviceMemory::Side::Device)
            return cudaErrorInvalidValue;
        OpenDeviceMemory open(pointer, nullptr);
        std::memset(pointer, value, count);
        return cudaSuccess;
    });
}

}  // extern "C"
