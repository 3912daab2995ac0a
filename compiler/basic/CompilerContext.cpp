/*
 * Holds the state of a compiler run: it turns the command line into options, records included
 * files and gathers diagnostics for the console and the error log. ParseCommandLine fills the
 * options and the source list, and reports failures through the same fatal-error path as a failed
 * write. Messages enter through AddMessage, which drops repeats, and leave through PrintMessages,
 * which also writes the log; ClearErrors then empties the list for the next file. Included files
 * and the fatal-error flag outlast ClearErrors and go with Reset.
 */
#include "basic/CompilerContext.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "basic/FileIdentity.h"
#include "basic/FileWriter.h"
#include "basic/TargetLanguage.h"

#ifndef VELIX_BUILD_DATE
#define VELIX_BUILD_DATE __DATE__
#endif

namespace {

const char* const kVersion = "0.01";

const char* const kUsageHead[] = {
    "VELIX+ compiler",
    "Usage:",
    "velixplus [options] file1 ... fileN",
    "Options are:",
    "-h, --help           - print this help and exit",
    "-o DIR               - set output dir",
    "-t <language>        - set output language, where language is:",
};
// The targets' lines come from their rows, between the head and the tail.
const char* const kUsageTail[] = {
    "-dyn-alloc           - set dynamic allocation of array variables",
    "-debug               - insert debug information",
    "-nodebug             - don't insert debug information",
    "    CUDA specific options:",
    "-threads <threads per block> - set default amount threads per block",
    "-CUDA-dev-count <number of GPUs> - set the number of GPUs used (1 by default)",
    "-CUDA-calc-part <% of GPU calculations> - set how many calculations should be",
    "               performed on GPUs (%, from 1 up to 99,",
    "               50 by default when OpenMP is used, 100 by default when no OpenMP)",
};

// The whole word must match but case is ignored, so "-cuda-dev-count" works as well as
// "-CUDA-dev-count".
bool IsOption(const std::string& argument, const char* name) { return strcasecmp(argument.c_str(), name) == 0; }

}  // namespace

CompilerContext::CompilerContext() : output_(&std::cout), error_(&std::cerr) {}

// The context keeps bare pointers and does not own the streams. Both must be non-null and outlive
// their use here, since Out and Err dereference them unchecked.
void CompilerContext::SetStreams(std::ostream* output, std::ostream* error) {
    output_ = output;
    error_ = error;
}

void CompilerContext::Reset() {
    // Assigning a fresh context puts the streams back to std::cout and std::cerr, so the current
    // pair is set aside first and restored afterwards.
    std::ostream* output = output_;
    std::ostream* error = error_;
    *this = CompilerContext();
    SetStreams(output, error);
}

std::ostream& CompilerContext::Err() {
    output_->flush();
    return *error_;
}

void CompilerContext::PrintBanner() {
    Out() << "VELIX+ compiler version " << kVersion << " built at " << VELIX_BUILD_DATE << ".\n";
}

void CompilerContext::PrintUsage() {
    for (const char* line : kUsageHead)
        Out() << line << "\n";
    // Targets are walked as plain integers from 0 to kTargetCount - 1, so the enum values must
    // stay contiguous and start at zero.
    for (int k = 0; k < kTargetCount; ++k) {
        const TargetInfo& target = GetTargetInfo(static_cast<TargetLanguage>(k));
        std::string name = target.optionName;
        if (target.number == kDefaultTarget)
            name += " (default)";
        char line[128];
        // Names are padded to 17 characters, default mark included, so that the descriptions line
        // up; a longer name pushes its description to the right. A line is cut at 127 characters.
        std::snprintf(line, sizeof line, "    %-17s- %s", name.c_str(), target.usageText);
        Out() << line << "\n";
    }
    for (const char* line : kUsageTail)
        Out() << line << "\n";
}

// A null text becomes an empty line, because building a std::string from a null pointer is
// undefined.
void CompilerContext::FatalError(const char* text) { FatalErrorString(text ? text : ""); }

// Prints and raises the flag but does not end the program: the caller has to return or carry on by
// itself.
void CompilerContext::FatalErrorString(const std::string& text) {
    Err() << text << "\n";
    error_->flush();
    errorFlag_ = 1;
}

