#pragma once
// The root of the compiler's object model: every construct of a source
// program has a source position, owned children, a kind and a determination
// state.
#include <list>
#include <string>

#include "driver/IncludeChain.h"

class SourceFile;

class CVelixObject {
public:
    explicit CVelixObject(int kind) : kind_(kind) {}
    virtual ~CVelixObject();
    CVelixObject(const CVelixObject&) = delete;
    CVelixObject& operator=(const CVelixObject&) = delete;

    virtual const char* GetName() const { return nullptr; }
    virtual bool Determine();

    int GetKind() const { return kind_; }
    int GetDetermineState() const { return determineState_; }

    void AddChild(CVelixObject* child) { children_.push_back(child); }
    const std::list<CVelixObject*>& GetChildren() const { return children_; }

    int GetLine() const { return line_; }
    int GetColumn() const { return column_; }
    int GetEndLine() const { return endLine_; }
    int GetEndColumn() const { return endColumn_; }
    const SourceFile* GetSourceFile() const { return sourceFile_; }
    const IncludeChain& GetIncludeChain() const { return includeChain_; }
    void SetStart(const SourceFile* file, int line, int column, const IncludeChain& chain) {
        sourceFile_ = file;
        line_ = line;
        column_ = column;
        includeChain_ = chain;
    }
    void SetEnd(int line, int column) {
        endLine_ = line;
        endColumn_ = column;
    }

protected:
    int determineState_ = 0;

private:
    int line_ = 0;
    int column_ = 0;
    int endLine_ = 0;
    int endColumn_ = 0;
    const SourceFile* sourceFile_ = nullptr;
    IncludeChain includeChain_;
    std::list<CVelixObject*> children_;
    int kind_;
};
