/*
 * Turns a fatal signal or an uncaught exception into a text report for the standard error stream
 * and a viewer process. Installation copies the identity texts, opens the probe pipe and sets up
 * an alternate stack before it takes over the signals, so the handler finds its data in static
 * storage. At a fault the handler picks a code, walks the stack by unwind tables or else by frame
 * pointers, resolves the addresses through the process's mappings, sends the text out and ends the
 * process by the same signal. The frame-pointer walk and the ELF reader get at memory through a
 * callback, here the pipe probe.
 */
#include "platform/CrashReport.h"

#include <elf.h>
#include <fcntl.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>

extern char** environ;

namespace {

// Where the report asks to be sent.
constexpr char kContact[] = "velix-bugs@example.org";

// One row of the table that GetExceptionDescription scans. The texts are literals, so a returned
// pointer stays valid for the life of the process.
struct Description {
    uint32_t code;
    const char* text;
};

// clang-format off
const Description kDescriptions[] = {
    {0x80000001, "The thread accessed memory allocated with the PAGE_GUARD modifier"},
    {0x80000002, "The thread tried to read or write data that is misaligned on hardware that does not provide "
                 "alignment. For example, 16-bit values must be aligned on 2-byte boundaries; 32-bit values on "
                 "4-byte boundaries, and so on"},
    {0x80000003, "A breakpoint was encountered"},
    {0x80000004, "A trace trap or other single-instruction mechanism signaled that one instruction has been "
                 "executed"},
    {0xC0000005, "The thread tried to read from or write to a virtual address for which it does not have the "
                 "appropriate access"},
    {0xC0000006, "The thread tried to access a page that was not present, and the system was unable to load the "
                 "page. For example, this exception might occur if a network connection is lost while running a "
                 "program over the network"},
    {0xC0000008, "The thread used a handle to a kernel object that was invalid (probably because it had been "
                 "closed.)"},
    {0xC000001D, "The thread tried to execute an invalid instruction"},
    {0xC0000025, "The thread tried to continue execution after a noncontinuable exception occurred"},
    {0xC0000026, "An exception handler returned an invalid disposition to the exception dispatcher. Programmers "
                 "using a high-level language such as C should never encounter this exception"},
    {0xC000008C, "The thread tried to access an array element that is out of bounds and the underlying hardware "
                 "supports bounds checking"},
    {0xC000008D, "One of the operands in a floating-point operation is denormal. A denormal value is one that is "
                 "too small to represent as a standard floating-point value"},
    {0xC000008E, "The thread tried to divide a floating-point value by a floating-point divisor of zero"},
    {0xC000008F, "The result of a floating-point operation cannot be represented exactly as a decimal fraction"},
    {0xC0000090, "This exception represents any floating-point exception not included in this list"},
    {0xC0000091, "The exponent of a floating-point operation is greater than the magnitude allowed by the "
                 "corresponding type"},
    {0xC0000092, "The stack overflowed or underflowed as the result of a floating-point operation"},
    {0xC0000093, "The exponent of a floating-point operation is less than the magnitude allowed by the "
                 "corresponding type"},
    {0xC0000094, "The thread tried to divide an integer value by an integer divisor of zero"},
    {0xC0000095, "The result of an integer operation caused a carry out of the most significant bit of the result"},
    {0xC0000096, "The thread tried to execute an instruction whose operation is not allowed in the current machine "
                 "mode"},
    {0xC00000FD, "The thread used up its stack"},
};
// clang-format on

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Also the size of previousActions, whose entry i holds the earlier action of kFatalSignals[i];
// installing and restoring both rely on this pairing.
constexpr size_t kSignalCount = std::size(kFatalSignals);
// Room for the handler on a thread whose own stack is used up (the sanitizers
// of the test build make its frames larger).
constexpr size_t kAlternateStackSize = 256 * 1024;
// A fault this close to the stack pointer is the stack's end.
constexpr uintptr_t kStackOverflowReach = 64 * 1024;
// One byte goes to the terminator, so a report holds at most 16383 characters. Longer text is cut
// at its end, which costs the last stack lines rather than the banner.
constexpr size_t kReportCapacity = 16 * 1024;

// What the handler needs, made before any fault.
char reportBuffer[kReportCapacity];
// Copies, so that the handler does not depend on the caller's strings still existing at the time
// of a fault.
char versionCopy[256];
char modeCopy[32];
CrashReportIdentity installedIdentity;
struct sigaction previousActions[kSignalCount];
std::terminate_handler previousTerminate = nullptr;
std::atomic<bool> installed{false};
// Set by OnTerminate just before it aborts; OnFatalSignal then reports EXCEPTION_CPP in place of
// the code for the signal.
std::atomic<bool> uncaughtException{false};
// The kernel's id of the thread that writes the report, 0 while there is none. The first faulting
// thread claims it with a compare-and-swap; it is not reset, since the process ends afterwards.
std::atomic<long> reportingThread{0};
// A pipe that tells readable memory from unreadable: writing from an address
// that cannot be read fails with EFAULT instead of faulting.
std::atomic<int> probeRead{-1};
std::atomic<int> probeWrite{-1};

// The system calls of the handler go straight to the kernel, past any
// wrapper that the sanitizers put around the library's functions.
long SysWrite(int fd, const void* data, size_t size) { return syscall(SYS_write, fd, data, size); }
long SysRead(int fd, void* data, size_t size) { return syscall(SYS_read, fd, data, size); }
void SysClose(int fd) { syscall(SYS_close, fd); }

// Goes on after a partial write until all bytes are out. A result of zero or below ends it with
// false, so it cannot loop without progress.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const long written = SysWrite(fd, data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Does nothing once the write end is set, so both the installation and GetLogicalAddresses can
// call it. If no pipe can be made the descriptors stay at -1, and ProbeRead then treats all memory
// as unreadable.
void EnsureProbePipe() {
    if (probeWrite.load() >= 0)
        return;
    int fds[2];
    // Non-blocking, so that a probe cannot hang the handler on an empty or a full pipe.
    if (syscall(SYS_pipe2, fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    int none = -1;
    // Of two threads that get here together one wins the swap from -1; the other closes its own
    // pair, so the two stored ends belong to the same pipe.
    if (!probeRead.compare_exchange_strong(none, fds[0])) {
        SysClose(fds[0]);
        SysClose(fds[1]);
        return;
    }
    probeWrite.store(fds[1]);
}

// Sends the bytes through the pipe and back: the kernel copies them from the address, and the
// write fails where it cannot read. What was written is read back at once, even after a partial
// write, so that the next probe does not receive old bytes. The result is true when all the
// requested bytes came through.
bool ProbeRead(uintptr_t address, void* out, size_t size) {
    const int in = probeRead.load();
    const int out_ = probeWrite.load();
    if (in < 0 || out_ < 0)
        return false;
    const long written = SysWrite(out_, reinterpret_cast<const void*>(address), size);
    if (written <= 0)
        return false;
    const long got = SysRead(in, out, static_cast<size_t>(written));
    return written == static_cast<long>(size) && got == written;
}

// Fits ProbeRead to ReadWordFunction, so that WalkFrameChain and FindImageSegment can work on the
// live memory of the process.
bool ProbeReadWord(uintptr_t address, uintptr_t& value, void* /*context*/) {
    return ProbeRead(address, &value, sizeof value);
}

// Reads `size` bytes (a multiple of a word, at a word's boundary) word by word.
bool ReadBytes(ReadWordFunction read, void* context, uintptr_t address, void* out, size_t size) {
    // The ELF64 file and program headers are 64 and 56 bytes, both multiples of 8, so they pass
    // the size test. A misaligned address, as a damaged header may give, is refused.
    if (address % sizeof(uintptr_t) != 0 || size % sizeof(uintptr_t) != 0)
        return false;
    auto* words = static_cast<unsigned char*>(out);
    for (size_t at = 0; at < size; at += sizeof(uintptr_t)) {
        uintptr_t word = 0;
        if (!read(address + at, word, context))
            return false;
        std::memcpy(words + at, &word, sizeof word);
    }
    return true;
}

// Reads digits up to the first other character and leaves the position on it, so that the caller
// can test the separator. Without a digit the result is false. For example, "7f00-" gives 0x7F00
// with the position on the dash.
bool ParseHex(const char*& at, const char* end, uintptr_t& value) {
    value = 0;
    const char* begin = at;
    for (; at < end; ++at) {
        const char c = *at;
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        value = value * 16 + static_cast<uintptr_t>(digit);
    }
    return at > begin;
}

void SkipBlanks(const char*& at, const char* end) {
    while (at < end && *at == ' ')
        ++at;
}

// Skips one field and the blanks after it.
void SkipField(const char*& at, const char* end) {
    while (at < end && *at != ' ')
        ++at;
    SkipBlanks(at, end);
}

// On processors other than x86-64 the registers stay 0, and the report shows them so.
CrashRegisters RegistersOf(const ucontext_t& context) {
    CrashRegisters registers;
#if defined(__x86_64__)
    const greg_t* g = context.uc_mcontext.gregs;
    registers.ip = static_cast<uint64_t>(g[REG_RIP]);
    registers.fp = static_cast<uint64_t>(g[REG_RBP]);
    registers.sp = static_cast<uint64_t>(g[REG_RSP]);
    registers.ax = static_cast<uint64_t>(g[REG_RAX]);
    registers.bx = static_cast<uint64_t>(g[REG_RBX]);
    registers.cx = static_cast<uint64_t>(g[REG_RCX]);
    registers.dx = static_cast<uint64_t>(g[REG_RDX]);
    registers.di = static_cast<uint64_t>(g[REG_RDI]);
    registers.si = static_cast<uint64_t>(g[REG_RSI]);
#else
    static_cast<void>(context);
#endif
    return registers;
}

// Runs right after a thread has claimed the report. If OnFatalSignal were still installed, a
// second fault in the same thread would enter it again, find the claim taken and wait for itself
// for ever.
void RestorePreviousActions() {
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kFatalSignals[i], &previousActions[i], nullptr);
}

// Starts the program again as the report's viewer, with the report on a
// pipe as its standard input. The child only duplicates a descriptor,
// closes the others and replaces itself: nothing of the faulting process's
// state is used there.
void ShowInViewer(const ReportText& text) {
    int fds[2];
    if (syscall(SYS_pipe2, fds, O_CLOEXEC) != 0)
        return;
    // The report is far smaller than a pipe's buffer, so this never waits.
    const bool written = WriteAll(fds[1], text.Data(), text.Size());
    // Closed before the clone, so that the child does not inherit a write end and the viewer sees
    // the end of its input after the report.
    SysClose(fds[1]);
    if (!written) {
        SysClose(fds[0]);
        return;
    }
    // A bare clone with SIGCHLD and no new stack acts like fork, but skips the handlers registered
    // with pthread_atfork, which might wait for a lock held at the fault. On failure the result is
    // -1 and no viewer appears.
    const long child = syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
    if (child == 0) {
        if (syscall(SYS_dup2, fds[0], STDIN_FILENO) < 0)
            syscall(SYS_exit_group, 127);
        // dup2 onto the same number changes nothing and leaves close-on-exec set, so the viewer
        // would start without its input. This happens when the process ran with standard input
        // closed and the pipe was given descriptor 0.
        if (fds[0] == STDIN_FILENO)
            syscall(SYS_fcntl, STDIN_FILENO, F_SETFD, 0);
        // The viewer holds none of the environment's sockets and files.
        if (syscall(SYS_close_range, 3, ~0U, 0) != 0) {
            // Closes the numbers 3 to 1023 one by one where close_range fails, as on a kernel that
            // does not have it.
            for (int fd = 3; fd < 1024; ++fd)
                SysClose(fd);
        }
        char program[] = "Velix";
        char option[sizeof kCrashReportOption];
        std::memcpy(option, kCrashReportOption, sizeof option);
        char* arguments[] = {program, option, nullptr};
        syscall(SYS_execve, "/proc/self/exe", arguments, environ);
        // Reached when execve failed. The child must end here, or it would return into the handler
        // and go on as a second copy of the faulting process.
        syscall(SYS_exit_group, 127);
    }
    SysClose(fds[0]);
}

// Sends the signal once more, to this very thread and with the default action, so that the parent
// process sees a death by that signal. The signal is blocked while its handler runs and has to be
// unblocked first. Should the thread still be running, it exits with 128 + signal, for example 139
// for SIGSEGV (11).
[[noreturn]] void EndProcess(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    syscall(SYS_tgkill, getpid(), syscall(SYS_gettid), signal);
    syscall(SYS_exit_group, 128 + signal);
    for (;;) {
    }
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
    const long thread = syscall(SYS_gettid);
    long none = 0;
    if (!reportingThread.compare_exchange_strong(none, thread)) {
        // Another thread writes the report and ends the process.
        for (;;)
            pause();
    }
    // A fault inside the report goes to the handlers from before.
    RestorePreviousActions();

    const CrashRegisters registers = RegistersOf(*static_cast<ucontext_t*>(context));
    // These four signals carry the faulting address in si_addr when the kernel raises them for a
    // fault. SIGABRT has none, so the instruction pointer is reported instead.
    const bool dataFault = signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE;
    const uintptr_t fault =
        dataFault && info ? reinterpret_cast<uintptr_t>(info->si_addr) : static_cast<uintptr_t>(registers.ip);
    const uintptr_t sp = static_cast<uintptr_t>(registers.sp);
    // The address has to lie within 64 KiB of the stack pointer, on either side. With sp at
    // 0x7FFD00001000, a push that faults at 0x7FFD00000FF8 counts as an overflow; an access
    // through a null pointer is far away and stays an access violation.
    const bool overflow = signal == SIGSEGV && fault + kStackOverflowReach >= sp && fault <= sp + kStackOverflowReach;
    const uint32_t code =
        uncaughtException.load() ? EXCEPTION_CPP : CrashExceptionCode(signal, info ? info->si_code : 0, overflow);

    // The unwind tables know the frames of code built without frame
    // pointers (an optimised build, the system's libraries); the chain of
    // frame pointers is the way where they know nothing, such as a call
    // through a null pointer.
    StackFrame frames[kMaxStackFrames];
    size_t frameCount = UnwindSignalStack(registers.ip, frames, kMaxStackFrames);
    // A single frame is just the faulting instruction and tells nothing about its callers. The
    // second walk writes over the array from its start.
    if (frameCount < 2)
        frameCount = WalkFrameChain(registers.ip, registers.fp, ProbeReadWord, nullptr, frames, kMaxStackFrames);
    uintptr_t addresses[kMaxStackFrames];
    for (size_t i = 0; i < frameCount; ++i)
        addresses[i] = frames[i].address;
    // Static, which keeps about 7 KB of results off the signal stack; the claim above lets one
    // thread get this far.
    static LogicalAddress places[kMaxStackFrames];
    GetLogicalAddresses(addresses, frameCount, places);

    ReportText text(reportBuffer, sizeof reportBuffer);
    AppendCrashReport(text, installedIdentity, code, fault, registers, frames, frameCount, places);
    // Goes out before the viewer is tried, so a viewer that cannot start does not cost the user
    // the report.
    WriteAll(STDERR_FILENO, text.Data(), text.Size());
    ShowInViewer(text);
    EndProcess(signal);
}

[[noreturn]] void OnTerminate() {
    // Called for an exception that nobody caught, and for other reasons the
    // language gives; only the first is reported as an exception.
    if (std::current_exception())
        uncaughtException.store(true);
    // Raises SIGABRT, which leads to OnFatalSignal, where the report is written.
    std::abort();
}

// Cuts a text that does not fit: of a 300-character version, the first 255 are kept. The capacity
// must be at least 1, or the subtraction would wrap.
void CopyText(char* to, size_t capacity, const char* from) {
    const size_t length = std::min(std::strlen(from), capacity - 1);
    std::memcpy(to, from, length);
    to[length] = '\0';
}

// The alternate stack of the calling thread, given back when it ends.
struct AlternateStack {
    void* memory = nullptr;
    ~AlternateStack() {
        if (!memory)
            return;
        // The kernel has to let go of the stack before its memory is unmapped; a signal in between
        // would otherwise be delivered onto memory that is gone.
        stack_t disable{};
        disable.ss_flags = SS_DISABLE;
        sigaltstack(&disable, nullptr);
        munmap(memory, kAlternateStackSize);
    }
};

// A thread that already has a stack keeps it, so repeated calls do not map more memory. The
// pointer is stored after sigaltstack has accepted the mapping; on a failure the thread goes on
// without an alternate stack and the destructor has nothing to undo.
void InstallAlternateStack(AlternateStack& stack) {
    if (stack.memory)
        return;
    void* memory = mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t alternate{};
    alternate.ss_sp = memory;
    alternate.ss_size = kAlternateStackSize;
    if (sigaltstack(&alternate, nullptr) != 0) {
        munmap(memory, kAlternateStackSize);
        return;
    }
    stack.memory = memory;
}

thread_local AlternateStack threadStack;

}  // namespace

// The numbers in si_code overlap between signals, so a code has meaning only together with its
// signal. SIGFPE with FPE_INTDIV gives 0xC0000094, for example, while a floating-point cause
// without a case of its own gets the general 0xC0000090.
uint32_t CrashExceptionCode(int signal, int code, bool stackOverflow) {
    switch (signal) {
    case SIGSEGV: return stackOverflow ? EXCEPTION_STACK_OVERFLOW : EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS: return code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
    case SIGILL:
        return code == ILL_PRVOPC || code == ILL_PRVREG ? EXCEPTION_PRIV_INSTRUCTION : EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: return EXCEPTION_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return 0xC0000095;
        case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return 0xC0000091;
        case FPE_FLTUND: return 0xC0000093;
        case FPE_FLTRES: return 0xC000008F;
        case FPE_FLTSUB: return 0xC000008C;
        default: return 0xC0000090;
        }
    default: return EXCEPTION_ABORT;
    }
}

