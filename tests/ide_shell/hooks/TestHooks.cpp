/*
 * Turns environment variables into test behaviour at two moments of the program's life.
 * TestHookStarted picks a fault by name and queues it on the event loop, so the process dies from
 * a real signal or an uncaught exception. TestHookReportShown hands the text of the dialog to a
 * waiting test through a file and can then press OK. With the variables unset, both do nothing.
 */
#include "TestHooks.h"

#include <QFile>
#include <QString>
#include <QTimer>

#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "platform/UserPrompts.h"
#include "platform/views/PromptDialog.h"
#include "shell/MainFrame.h"

namespace {

// The faults are written so that neither the compiler nor the sanitizers of
// the test build turn them into something else.
volatile uintptr_t badAddress = 16;
// Being volatile, the limit is unknown to the compiler, which therefore cannot treat the recursion
// as endless.
volatile int recursionLimit = INT_MAX;

void AccessViolation() { *reinterpret_cast<volatile int*>(badAddress) = 1; }

void BusError() {
    // A page of an empty file has nothing behind it.
    const int fd = memfd_create("velix-test-bus", 0);
    // Mapping past the end of the file succeeds; only the read below raises SIGBUS.
    void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
    if (page == MAP_FAILED)
        std::abort();
    static_cast<void>(*static_cast<volatile char*>(page));
}

void DivideByZero() {
#if defined(__x86_64__)
    asm volatile("xorl %%ecx, %%ecx\n\tmovl $1, %%eax\n\tcltd\n\tidivl %%ecx" : : : "eax", "ecx", "edx");
#endif
}

void IllegalInstruction() { asm volatile("ud2"); }

__attribute__((noinline)) int Recurse(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth >= recursionLimit)
        return frame[0];
    // The addition after the call rules out a tail call, so each level keeps its 512 bytes until
    // the stack runs out.
    return Recurse(depth + 1) + frame[0];
}

void Fault(const QString& kind) {
    if (kind == QLatin1String("segv"))
        AccessViolation();
    else if (kind == QLatin1String("bus"))
        BusError();
    else if (kind == QLatin1String("fpe"))
        DivideByZero();
    else if (kind == QLatin1String("ill"))
        IllegalInstruction();
    else if (kind == QLatin1String("abort"))
        std::abort();
    else if (kind == QLatin1String("stack"))
        Recurse(0);
    else if (kind == QLatin1String("exception"))
        throw std::runtime_error("nobody catches this");
}

}  // namespace

void TestHookStarted(CMainFrame& frame) {
    const QString kind = qEnvironmentVariable("VELIX_TEST_CRASH");
    // A zero timer fires from the event loop, after this function has returned to its caller.
    if (!kind.isEmpty())
        QTimer::singleShot(0, &frame, [kind] { Fault(kind); });
}

void TestHookReportShown(CPromptDialog& dialog) {
    const QString path = qEnvironmentVariable("VELIX_TEST_REPORT");
    if (!path.isEmpty()) {
        // Whoever waits for the file finds it whole.
        QFile file(path + QStringLiteral(".part"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(dialog.GetText().toUtf8());
            file.close();
            // QFile::rename does not replace an existing file, so the report must not exist yet.
            file.rename(path);
        }
    }
    if (qEnvironmentVariableIsSet("VELIX_TEST_REPORT_CLOSE"))
        dialog.OnButton(IDOK);
}