// Writes `result` only on success, so a rejected value leaves the option as it was.
bool CompilerContext::ReadNumber(const std::string& value, int minimum, int maximum, int& result) {
    // The whole value must be a decimal number in range: trailing junk or an
    // overflow is as wrong as no number at all.
    if (value.empty())
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an older error would make
    // a good number fail.
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 10);
    // "x" leaves `end` at the start of the value, and "8x" leaves it at the 'x'; both are
    // rejected.
    if (errno != 0 || end == value.c_str() || *end != '\0')
        return false;
    // The range is tested as a long, before narrowing: where long has 64 bits, 3000000000 gets
    // through strtol but exceeds INT_MAX.
    if (number < minimum || number > maximum)
        return false;
    result = static_cast<int>(number);
    return true;
}

// A missing value or a bad number ends parsing at once, while an unknown language only raises the
// error flag, so later arguments are still read. When an option is repeated, the last one wins.
bool CompilerContext::ParseCommandLine(int argc, const char* const* argv) {
    struct ValueOption {
        const char* name;
        const char* missingText;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Options that take a value take the next argument, whatever it is.
        auto takeValue = [&](const char* missingText, std::string& value) {
            if (i + 1 >= argc) {
                FatalError(missingText);
                return false;
            }
            // Advancing the loop's own index keeps the value from being read again as an option or
            // a file: "-o -debug" sets the output dir to "-debug" and leaves debugging alone.
            value = argv[++i];
            return true;
        };
        std::string value;
        if (IsOption(argument, "-h") || IsOption(argument, "--help")) {
            helpRequested_ = true;
        } else if (IsOption(argument, "-o")) {
            if (!takeValue("Option '-o' request the output dir followed", value))
                return false;
            outputDir_ = value;
        } else if (IsOption(argument, "-t")) {
            if (!takeValue("Option '-t' request the output language type followed", value))
                return false;
            const std::optional<TargetLanguage> target = FindTargetByName(value);
            // The previous target stays in place here; the raised flag makes the final return
            // false.
            if (!target)
                FatalErrorString("Illegal output language: " + value);
            else
                target_ = *target;
        } else if (IsOption(argument, "-dyn-alloc")) {
            dynAlloc_ = true;
        } else if (IsOption(argument, "-debug")) {
            debug_ = true;
        } else if (IsOption(argument, "-nodebug")) {
            debug_ = false;
        } else if (IsOption(argument, "-err-log")) {
            if (!takeValue("Option '-err-log' request the filename followed", value))
                return false;
            errorLogName_ = value;
        } else if (IsOption(argument, "-threads")) {
            if (!takeValue("Option '-threads' request the number of threads followed", value))
                return false;
            if (!ReadNumber(value, 1, INT_MAX, threadsPerBlock_)) {
                FatalError("The number of threads is incorrect");
                return false;
            }
        } else if (IsOption(argument, "-check-syntax")) {
            checkSyntax_ = true;
        } else if (IsOption(argument, "-CUDA-dev-count")) {
            if (!takeValue("Option '-CUDA-dev-count' request the number of GPUs followed", value))
                return false;
            if (!ReadNumber(value, 1, INT_MAX, cudaDeviceCount_)) {
                FatalError("The number of CUDA devices is incorrect");
                return false;
            }
        } else if (IsOption(argument, "-CUDA-calc-part")) {
            if (!takeValue("Option '-CUDA-calc-part' request the % of GPUs calculation part followed", value))
                return false;
            if (!ReadNumber(value, 1, 99, cudaCalcPart_)) {
                FatalError("The number of % of GPUs calculation part is incorrect");
                return false;
            }
        } else {
            // Whatever matches no option is taken as a source file name, in command-line order.
            sourceFiles_.emplace_back(argument);
        }
    }
    // A block of threads is halved in the staged reductions of a kernel.
    const TargetInfo& target = GetTargetInfo(target_);
    // The thread checks wait for the end of the loop because -t and -threads may come in either
    // order.
    const bool cudaTarget = target.family == ProgramFamilyId::kCUDA || target.cudaSwitch;
    // n & (n - 1) clears the lowest set bit, which leaves zero only for a power of two: 512 & 511
    // is 0, but 768 & 767 is 512 and is refused.
    if (cudaTarget && (threadsPerBlock_ & (threadsPerBlock_ - 1)) != 0) {
        FatalErrorString("The number of threads per block must be a power of two for the target " +
                         std::string(target.optionName) + ": " + std::to_string(threadsPerBlock_));
        return false;
    }
    // No device starts a block of more threads, and the kernels' shared
    // arrays, one value per thread, would not fit its shared memory.
    if (cudaTarget && threadsPerBlock_ > kMaxThreadsPerBlock) {
        // 1024 itself is accepted; 2048 is a power of two, so it passes the check above and stops
        // here.
        FatalErrorString("The number of threads per block must be at most " + std::to_string(kMaxThreadsPerBlock) +
                         " for the target " + std::string(target.optionName) + ": " + std::to_string(threadsPerBlock_));
        return false;
    }
    return errorFlag_ == 0;
}

