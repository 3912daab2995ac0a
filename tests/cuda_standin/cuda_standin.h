// Test-only CPU stand-in for the part of the CUDA runtime that generated
// programs use, so that tests can run CUDA programs on machines without a GPU.
//
// A launch (rewritten by standin_build.py into a call of cuda_standin::launcher)
// runs the kernel block after block. The threads of a block run concurrently on
// a reused pool of real threads, each carrying a group of them as fibers, and
// meet at a real barrier in __syncthreads(), so a barrier that some threads of
// the block skip hangs as it may on a device. Blocks run one after another, so
// a static array serves as the block's shared memory.
//
// Device memory is separate from host memory: allocations come from a mapping
// of their own, filled with 0xFF bytes (NaN for floating point data, -1 for
// integers) so that a missing copy shows, and closed to access outside
// kernels, so that host code reading device memory faults as it would on a
// real machine. The memory calls check the direction of every copy.
//
// This header holds what a program's kernels and launches need; the runtime
// itself (memory, the block pool, errors) is cuda_standin.cpp, compiled once
// into a library that the programs link, so that a program's build compiles
// and instruments only its own code.
#pragma once

#if !defined(__x86_64__) || !defined(__linux__)
#error "the CUDA stand-in runs on x86-64 Linux only"
#endif

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#define __global__
#define __device__
#define __host__
#define __constant__
#define __shared__ static
#define __forceinline__ inline __attribute__((always_inline))
#define __noinline__ __attribute__((noinline))
#define __align__(n) __attribute__((aligned(n)))
#define __launch_bounds__(...)

struct uint3 {
    unsigned int x, y, z;
};

struct dim3 {
    unsigned int x, y, z;
    constexpr dim3(unsigned int vx = 1, unsigned int vy = 1, unsigned int vz = 1) : x(vx), y(vy), z(vz) {}
    constexpr dim3(uint3 v) : x(v.x), y(v.y), z(v.z) {}
    constexpr operator uint3() const { return uint3{x, y, z}; }
};

enum cudaError {
    cudaSuccess = 0,
    cudaErrorInvalidValue = 1,
    cudaErrorMemoryAllocation = 2,
    cudaErrorInvalidConfiguration = 9,
    cudaErrorInvalidMemcpyDirection = 21,
    cudaErrorInvalidDevice = 101,
    cudaErrorIllegalAddress = 700,
};
typedef enum cudaError cudaError_t;

enum cudaMemcpyKind {
    cudaMemcpyHostToHost = 0,
    cudaMemcpyHostToDevice = 1,
    cudaMemcpyDeviceToHost = 2,
    cudaMemcpyDeviceToDevice = 3,
    cudaMemcpyDefault = 4,
};

typedef struct CUstream_st* cudaStream_t;

struct cudaDeviceProp {
    char name[256];
    size_t totalGlobalMem;
    size_t sharedMemPerBlock;
    int warpSize;
    int maxThreadsPerBlock;
    int maxThreadsDim[3];
    int maxGridSize[3];
    int major;
    int minor;
    int multiProcessorCount;
};

static const int warpSize = 32;

// The runtime's calls, with C linkage as in the CUDA runtime.
extern "C" {
const char* cudaGetErrorName(cudaError_t error);
const char* cudaGetErrorString(cudaError_t error);
cudaError_t cudaGetLastError(void);
cudaError_t cudaPeekAtLastError(void);
cudaError_t cudaDeviceSynchronize(void);
cudaError_t cudaDeviceReset(void);
cudaError_t cudaGetDeviceCount(int* count);
cudaError_t cudaSetDevice(int device);
cudaError_t cudaGetDevice(int* device);
cudaError_t cudaGetDeviceProperties(cudaDeviceProp* properties, int device);
cudaError_t cudaMalloc(void** pointer, size_t size);
cudaError_t cudaFree(void* pointer);
cudaError_t cudaMemcpy(void* destination, const void* source, size_t count, cudaMemcpyKind kind);
cudaError_t cudaMemset(void* pointer, int value, size_t count);
void __syncthreads(void);
}

