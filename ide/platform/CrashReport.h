#pragma once
// The crash report. When a fatal signal (a bad memory access, a division by
// zero, an illegal instruction, a bus error, an abort, a stack overflow) or
// an exception that nobody catches ends the environment, it writes a report
// of the fault: a banner with the version, the exception code and its
// description, the faulting thread's registers and its call stack. The
// report is put together inside the signal handler with async-signal-safe
// calls only, into buffers made at installation; it goes to the standard
// error stream and, on a pipe, to a second copy of the program started with
// `kCrashReportOption`, which shows it in a dialog the user can copy from.
// The faulting process then ends by its signal. Nothing is written to any
// file.
//
// The codes are those of the exception table the report has always used:
// SIGSEGV is 0xC0000005, a stack overflow 0xC00000FD, an integer division
// by zero 0xC0000094, and so on; an abort is 0x40000015 and an uncaught C++
// exception 0xE06D7363, both "Unknown exception".
#include <cstddef>
#include <cstdint>

// The option that starts the program as the report's viewer, the report on
// its standard input.
inline constexpr char kCrashReportOption[] = "--crash-report";

enum : uint32_t {
    EXCEPTION_ACCESS_VIOLATION = 0xC0000005,
    EXCEPTION_IN_PAGE_ERROR = 0xC0000006,
    EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001D,
    EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008E,
    EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094,
    EXCEPTION_PRIV_INSTRUCTION = 0xC0000096,
    EXCEPTION_STACK_OVERFLOW = 0xC00000FD,
    EXCEPTION_DATATYPE_MISALIGNMENT = 0x80000002,
    EXCEPTION_ABORT = 0x40000015,
    EXCEPTION_CPP = 0xE06D7363,
};

// The exception code of a fatal signal with its si_code; `stackOverflow`
// for a SIGSEGV at the end of the stack.
uint32_t CrashExceptionCode(int signal, int code, bool stackOverflow);
// The description of an exception code; "Unknown exception" for codes
// outside the table.
const char* GetExceptionDescription(uint32_t code);

// A report being written into a fixed buffer: appending never allocates and
// stops at the buffer's end.
class ReportText {
public:
    ReportText(char* buffer, size_t capacity) : data_(buffer), capacity_(capacity) { Terminate(); }
    void Append(const char* text, size_t limit = SIZE_MAX);
    // Upper-case hexadecimal digits, at least `minDigits` of them.
    void AppendHex(uint64_t value, int minDigits);
    const char* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    void Terminate() { data_[size_ < capacity_ ? size_ : capacity_ - 1] = '\0'; }

    char* data_;
    size_t capacity_;
    size_t size_ = 0;
};

// The registers of the faulting thread that the report shows.
struct CrashRegisters {
    uint64_t ip = 0, fp = 0, sp = 0;
    uint64_t ax = 0, bx = 0, cx = 0, dx = 0, di = 0, si = 0;
};

// Reads one machine word; false when the memory cannot be read.
using ReadWordFunction = bool (*)(uintptr_t address, uintptr_t& value, void* context);

// One line of the call stack: a code address and where its frame lies (the
// frame pointer, or the frame address the unwind tables give).
struct StackFrame {
    uintptr_t address = 0;
    uintptr_t framePointer = 0;
};
inline constexpr size_t kMaxStackFrames = 26;

// Walks the stack of the thread that runs a signal handler by the unwind
// tables, from the interrupted instruction `ip` (the signal's context) to
// the outermost frame: each frame's code address (the exact instruction for
// the interrupted frame, return addresses for the others) and its canonical
// frame address; at most kMaxStackFrames frames. Returns the number written,
// 0 when the walk never reached `ip` (no unwind information there). Call it
// from the handler only, where the signal's frame lies on the stack.
size_t UnwindSignalStack(uintptr_t ip, StackFrame* frames, size_t capacity);

// Follows the chain of frame pointers from the faulting instruction: the
// first frame is (ip, fp), then each return address with its frame pointer,
// while the return address is not 0, the next frame pointer lies above the
// current one and the memory can be read; at most kMaxStackFrames frames.
// Returns the number of frames written.
size_t WalkFrameChain(uintptr_t ip, uintptr_t fp, ReadWordFunction read, void* context, StackFrame* frames,
                      size_t capacity);

// Where a code address lies: the module (the mapping's path, at most 250
// characters) and the loadable segment of its image, counted from 1, with
// the offset in it; segment 0 and offset 0 when the image cannot be read.
struct LogicalAddress {
    char module[251] = {};
    unsigned section = 0;
    uintptr_t offset = 0;
};

// One line of /proc/<pid>/maps: start, end, file offset, readable, path.
struct MappedRegion {
    uintptr_t start = 0;
    uintptr_t end = 0;
    uintptr_t fileOffset = 0;
    bool readable = false;
    const char* path = nullptr;  // points into the line; empty when none
    size_t pathLength = 0;
};
// False for a line that is no mapping.
bool ParseMappedRegion(const char* line, size_t length, MappedRegion& region);

// Finds the segment of an ELF image loaded at `base` that holds `address`,
// reading the image's headers through `read`. False when the headers cannot
// be read or no segment holds it.
bool FindImageSegment(uintptr_t base, uintptr_t address, ReadWordFunction read, void* context, unsigned& section,
                      uintptr_t& offset);

// Resolves each address against the process's mappings (read from
// /proc/self/maps) and the images' headers. Async-signal-safe once the
// handler is installed.
void GetLogicalAddresses(const uintptr_t* addresses, size_t count, LogicalAddress* results);

// What the banner of every report says, fixed when the handler is installed.
struct CrashReportIdentity {
    const char* versionText = "";
    const char* modeName = "";  // "Velix" or "Analysis"
};
// The banner: the request to send the report, the copy hint and the version.
void AppendCrashBanner(ReportText& text, const char* versionText);
// The whole report of a fault.
void AppendCrashReport(ReportText& text, const CrashReportIdentity& identity, uint32_t code, uintptr_t faultAddress,
                       const CrashRegisters& registers, const StackFrame* frames, size_t frameCount,
                       const LogicalAddress* places);

// Installs the handler of the fatal signals and of std::terminate, with an
// alternate signal stack for the calling thread, and keeps the actions that
// were in place before (a fault inside the report goes to them).
void InstallCrashHandler(const CrashReportIdentity& identity);
// Gives the calling thread an alternate signal stack, so that its stack
// overflow is reported too; the stack goes when the thread ends. Does
// nothing before InstallCrashHandler.
void PrepareCrashStackForThread();
