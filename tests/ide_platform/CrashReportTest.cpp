// The pieces of the crash report that run inside the signal handler: the
// exception codes and their descriptions, the report's text, the walk by the
// unwind tables and the one along the frame pointers, and finding a code
// address's module and segment. The
// handler as a whole is tested by crashing the environment
// (tests/ide_shell/CrashReportTest.cpp).
#include <gtest/gtest.h>

#include <elf.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "FramelessChain.h"
#include "platform/CrashReport.h"

namespace {

TEST(CrashReportTest, SignalsGiveTheExceptionCodesOfTheTable) {
    struct Case {
        int signal, code;
        // Passed on as the third argument: the caller decides whether a SIGSEGV came from a
        // used-up stack, which changes the code to C00000FD.
        bool overflow;
        uint32_t expected;
        // Only the beginning of the description, enough to tell the texts apart.
        const char* description;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, 0xC0000005, "The thread tried to read from or write to a virtual address"},
        {SIGSEGV, SEGV_ACCERR, true, 0xC00000FD, "The thread used up its stack"},
        {SIGFPE, FPE_INTDIV, false, 0xC0000094, "The thread tried to divide an integer value by an integer divisor"},
        {SIGFPE, FPE_INTOVF, false, 0xC0000095, "The result of an integer operation caused a carry"},
        {SIGFPE, FPE_FLTDIV, false, 0xC000008E, "The thread tried to divide a floating-point value"},
        {SIGFPE, FPE_FLTINV, false, 0xC0000090, "This exception represents any floating-point exception"},
        {SIGILL, ILL_ILLOPN, false, 0xC000001D, "The thread tried to execute an invalid instruction"},
        {SIGILL, ILL_PRVOPC, false, 0xC0000096, "The thread tried to execute an instruction whose operation"},
        {SIGBUS, BUS_ADRALN, false, 0x80000002, "The thread tried to read or write data that is misaligned"},
        {SIGBUS, BUS_ADRERR, false, 0xC0000006, "The thread tried to access a page that was not present"},
        {SIGABRT, 0, false, 0x40000015, "Unknown exception"},
    };
    for (const Case& c : cases) {
        const uint32_t code = CrashExceptionCode(c.signal, c.code, c.overflow);
        EXPECT_EQ(code, c.expected) << c.signal << " " << c.code;
        // rfind with position 0 can match only at the very start, so this is a prefix test;
        // anything but 0 means another text.
        EXPECT_EQ(std::string(GetExceptionDescription(code)).rfind(c.description, 0), 0u) << std::hex << code;
    }
    // Codes without a text of their own fall back to the unknown one, as the SIGABRT row does too.
    // The breakpoint code has a text although no signal in the table leads to it.
    EXPECT_STREQ(GetExceptionDescription(EXCEPTION_CPP), "Unknown exception");
    EXPECT_STREQ(GetExceptionDescription(0x80000003), "A breakpoint was encountered");
}

TEST(CrashReportTest, TextKeepsToItsBufferAndWritesHexAsThePrintfForms) {
    // Room for 31 characters and the terminator.
    char buffer[32];
    ReportText text(buffer, sizeof buffer);
    text.AppendHex(0xC0000094, 8);
    text.Append(" ");
    text.AppendHex(0x2A, 4);
    text.Append(" ");
    // The second argument is a minimum width: 2A is padded to 002A above, while this value keeps
    // all its 12 digits despite the 8.
    text.AppendHex(0x7FFF12345678ULL, 8);
    EXPECT_STREQ(text.Data(), "C0000094 002A 7FFF12345678");
    // The length limits what is copied, so a piece of text needs no terminator of its own.
    text.Append("0123456789", 3);
    EXPECT_STREQ(text.Data(), "C0000094 002A 7FFF12345678012");
    // 26 characters plus the 3 above make 29, so two more fit and the rest is dropped. The size
    // then counts what was stored, not what was asked for, and the terminator stays in place.
    text.Append("overflowing the buffer");
    EXPECT_EQ(text.Size(), sizeof buffer - 1);
    EXPECT_EQ(std::strlen(text.Data()), sizeof buffer - 1);
}