bool CompilerContext::AddIncludedFile(const SourceFile& file) {
    // By identity, so that links (to a folder or to the file) and other
    // spellings of the path still find one file.
    const auto [entry, added] = includedKeys_.emplace(FileIdentity(file.GetName()).Key(), nullptr);
    // The key goes in with a null pointer first, so one lookup both tests for a repeat and
    // reserves the entry.
    if (!added)
        return false;
    includedFiles_.push_back(file);
    // The map points at the deque's own copy, not at the caller's `file`. Appending to a deque
    // does not move its elements, so earlier pointers stay good.
    entry->second = &includedFiles_.back();
    return true;
}

const SourceFile* CompilerContext::FindIncludedFile(const std::string& path) const {
    const auto found = includedKeys_.find(FileIdentity(path).Key());
    return found == includedKeys_.end() ? nullptr : found->second;
}

namespace {

void AppendPlaceKey(const SourcePlace& place, std::string& key) {
    key += std::to_string(reinterpret_cast<std::uintptr_t>(place.file)) + ':' + std::to_string(place.line) + ':' +
           std::to_string(place.column) + ':' + std::to_string(place.endColumn);
    for (size_t k = 0; k < place.includes.size(); ++k)
        key += '<' + std::to_string(reinterpret_cast<std::uintptr_t>(place.includes.files[k])) + ':' +
               std::to_string(place.includes.lines[k]);
    key += '|';
}

}  // namespace

void CompilerContext::AddMessage(const CompilerMessage& message) {
    // The same fault met twice (an index that two loops run over, say) is
    // reported once; a message without a place has nothing to tell it by.
    ++reportCount_;
    if (!message.First().file) {
        messages_.push_back(message);
        return;
    }
    // The text goes last because it may itself contain the separators. Keys hold the columns as
    // reported, so converting the stored messages for printing does not disturb later comparisons.
    std::string key = std::to_string(message.GetSeverity()) + '|';
    AppendPlaceKey(message.First(), key);
    AppendPlaceKey(message.Second(), key);
    key += message.GetText();
    if (!messageKeys_.insert(std::move(key)).second)
        return;
    messages_.push_back(message);
}

// Warnings do not count, and neither do fatal errors, which raise errorFlag_ without entering this
// list.
bool CompilerContext::HasErrors() const {
    for (const CompilerMessage& message : messages_)
        if (message.IsError())
            return true;
    return false;
}

bool CompilerContext::WriteErrorLog() {
    // Runs once per file, because any result moves the state away from kNotWritten. A file without
    // messages still gets its log, with empty content.
    if (logState_ == LogState::kNotWritten && !errorLogName_.empty()) {
        std::string log;
        for (CompilerMessage& message : messages_)
            log += message.FormatLog(tabWidth_);
        std::string reason;
        // The log may be one of the console streams (/dev/stderr): what was
        // printed goes first.
        output_->flush();
        error_->flush();
        logState_ = WriteOutputFile(errorLogName_, log, &reason) ? LogState::kWritten : LogState::kFailed;
        if (logState_ == LogState::kFailed)
            WriteFailed(errorLogName_, reason);
    }
    // True also when no log was asked for; a refused log gives false without a line being printed
    // here.
    return logState_ != LogState::kFailed && logState_ != LogState::kRefused;
}

// The log result is not returned: a failure shows in the error flag, and in a later WriteErrorLog
// call, which repeats the stored answer.
void CompilerContext::PrintMessages() {
    std::ostream& err = Err();
    for (CompilerMessage& message : messages_)
        err << message.FormatConsole(tabWidth_);
    err.flush();
    WriteErrorLog();
}

void CompilerContext::ClearErrors() {
    messages_.clear();
    // The keys must go together with the messages, or an equal message reported later would be
    // dropped although the list no longer holds it.
    messageKeys_.clear();
    reportCount_ = 0;
    // This also lifts a refusal, so RefuseErrorLog has to be called again for each file it
    // concerns.
    logState_ = LogState::kNotWritten;
}

void CompilerContext::WriteFailed(const std::string& name, const std::string& reason) {
    FatalErrorString("Unable to write file: " + name + ": " + reason);
}
