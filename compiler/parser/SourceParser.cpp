#include "parser/SourceParser.h"

#include "model/ScopeObjects.h"

SourceParser::SourceParser(SourceFile* file) : file_(file), program_(new CProgramObject) {}

SourceParser::~SourceParser() { delete program_; }

bool SourceParser::Parse() { return true; }
