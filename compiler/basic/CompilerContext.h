#pragma once
// The context of one run of the compiler: options from the command line, the
// source files, the files included so far and the current file's messages.
// The driver makes one and passes it down to every phase.
#include <deque>
#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "basic/CompilerMessage.h"
#include "basic/SourceFile.h"
#include "basic/TargetLanguage.h"

class CompilerContext {
public:
    CompilerContext();

    // Streams are the console's unless a test redirects them.
    void SetStreams(std::ostream* output, std::ostream* error);
    // Back to the defaults, for running the driver more than once in a process.
    void Reset();

    bool ParseCommandLine(int argc, const char* const* argv);
    void PrintBanner();
    void PrintUsage();

    // A command-line, load or write failure: one line on the error stream.
    void FatalError(const char* text);
    void FatalErrorString(const std::string& text);
    int GetErrorFlag() const { return errorFlag_; }

    // False when the same file (by identity, not by spelling) was included
    // before in this run.
    bool AddIncludedFile(const SourceFile& file);
    const std::deque<SourceFile>& GetIncludedFiles() const { return includedFiles_; }
    // INCLUDE loads the record it has just added; records never move.
    std::deque<SourceFile>& GetIncludedFilesForUpdate() { return includedFiles_; }
    // The file included so far in this run that the path names (a link or
    // another spelling of it included), or null.
    const SourceFile* FindIncludedFile(const std::string& path) const;

    // A message equal to one the file has already (the same text at the
    // same places in a file) adds nothing and is dropped.
    void AddMessage(const CompilerMessage& message);
    const std::vector<CompilerMessage>& GetMessages() const { return messages_; }
    // The messages reported for the file so far, the repeats dropped included:
    // whether a step reported anything.
    size_t GetReportCount() const { return reportCount_; }
    bool HasErrors() const;
    // The file's messages into the error log, when one is asked for. The log
    // is an output of the file: false, with the fatal-error line, when it
    // cannot be written, and the file fails. Written once per file; a later
    // call answers the first one's result.
    bool WriteErrorLog();
    // The messages to the error stream, and into the error log unless it
    // was written already.
    void PrintMessages();
    // Ends the file: its messages go, and the next file writes its own log.
    void ClearErrors();
    // The file's error log is not to be written (it would replace a file
    // the run must not write over).
    void RefuseErrorLog() { logState_ = LogState::kRefused; }
    // "Unable to write file: " with the name and the system's reason.
    void WriteFailed(const std::string& name, const std::string& reason);

    std::ostream& Out() { return *output_; }
    // Standard output is flushed first so that a combined capture keeps order.
    std::ostream& Err();

    const std::string& GetOutputDir() const { return outputDir_; }
    std::vector<SourceFile>& GetSourceFiles() { return sourceFiles_; }
    bool IsCheckSyntax() const { return checkSyntax_; }
    bool IsHelpRequested() const { return helpRequested_; }
    bool IsDebug() const { return debug_; }
    bool IsDynAlloc() const { return dynAlloc_; }
    int GetThreadsPerBlock() const { return threadsPerBlock_; }
    TargetLanguage GetTarget() const { return target_; }
    int GetTabWidth() const { return tabWidth_; }
    const std::string& GetErrorLogName() const { return errorLogName_; }
    int GetCUDADeviceCount() const { return cudaDeviceCount_; }
    int GetCUDACalcPart() const { return cudaCalcPart_; }
    static int GetMaxGridDimension() { return 65535; }
    // The most threads a CUDA block may have.
    static constexpr int kMaxThreadsPerBlock = 1024;

    // Option setters for tests that drive later phases directly.
    void SetTarget(TargetLanguage target) { target_ = target; }
    void SetDynAlloc(bool on) { dynAlloc_ = on; }
    void SetDebug(bool on) { debug_ = on; }
    void SetThreadsPerBlock(int threads) { threadsPerBlock_ = threads; }
    void SetOutputDir(std::string dir) { outputDir_ = std::move(dir); }

private:
    bool ReadNumber(const std::string& value, int minimum, int maximum, int& result);

    int errorFlag_ = 0;
    std::ostream* output_;
    std::ostream* error_;
    bool helpRequested_ = false;
    std::string outputDir_;
    TargetLanguage target_ = kDefaultTarget;
    bool debug_ = false;
    std::vector<SourceFile> sourceFiles_;
    // A deque: source places point into these records, which must never move.
    std::deque<SourceFile> includedFiles_;
    // The included files by their identity keys, for a lookup in constant time.
    std::unordered_map<std::string, const SourceFile*> includedKeys_;
    std::vector<CompilerMessage> messages_;
    // What tells the messages apart, for each message of the list.
    std::unordered_set<std::string> messageKeys_;
    size_t reportCount_ = 0;
    enum class LogState { kNotWritten, kWritten, kFailed, kRefused };
    LogState logState_ = LogState::kNotWritten;
    int tabWidth_ = 8;
    bool dynAlloc_ = false;
    int threadsPerBlock_ = 512;
    std::string errorLogName_;
    bool checkSyntax_ = false;
    int cudaDeviceCount_ = 1;
    int cudaCalcPart_ = 50;
};
