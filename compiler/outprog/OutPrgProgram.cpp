#include "outprog/OutPrgProgram.h"

OutPrgProgram* CreateOutputProgram(int target, CProgramObject* program) { return new OutPrgProgram(program); }