// A stack in a table: address to word; other addresses cannot be read.
struct FakeMemory {
    std::map<uintptr_t, uintptr_t> words;
    // Static, with the table passed as `context`, so that it can be handed over as a plain reader
    // function. On failure `value` is left alone.
    static bool Read(uintptr_t address, uintptr_t& value, void* context) {
        const auto& memory = static_cast<FakeMemory*>(context)->words;
        const auto found = memory.find(address);
        if (found == memory.end())
            return false;
        value = found->second;
        return true;
    }
    // A frame at `fp` whose caller's frame is at `caller`, returning to `ret`.
    void Frame(uintptr_t fp, uintptr_t caller, uintptr_t ret) {
        // The layout of an x86-64 frame: the caller's saved frame pointer at `fp` and the return
        // address one word above it.
        words[fp] = caller;
        words[fp + sizeof(uintptr_t)] = ret;
    }
};

std::vector<StackFrame> Walk(FakeMemory& memory, uintptr_t ip, uintptr_t fp) {
    // Larger than the limit, so a chain that is cut short was cut by the walk's own limit and not
    // by the end of this array.
    StackFrame frames[kMaxStackFrames + 4];
    const size_t count = WalkFrameChain(ip, fp, FakeMemory::Read, &memory, frames, std::size(frames));
    return std::vector<StackFrame>(frames, frames + count);
}

TEST(CrashReportTest, FrameChainEndsAtTheLimitAtABrokenLinkAndAtUnreadableMemory) {
    // A chain of 40 frames shows the faulting place and 25 callers.
    FakeMemory deep;
    // Frames lie 0x100 apart and return to 0x400000 + i, so a listed address tells which frame it
    // was read from.
    for (uintptr_t i = 0; i < 40; ++i)
        deep.Frame(0x1000 + i * 0x100, 0x1000 + (i + 1) * 0x100, 0x400000 + i);
    std::vector<StackFrame> frames = Walk(deep, 0x401234, 0x1000);
    ASSERT_EQ(frames.size(), 26u);
    EXPECT_EQ(frames[0].address, 0x401234u);
    EXPECT_EQ(frames[0].framePointer, 0x1000u);
    EXPECT_EQ(frames[1].address, 0x400000u);
    // A caller's line carries the frame pointer of the frame its return address was read from, so
    // the first two lines share 0x1000.
    EXPECT_EQ(frames[1].framePointer, 0x1000u);
    EXPECT_EQ(frames[25].address, 0x400000u + 24);

    // A caller's frame pointer below the current one: the list stops there.
    FakeMemory downwards;
    // The return address 0x500002 is still listed, because it is read from the good frame at
    // 0x2100. The link from there to 0x1F00 goes down, while callers must lie higher on the stack,
    // so that frame is not followed although it is readable. Refusing such links also keeps a
    // damaged chain from looping.
    downwards.Frame(0x2000, 0x2100, 0x500001);
    downwards.Frame(0x2100, 0x1F00, 0x500002);
    downwards.Frame(0x1F00, 0x2200, 0x500003);
    frames = Walk(downwards, 0x500000, 0x2000);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2].address, 0x500002u);

    // A return address of 0 ends the chain before its line.
    FakeMemory outermost;
    // Lists the faulting place and 0x600001; the zero found at 0x3100 adds no line.
    outermost.Frame(0x3000, 0x3100, 0x600001);
    outermost.Frame(0x3100, 0x3200, 0);
    EXPECT_EQ(Walk(outermost, 0x600000, 0x3000).size(), 2u);

    // A frame pointer into memory that cannot be read: only the first line.
    FakeMemory nothing;
    // The first line comes from the arguments alone and needs no memory.
    frames = Walk(nothing, 0x700000, 0xDEAD0000);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].framePointer, 0xDEAD0000u);
}

// A signal handler gets no argument of the test's choosing, so its results go into globals. The
// array has a fixed size because allocating inside a handler is not permitted.
StackFrame unwound[kMaxStackFrames];
size_t unwoundCount = 0;
uintptr_t interrupted = 0;

void UnwindInHandler(int, siginfo_t*, void* context) {
#if defined(__x86_64__)
    // The program counter saved at the moment of the signal, not an address inside this handler.
    // The walk is told to start its list there.
    interrupted = static_cast<uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#endif
    unwoundCount = UnwindSignalStack(interrupted, unwound, kMaxStackFrames);
}