const char* GetExceptionDescription(uint32_t code) {
    for (const Description& description : kDescriptions) {
        if (description.code == code)
            return description.text;
    }
    return "Unknown exception";
}

// The limit is tested before the character is read, so a text without a terminator can be passed
// with its length. Writing stops one byte short of the capacity: a 4-byte buffer takes 3
// characters and the terminator, and the rest is dropped without notice.
void ReportText::Append(const char* text, size_t limit) {
    for (size_t i = 0; i < limit && text[i] != '\0' && size_ + 1 < capacity_; ++i)
        data_[size_++] = text[i];
    Terminate();
}

// Collects the digits from the lowest up and writes them backwards after the padding; the do loop
// gives a zero its one digit. With 0x1F and minDigits 4 it collects F and 1, pads two zeros and
// appends 001F.
void ReportText::AppendHex(uint64_t value, int minDigits) {
    char digits[16];
    int count = 0;
    do {
        digits[count++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0 && count < 16);
    char text[17];
    int at = 0;
    for (int pad = minDigits - count; pad > 0 && at < 16; --pad)
        text[at++] = '0';
    while (count > 0 && at < 16)
        text[at++] = digits[--count];
    text[at] = '\0';
    Append(text);
}

namespace {

// What CollectFrame keeps from one frame to the next. Frames are stored once the walk has reached
// start, the interrupted instruction.
struct UnwindWalk {
    uintptr_t start = 0;
    bool started = false;
    StackFrame* frames = nullptr;
    size_t capacity = 0;
    size_t count = 0;
};

// _Unwind_Backtrace calls this for one frame after another, innermost first; _URC_NO_REASON asks
// for the next and another code stops the walk. A frame is stored before the capacity is tested,
// so the capacity must be at least 1, which UnwindSignalStack checks.
_Unwind_Reason_Code CollectFrame(_Unwind_Context* context, void* argument) {
    auto& walk = *static_cast<UnwindWalk*>(argument);
    int exact = 0;
    const uintptr_t ip = _Unwind_GetIPInfo(context, &exact);
    // The frames of the handler and of the signal's return come first.
    if (!walk.started) {
        if (ip != walk.start)
            return _URC_NO_REASON;
        walk.started = true;
    }
    if (ip == 0)
        return _URC_END_OF_STACK;
    walk.frames[walk.count++] = {ip, static_cast<uintptr_t>(_Unwind_GetCFA(context))};
    return walk.count < walk.capacity ? _URC_NO_REASON : _URC_END_OF_STACK;
}

// A stack so damaged that reading it faults ends the walk where it got to.
sigjmp_buf unwindEscape;

// Abandons the unwinder in the middle of its work and lands at the sigsetjmp in UnwindSignalStack,
// with the signal mask saved there.
void EscapeFromUnwind(int) { siglongjmp(unwindEscape, 1); }

}  // namespace

size_t UnwindSignalStack(uintptr_t ip, StackFrame* frames, size_t capacity) {
    // Static, so that the count survives the jump out of the walk: a plain local changed after
    // sigsetjmp would be indeterminate after siglongjmp. One thread at a time can therefore use
    // this function.
    static UnwindWalk walk;
    walk = UnwindWalk();
    walk.start = ip;
    walk.frames = frames;
    walk.capacity = std::min(capacity, kMaxStackFrames);
    if (walk.capacity == 0)
        return 0;
    // While the walk reads the stack, a fault there leaves it instead of
    // ending the process: the faults are unblocked (the handler of one of
    // them may be running) and lead back here.
    struct sigaction escape {};
    escape.sa_handler = EscapeFromUnwind;
    escape.sa_flags = SA_ONSTACK | SA_NODEFER;
    sigemptyset(&escape.sa_mask);
    struct sigaction before[2];
    const int faults[] = {SIGSEGV, SIGBUS};
    sigset_t unblock;
    sigset_t mask;
    sigemptyset(&unblock);
    for (size_t i = 0; i < std::size(faults); ++i) {
        sigaction(faults[i], &escape, &before[i]);
        sigaddset(&unblock, faults[i]);
    }
    pthread_sigmask(SIG_UNBLOCK, &unblock, &mask);
    if (sigsetjmp(unwindEscape, 1) == 0)
        _Unwind_Backtrace(CollectFrame, &walk);
    // Reached both after a complete walk and after the jump, so the earlier mask and actions are
    // back for the rest of the report.
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    for (size_t i = 0; i < std::size(faults); ++i)
        sigaction(faults[i], &before[i], nullptr);
    return walk.count;
}

// Relies on the x86-64 frame layout: the word at the frame pointer is the caller's frame pointer,
// and the word above it the return address. A return address is listed with the frame it was read
// from. With fp 0x1000 and a saved pointer 0x1040, the result begins (ip, 0x1000), (return
// address, 0x1000), (next return address, 0x1040).
size_t WalkFrameChain(uintptr_t ip, uintptr_t fp, ReadWordFunction read, void* context, StackFrame* frames,
                      size_t capacity) {
    if (capacity == 0)
        return 0;
    capacity = std::min(capacity, kMaxStackFrames);
    size_t count = 0;
    frames[count++] = {ip, fp};
    uintptr_t frame = fp;
    uintptr_t returnAddress = 0;
    // Code built without frame pointers may hold any value in that register; the faulting
    // instruction is then still returned as the one frame.
    if (!read(frame + sizeof(uintptr_t), returnAddress, context))
        return count;
    while (returnAddress != 0 && count < capacity) {
        frames[count++] = {returnAddress, frame};
        uintptr_t caller = 0;
        // A chain that goes downwards or leaves readable memory is broken.
        if (!read(frame, caller, context) || caller <= frame)
            break;
        frame = caller;
        if (!read(frame + sizeof(uintptr_t), returnAddress, context))
            break;
    }
    return count;
}

// "1000-3000 r-xp 00002000 08:01 77 /lib/a.so" gives start 0x1000, end 0x3000, file offset 0x2000,
// readable, and the path. The path is neither copied nor terminated, so use it with its length and
// before the line's buffer changes.
bool ParseMappedRegion(const char* line, size_t length, MappedRegion& region) {
    // "start-end perms offset dev inode   path"
    const char* at = line;
    const char* end = line + length;
    region = MappedRegion();
    if (!ParseHex(at, end, region.start) || at >= end || *at++ != '-' || !ParseHex(at, end, region.end))
        return false;
    SkipBlanks(at, end);
    if (at >= end)
        return false;
    region.readable = *at == 'r';
    SkipField(at, end);
    if (!ParseHex(at, end, region.fileOffset))
        return false;
    SkipBlanks(at, end);
    SkipField(at, end);  // device
    SkipField(at, end);  // inode
    region.path = at;
    region.pathLength = static_cast<size_t>(end - at);
    while (region.pathLength > 0 && (at[region.pathLength - 1] == '\n' || at[region.pathLength - 1] == ' '))
        --region.pathLength;
    return region.start < region.end;
}

// Section and offset are cleared first, so a false result leaves the 0:0 that the report prints
// for an unresolved address. The headers come from the loaded image, not from its file.
bool FindImageSegment(uintptr_t base, uintptr_t address, ReadWordFunction read, void* context, unsigned& section,
                      uintptr_t& offset) {
    section = 0;
    offset = 0;
    Elf64_Ehdr header;
    if (!ReadBytes(read, context, base, &header, sizeof header))
        return false;
    // Nothing further is read unless this is a 64-bit ELF header with entries of the expected
    // size. The limit of 256 keeps a damaged count from causing a long run of probes.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum > 256)
        return false;
    bool haveBias = false;
    uintptr_t bias = 0;
    unsigned loadable = 0;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        if (!ReadBytes(read, context, base + header.e_phoff + i * sizeof segment, &segment, sizeof segment))
            return false;
        if (segment.p_type != PT_LOAD)
            continue;
        ++loadable;
        // The image is mapped at `base` from its first loadable segment on.
        if (!haveBias) {
            // The bias is what loading added to the addresses in the file. If the first segment
            // has p_vaddr 0x400000 and p_offset 0 and lies at 0x400000, the bias is 0; with
            // p_vaddr 0 it equals the base. In the first case address 0x401136, in a second
            // segment at 0x401000, gives section 2 and offset 0x136.
            bias = base - static_cast<uintptr_t>(segment.p_vaddr - segment.p_offset);
            haveBias = true;
        }
        const uintptr_t relative = address - bias;
        // The size in memory can exceed the size in the file, since zero-filled data is not stored
        // there.
        const uintptr_t size = static_cast<uintptr_t>(std::max(segment.p_memsz, segment.p_filesz));
        if (relative >= segment.p_vaddr && relative <= segment.p_vaddr + size) {
            section = loadable;
            offset = relative - static_cast<uintptr_t>(segment.p_vaddr);
            return true;
        }
    }
    return false;
}