namespace cuda_standin {

// Limits of the device that the stand-in imitates.
constexpr unsigned kMaxThreadsPerBlock = 1024;
constexpr unsigned kMaxBlockDim[3] = {1024, 1024, 64};
constexpr unsigned kMaxGridDim[3] = {2147483647u, 65535, 65535};
constexpr size_t kSharedMemPerBlock = 48 * 1024;

namespace detail {

// The indices of the thread that runs: set by the block pool, read by kernels
// (defined here, so that a kernel reads them without a call).
inline thread_local uint3 thread_idx;
inline thread_local uint3 block_idx;
inline thread_local dim3 block_dim;
inline thread_local dim3 grid_dim;

// The memory behind every `extern __shared__` array (the dynamic shared memory).
alignas(16) inline unsigned char dynamic_shared_memory[kSharedMemPerBlock];

// Whether a launch of this shape may run: false after recording the error
// (a shape beyond the device's limits, too much shared memory, or an
// earlier fault that left the device unusable).
bool launch_allowed(const dim3& grid, const dim3& block, size_t shared);

// Whether a kernel may use `pointer`: it lies in device memory or just past
// the end of an allocation.
bool is_device_address(const void* pointer);

// A kernel was given host memory: as a device that faults there would, the
// runtime reports an illegal address from then on.
void fault_on_host_address();

// Runs body(context) once per thread of every block of the grid of `kernel`,
// with device memory open.
void run_grid(const void* kernel, const dim3& grid, const dim3& block, void (*body)(const void*), const void* context);

// The symbol calls, given the symbol's address and size.
cudaError_t copy_to_symbol(const void* symbol, size_t size, const void* source, size_t count, size_t offset,
                           cudaMemcpyKind kind);
cudaError_t copy_from_symbol(void* destination, const void* symbol, size_t size, size_t count, size_t offset,
                             cudaMemcpyKind kind);
cudaError_t symbol_address(void** pointer, const void* symbol, size_t size);

template <class T>
inline T atomic_add(T* address, T value) {
    if constexpr (std::is_integral_v<T>) {
        return __atomic_fetch_add(address, value, __ATOMIC_SEQ_CST);
    } else {
        T old;
        __atomic_load(address, &old, __ATOMIC_SEQ_CST);
        T sum = old + value;
        while (!__atomic_compare_exchange(address, &old, &sum, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
            sum = old + value;
        return old;
    }
}

}  // namespace detail

struct LaunchConfig {
    dim3 grid, block;
    size_t shared;
    LaunchConfig(dim3 g, dim3 b, size_t s = 0, cudaStream_t = nullptr) : grid(g), block(b), shared(s) {}
};

// What a rewritten launch `k<<<config>>>(arguments)` calls: the arguments are
// converted to the kernel's parameter types once, as a launch copies them, and
// every thread gets its own copies.
template <class... Params>
class Launcher {
public:
    Launcher(void (*kernel)(Params...), const LaunchConfig& config) : kernel_(kernel), config_(config) {}

    template <class... Args>
    void operator()(Args&&... arguments) const {
        static_assert(sizeof...(Args) == sizeof...(Params), "a kernel launch needs one argument per parameter");
        const Arguments values(std::forward<Args>(arguments)...);
        if (!detail::launch_allowed(config_.grid, config_.block, config_.shared))
            return;
        // A device cannot reach host memory: a kernel given a host pointer
        // faults there, and the device reports it from then on.
        if (std::apply([](const auto&... value) { return (points_to_host(value) || ...); }, values)) {
            detail::fault_on_host_address();
            return;
        }
        const Call call{kernel_, &values};
        detail::run_grid(reinterpret_cast<const void*>(kernel_), config_.grid, config_.block, run_thread, &call);
    }

private:
    using Arguments = std::tuple<std::decay_t<Params>...>;

    struct Call {
        void (*kernel)(Params...);
        const Arguments* values;
    };

    static void run_thread(const void* context) {
        const Call& call = *static_cast<const Call*>(context);
        Arguments copies(*call.values);
        std::apply(call.kernel, copies);
    }

    template <class Value>
    static bool points_to_host(const Value& value) {
        if constexpr (std::is_pointer_v<Value>)
            return value != nullptr && !detail::is_device_address(value);
        else
            return false;
    }

    void (*kernel_)(Params...);
    LaunchConfig config_;
};

template <class... Params>
Launcher<Params...> launcher(void (*kernel)(Params...), const LaunchConfig& config) {
    return Launcher<Params...>(kernel, config);
}

}  // namespace cuda_standin

#define threadIdx (static_cast<const uint3&>(::cuda_standin::detail::thread_idx))
#define blockIdx (static_cast<const uint3&>(::cuda_standin::detail::block_idx))
#define blockDim (static_cast<const dim3&>(::cuda_standin::detail::block_dim))
#define gridDim (static_cast<const dim3&>(::cuda_standin::detail::grid_dim))

inline int atomicAdd(int* address, int value) { return ::cuda_standin::detail::atomic_add(address, value); }
inline unsigned int atomicAdd(unsigned int* address, unsigned int value) {
    return ::cuda_standin::detail::atomic_add(address, value);
}
inline unsigned long long atomicAdd(unsigned long long* address, unsigned long long value) {
    return ::cuda_standin::detail::atomic_add(address, value);
}
inline float atomicAdd(float* address, float value) { return ::cuda_standin::detail::atomic_add(address, value); }
inline double atomicAdd(double* address, double value) { return ::cuda_standin::detail::atomic_add(address, value); }

template <class T>
inline cudaError_t cudaMalloc(T** pointer, size_t size) {
    return cudaMalloc(reinterpret_cast<void**>(pointer), size);
}

template <class T>
inline cudaError_t cudaMemcpyToSymbol(const T& symbol, const void* source, size_t count, size_t offset = 0,
                                      cudaMemcpyKind kind = cudaMemcpyHostToDevice) {
    return ::cuda_standin::detail::copy_to_symbol(&symbol, sizeof(T), source, count, offset, kind);
}

template <class T>
inline cudaError_t cudaMemcpyFromSymbol(void* destination, const T& symbol, size_t count, size_t offset = 0,
                                        cudaMemcpyKind kind = cudaMemcpyDeviceToHost) {
    return ::cuda_standin::detail::copy_from_symbol(destination, &symbol, sizeof(T), count, offset, kind);
}

template <class T>
inline cudaError_t cudaGetSymbolAddress(void** pointer, const T& symbol) {
    return ::cuda_standin::detail::symbol_address(pointer, &symbol, sizeof(T));
}
