#pragma once
// The parser of one source file; the parser of the main file owns the file's
// object model.
class SourceFile;
class CProgramObject;

class SourceParser {
public:
    explicit SourceParser(SourceFile* file);
    ~SourceParser();
    SourceParser(const SourceParser&) = delete;
    SourceParser& operator=(const SourceParser&) = delete;

    bool Parse();
    CProgramObject* GetProgramScope() const { return program_; }

private:
    SourceFile* file_;
    CProgramObject* program_;
};