// Makes one pass over the mappings and tests all the addresses against each parsed line, so no
// list of mappings has to be kept. An address in no mapping keeps an empty module and 0:0, as do
// all of them when the maps cannot be opened. The static buffers allow one caller at a time.
void GetLogicalAddresses(const uintptr_t* addresses, size_t count, LogicalAddress* results) {
    for (size_t i = 0; i < count; ++i)
        results[i] = LogicalAddress();
    EnsureProbePipe();
    const long fd = syscall(SYS_openat, AT_FDCWD, "/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // The image a file's mappings belong to starts at its mapping of file
    // offset 0; the lines of one file follow each other.
    static char chunk[8192];
    static char imagePath[256];
    size_t imagePathLength = 0;
    uintptr_t imageBase = 0;
    bool imageReadable = false;
    size_t filled = 0;
    bool skipping = false;  // the rest of a line too long for the chunk
    for (;;) {
        const long got = SysRead(static_cast<int>(fd), chunk + filled, sizeof chunk - filled);
        if (got <= 0)
            break;
        filled += static_cast<size_t>(got);
        size_t lineStart = 0;
        for (size_t i = 0; i < filled; ++i) {
            if (chunk[i] != '\n')
                continue;
            const char* line = chunk + lineStart;
            const size_t length = i - lineStart;
            lineStart = i + 1;
            // This newline ends the long line whose start was dropped; what is left of it is not a
            // whole line and must not be parsed.
            if (skipping) {
                skipping = false;
                continue;
            }
            MappedRegion region;
            if (!ParseMappedRegion(line, length, region))
                continue;
            const size_t pathLength = std::min(region.pathLength, sizeof imagePath - 1);
            // Both sides are cut to 255 characters, the length to which imagePath is stored.
            const bool samePath = pathLength == imagePathLength && std::memcmp(region.path, imagePath, pathLength) == 0;
            // A mapping of offset 0 begins a new image, and later lines with the same path keep
            // its base. Lines of another path or of none clear it, so that an address is not
            // resolved against the wrong image. Names such as [stack] pass this test too, but
            // FindImageSegment refuses them for want of an ELF header.
            if (region.fileOffset == 0 && pathLength > 0) {
                std::memcpy(imagePath, region.path, pathLength);
                imagePath[pathLength] = '\0';
                imagePathLength = pathLength;
                imageBase = region.start;
                imageReadable = region.readable;
            } else if (!samePath) {
                imagePathLength = 0;
                imageBase = 0;
                imageReadable = false;
            }
            for (size_t a = 0; a < count; ++a) {
                if (addresses[a] < region.start || addresses[a] >= region.end)
                    continue;
                LogicalAddress& result = results[a];
                const size_t shown = std::min(region.pathLength, sizeof result.module - 1);
                std::memcpy(result.module, region.path, shown);
                result.module[shown] = '\0';
                // The module name stands even when no segment is found.
                if (imagePathLength > 0 && imageReadable)
                    FindImageSegment(imageBase, addresses[a], ProbeReadWord, nullptr, result.section, result.offset);
            }
        }
        if (lineStart == 0 && filled == sizeof chunk) {
            // A line longer than the chunk: its start is dropped.
            skipping = true;
            filled = 0;
            continue;
        }
        // Moves the unfinished last line to the front, where the next read continues it. With 8192
        // bytes filled and the last newline at index 8099, 92 bytes are kept.
        std::memmove(chunk, chunk + lineStart, filled - lineStart);
        filled -= lineStart;
    }
    SysClose(static_cast<int>(fd));
}

void AppendCrashBanner(ReportText& text, const char* versionText) {
    text.Append("Internal error! Please, send next report to ");
    text.Append(kContact);
    text.Append("\n(you can copy this text to a clipboard by right mouse click).\n\n");
    text.Append(versionText);
    text.Append("\n");
}

// The places must match the frames one to one, in the same order. The widths are minimums:
// 0x7F0012345678 is printed with all of its 12 digits.
void AppendCrashReport(ReportText& text, const CrashReportIdentity& identity, uint32_t code, uintptr_t faultAddress,
                       const CrashRegisters& registers, const StackFrame* frames, size_t frameCount,
                       const LogicalAddress* places) {
    AppendCrashBanner(text, identity.versionText);
    text.Append("Exception: ");
    text.AppendHex(code, 8);
    text.Append(" ");
    text.Append(GetExceptionDescription(code));
    text.Append("\n");

    text.Append("Mode: ");
    text.Append(identity.modeName);
    text.Append("\nFault address:0x");
    text.AppendHex(faultAddress, 8);
    const struct {
        const char* name;
        uint64_t value;
    } rows[] = {
        {"\nRIP:0x", registers.ip}, {" RBP:0x", registers.fp}, {" RSP:0x", registers.sp},
        {"\nRAX:0x", registers.ax}, {" RBX:0x", registers.bx}, {" RCX:0x", registers.cx},
        {"\nRDX:0x", registers.dx}, {" RDI:0x", registers.di}, {" RSI:0x", registers.si},
    };
    for (const auto& row : rows) {
        text.Append(row.name);
        text.AppendHex(row.value, 8);
    }
    text.Append("\n");

    text.Append("Call stack:\n");
    for (size_t i = 0; i < frameCount; ++i) {
        // A finished line looks like "00401136  7FFD00001000  0002:00000136 /usr/bin/app".
        text.AppendHex(frames[i].address, 8);
        text.Append("  ");
        text.AppendHex(frames[i].framePointer, 8);
        text.Append("  ");
        text.AppendHex(places[i].section, 4);
        text.Append(":");
        text.AppendHex(places[i].offset, 8);
        text.Append(" ");
        text.Append(places[i].module, 250);
        text.Append("\n");
    }
}

// The texts, the pipe and the stack come before the signals are taken over, so that a fault right
// after the first sigaction finds them ready.
void InstallCrashHandler(const CrashReportIdentity& identity) {
    CopyText(versionCopy, sizeof versionCopy, identity.versionText);
    CopyText(modeCopy, sizeof modeCopy, identity.modeName);
    installedIdentity.versionText = versionCopy;
    installedIdentity.modeName = modeCopy;
    EnsureProbePipe();
    InstallAlternateStack(threadStack);
    // A later call renews the texts and gives its thread a stack, but goes no further. Installing
    // twice would save OnFatalSignal as its own previous action, and a fault inside the report
    // would come back to it.
    if (installed.exchange(true))
        return;
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    // Without SA_ONSTACK the handler would be started on the used-up stack after an overflow and
    // could not run.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // A closed standard error stream must not end the report early.
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGPIPE);
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kFatalSignals[i], &action, &previousActions[i]);
    previousTerminate = std::set_terminate(OnTerminate);
}

// Has to run on the thread it is meant for, because sigaltstack sets the stack of the calling
// thread and a new thread starts without one.
void PrepareCrashStackForThread() {
    if (installed.load())
        InstallAlternateStack(threadStack);
}
