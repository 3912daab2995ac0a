#include "codegen/CodeGenerator.h"

CodeGenerator* CurrentCodeGenerator = nullptr;

CodeGenerator* CreateCodeGenerator(int target) { return new CodeGenerator; }
