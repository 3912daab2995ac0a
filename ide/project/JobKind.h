#pragma once
// The kinds of job the tool runner runs, one at a time: builds (1-10),
// debugger sessions (11-99) and analyzer sessions (401-499).
#include <cstdint>

enum ToolJobKind : int32_t {
    kJobIdle = 0,
    kJobCompile = 1,
    kJobConfigure = 2,
    kJobGoAll = 11,
    kJobStepIntoAll = 12,
    kJobStepOverAll = 13,
    kJobStepOutAll = 14,
    kJobConnect = 17,
    kJobGoSelected = 18,
    kJobStepIntoSelected = 19,
    kJobStepOverSelected = 20,
    kJobStepOutSelected = 21,
    kJobPerformanceAnalysis = 401,
    kJobViewTrace = 402,
    kJobCorrectnessAnalysis = 403,
    kJobErrorsReport = 404,
    kJobFullErrorsTable = 405,
};

inline bool IsBuildJob(int32_t kind) { return kind >= 1 && kind <= 10; }
inline bool IsDebuggerJob(int32_t kind) { return kind >= 11 && kind <= 99; }
inline bool IsAnalyzerJob(int32_t kind) { return kind >= 401 && kind <= 499; }