TEST(CrashReportTest, TheUnwindTablesWalkCodeWithoutFramePointers) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "the interrupted instruction is read from x86-64 registers";
#endif
    // A signal at the end of four calls through code without frame
    // pointers, as in an optimised build: the walk starts at the interrupted
    // instruction and passes every function of the chain to its caller.
    struct sigaction handler {};
    // Holds the previous action for SIGUSR2, put back after the chain has run so that other tests
    // are not affected.
    struct sigaction before {};
    handler.sa_sigaction = UnwindInHandler;
    // Without this flag the handler would not be given the context it reads the instruction from.
    handler.sa_flags = SA_SIGINFO;
    sigemptyset(&handler.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR2, &handler, &before), 0);
    // raise() returns only after the handler has run in this thread, so the results are complete
    // on the next line.
    RunFramelessChain([] { raise(SIGUSR2); });
    sigaction(SIGUSR2, &before, nullptr);

    ASSERT_GT(unwoundCount, 6u);
    EXPECT_EQ(unwound[0].address, interrupted);
    size_t next = 0;
    // Goes from the innermost function, 3, to the outermost. `next` is not reset, so the four
    // return addresses must appear in this order, though other frames may lie between them.
    for (int function = 3; function >= 0; --function) {
        while (next < unwoundCount && unwound[next].address != framelessReturns[function])
            ++next;
        // Reaching the count means that the address was not found; the functions further out then
        // fail as well, so the first message is the one to look at.
        EXPECT_LT(next, unwoundCount) << "the return into the chain's function " << function << " is missing";
    }
    // The frames lie further up the stack the further out they are.
    for (size_t i = 1; i < unwoundCount; ++i)
        EXPECT_GE(unwound[i].framePointer, unwound[i - 1].framePointer) << i;
}

TEST(CrashReportTest, MapsLinesGiveRangeOffsetRightsAndPath) {
    // A line in the form of /proc/self/maps: range, rights, file offset, device, inode and, after
    // padding, the path.
    const std::string line = "7f12a000-7f12c000 r-xp 00002000 08:01 1234     /usr/lib/x86_64-linux-gnu/libc.so.6\n";
    MappedRegion region;
    ASSERT_TRUE(ParseMappedRegion(line.data(), line.size(), region));
    EXPECT_EQ(region.start, 0x7f12a000u);
    EXPECT_EQ(region.end, 0x7f12c000u);
    EXPECT_EQ(region.fileOffset, 0x2000u);
    EXPECT_TRUE(region.readable);
    // The path is given by its start and length; the line's newline is not part of it.
    EXPECT_EQ(std::string(region.path, region.pathLength), "/usr/lib/x86_64-linux-gnu/libc.so.6");

    const std::string anonymous = "55d0c000-55d0d000 ---p 00000000 00:00 0 ";
    // The same region is parsed into again, so the checks also show that the earlier rights and
    // path are replaced.
    ASSERT_TRUE(ParseMappedRegion(anonymous.data(), anonymous.size(), region));
    EXPECT_FALSE(region.readable);
    EXPECT_EQ(region.pathLength, 0u);
    const std::string junk = "not a mapping";
    EXPECT_FALSE(ParseMappedRegion(junk.data(), junk.size(), region));
}

TEST(CrashReportTest, ImageSegmentsAreFoundFromTheLoadedHeaders) {
    // An image loaded at 0x10000 with two loadable segments and a note.
    std::vector<uintptr_t> image(64);
    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    // The program headers follow the file header directly, which is how the two copies below lay
    // them out. Together they take 64 + 3 * 56 = 232 bytes of the 512 in the image.
    header.e_phoff = sizeof header;
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_phnum = 3;
    Elf64_Phdr segments[3]{};
    segments[0].p_type = PT_LOAD;
    segments[0].p_vaddr = 0;
    segments[0].p_filesz = segments[0].p_memsz = 0x800;
    segments[1].p_type = PT_NOTE;
    segments[2].p_type = PT_LOAD;
    segments[2].p_vaddr = 0x1000;
    segments[2].p_offset = 0x1000;
    segments[2].p_filesz = 0x300;
    // Larger than the size in the file, as for a segment that ends in zeroed data.
    segments[2].p_memsz = 0x500;
    auto* bytes = reinterpret_cast<unsigned char*>(image.data());
    std::memcpy(bytes, &header, sizeof header);
    std::memcpy(bytes + sizeof header, segments, sizeof segments);
    FakeMemory memory;
    // Only the headers become readable. The addresses looked up below have no contents behind most
    // of them, so the search has to rely on the headers alone.
    for (size_t i = 0; i < image.size(); ++i)
        memory.words[0x10000 + i * sizeof(uintptr_t)] = image[i];

    // Values that no lookup here gives, so a result left unwritten would show.
    unsigned section = 99;
    uintptr_t offset = 99;
    // 0x11480 is 0x1480 into the image, inside the segment that runs from 0x1000 to 0x1500. It
    // lies beyond the 0x300 bytes held in the file, so the size in memory is the one that counts.
    ASSERT_TRUE(FindImageSegment(0x10000, 0x11480, FakeMemory::Read, &memory, section, offset));
    EXPECT_EQ(section, 2u);  // the second loadable segment; the note does not count
    EXPECT_EQ(offset, 0x480u);
    ASSERT_TRUE(FindImageSegment(0x10000, 0x10010, FakeMemory::Read, &memory, section, offset));
    EXPECT_EQ(section, 1u);
    EXPECT_EQ(offset, 0x10u);
    // Past the end of both segments: the search fails and also sets the section to 0.
    EXPECT_FALSE(FindImageSegment(0x10000, 0x18000, FakeMemory::Read, &memory, section, offset));
    EXPECT_EQ(section, 0u);
    // Nothing is readable at 0x20000, so there is no header to start from.
    EXPECT_FALSE(FindImageSegment(0x20000, 0x20010, FakeMemory::Read, &memory, section, offset));
}

TEST(CrashReportTest, CodeAddressesResolveToThisProgramAndUnmappedOnesToNothing) {
    char self[PATH_MAX] = {};
    // readlink adds no terminator; the zeroed buffer and the byte held back provide it.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // One address in this program, one in the C library and one, 8, that is not mapped.
    const uintptr_t addresses[] = {reinterpret_cast<uintptr_t>(&CrashExceptionCode),
                                   reinterpret_cast<uintptr_t>(&getpid), 8};
    LogicalAddress places[3];
    GetLogicalAddresses(addresses, 3, places);
    EXPECT_STREQ(places[0].module, self);
    EXPECT_GE(places[0].section, 1u);
    // A generous bound that an absolute address would exceed, showing that the offset counts from
    // the segment's start.
    EXPECT_LT(places[0].offset, 64u * 1024 * 1024);
    // Only part of the name is checked, because the library's path differs between systems.
    EXPECT_NE(std::string(places[1].module).find("libc"), std::string::npos) << places[1].module;
    EXPECT_GE(places[1].section, 1u);
    EXPECT_STREQ(places[2].module, "");
    EXPECT_EQ(places[2].section, 0u);
    EXPECT_EQ(places[2].offset, 0u);
}

TEST(CrashReportTest, ReportHasBannerExceptionRegistersAndStackInTheirLayout) {
    CrashRegisters registers;
    registers.ip = 0x401000;
    registers.fp = 0x7FFC0010;
    registers.sp = 0x7FFC0000;
    registers.ax = 1;
    registers.bx = 2;
    registers.cx = 3;
    registers.dx = 4;
    registers.di = 5;
    registers.si = 6;
    const StackFrame frames[] = {{0x401000, 0x7FFC0010}, {0x402345, 0x7FFC0010}};
    // The second place is left as constructed, so the last line of the report shows how an address
    // without a module prints: zeros, and nothing after the blank.
    LogicalAddress places[2];
    std::strcpy(places[0].module, "/opt/velix/Velix");
    places[0].section = 2;
    places[0].offset = 0x1000;
    // Well above the length of the report, since ReportText silently drops what does not fit.
    char buffer[4096];
    ReportText text(buffer, sizeof buffer);
    AppendCrashReport(text, {"Version 2.01 build at Jan 1 2024", "Analysis"}, 0xC0000094, 0x401000, registers, frames,
                      2, places);
    // Addresses are padded to 8 digits and sections to 4. The whole text is compared, so any
    // change in wording, spacing or line order has to be made here as well, down to the blank that
    // ends the last line.
    const std::string expected =
        "Internal error! Please, send next report to velix-bugs@example.org\n"
        "(you can copy this text to a clipboard by right mouse click).\n\n"
        "Version 2.01 build at Jan 1 2024\n"
        "Exception: C0000094 The thread tried to divide an integer value by an integer divisor of zero\n"
        "Mode: Analysis\n"
        "Fault address:0x00401000\n"
        "RIP:0x00401000 RBP:0x7FFC0010 RSP:0x7FFC0000\n"
        "RAX:0x00000001 RBX:0x00000002 RCX:0x00000003\n"
        "RDX:0x00000004 RDI:0x00000005 RSI:0x00000006\n"
        "Call stack:\n"
        "00401000  7FFC0010  0002:00001000 /opt/velix/Velix\n"
        "00402345  7FFC0010  0000:00000000 \n";
    EXPECT_EQ(std::string(text.Data()), expected);
}

}  // namespace
