#pragma once
// The MPI targets (CMPI, FMPI, CMPI+OPENMP, FMPI+OPENMP, CMPI+CUDA,
// CMPI+OPENMP+CUDA). Every process runs the one generated program. A main
// part that is not distributed runs its body on the root (rank 0) while the
// other processes wait in a dispatch loop for the flag of a DISTRIBUTION
// part to run together; a DISTRIBUTION main part runs on all processes from
// the start and stops when their number is not its grid's size.
//
// Each process holds the whole of every variable and computes every
// operator of the parts that all processes run; their output is written by
// the root alone, and every process reads input itself. Call graphs that no
// program can run are refused here, before anything is generated.
#include <cstdint>
#include <map>
#include <string>

#include "codegen/Command.h"
#include "outprog/CUDACommon.h"
#include "outprog/MPIGrid.h"
#include "outprog/OpenMPVariant.h"
#include "outprog/OutPrgFunction.h"
#include "outprog/OutPrgIteration.h"
#include "outprog/OutPrgOperator.h"
#include "outprog/OutPrgProgram.h"
#include "outprog/ProgramFamily.h"

class CDistributionIndex;

// Which processes run a unit's body: the root alone, all of them together,
// or, for a unit called both ways, both.
enum MPIRunsOn : int { kMPIRunsOnNone = 0, kMPIRunsOnRoot = 1, kMPIRunsOnAll = 2 };

class MPIProgram : public OutPrgProgram {
public:
    MPIProgram(CProgramObject* program, const ProgramFamily& family, CodeGenerator& generator,
               const CompilerContext& options);

    // The base build, then the processes every unit runs on, with the
    // warning and errors of the call graph.
    bool Build() override;

    bool WithOpenMP() const { return withOpenMP_; }
    bool WithCUDA() const { return withCUDA_; }

private:
    // From the main part along the calls: a DISTRIBUTION part called by the
    // root alone needs the configurator's dispatch (a warning); called where
    // all processes run, its wake-up reaches no one (an error).
    bool FindRunningProcesses();
    // Every process reads the input of a unit that all of them run: a file
    // that the program also writes might be read before the root wrote it.
    bool CheckSharedInput();

    bool withOpenMP_;
    bool withCUDA_;
};

class MPIFunction : public CUDACommonFunction<OutPrgFunction> {
public:
    using CUDACommonFunction::CUDACommonFunction;

    MPIProgram& Program() const;
    int GetRunsOn() const { return runsOn_; }
    void AddRunsOn(int runsOn) { runsOn_ |= runsOn; }
    bool RunsOnAll() const { return (runsOn_ & kMPIRunsOnAll) != 0; }

    bool Generate() override;
    // Prologue (MPI start, rank and size, dispatch or wake-up), body, epilogue.
    bool GenerateBody() override;
    bool BeginGroup() override;
    void WriteProcConfig() override;
    // Under the CUDA switch the units have C linkage, so externals do too.
    bool ExternalLinkage(const CVelixObject* external) override;

    // The run-time names, each declared on first use. In C no error
    // variable exists: its name is empty.
    std::string GetErrorName();
    std::string GetRankName();
    std::string GetSizeName();
    std::string GetStatusName();
    std::string GetProcName();
    // The rank name, with the query of the rank added at the start of the
    // body when the prologue did not ask for it.
    std::string QueriedRankName();
    // This process's coordinate along the distribution index, computed once
    // at the start of the body.
    std::string GetCoordinateName(const CDistributionIndex* index);
    int32_t NextTag() { return ++tagCounter_; }

    const ProcessGrid& GetGrid() const { return grid_; }
    const std::map<const CDistributionIndex*, DistributionInfo>& GetDistributions() const { return distributions_; }

private:
    // The ranges that the part's variables give its distribution indexes.
    void ComputeDistributions();
    void BroadcastFlag(const std::string& flag);

    int runsOn_ = kMPIRunsOnNone;
    ProcessGrid grid_;
    std::string errorName_;
    std::string rankName_;
    std::string sizeName_;
    std::string statusName_;
    std::string procName_;
    bool rankQueried_ = false;
    int32_t tagCounter_ = 0;
    std::map<const CDistributionIndex*, DistributionInfo> distributions_;
    std::map<const CDistributionIndex*, std::string> coordinates_;
    CommandPosition bodyStart_{};
};

class MPIOperator : public CUDACommonOperator<OpenMPCommonOperator<OutPrgOperator>> {
public:
    using CUDACommonOperator::CUDACommonOperator;

    // Input and output wait for the threads of the group before them.
    bool GenerateInput() override;
    // Where all processes run the unit, the root alone writes.
    bool GenerateOutput() override;
};

class MPIIteration : public OpenMPCommonIteration<OutPrgIteration> {
public:
    using OpenMPCommonIteration::OpenMPCommonIteration;
};

class MPISeqExec : public OutPrgSeqExec {
public:
    using OutPrgSeqExec::OutPrgSeqExec;
};

class MPIParExec : public OutPrgParExec {
public:
    using OutPrgParExec::OutPrgParExec;
};

using MPIFamily = ProgramFamilyOf<MPIProgram, MPIFunction, MPIOperator, MPIIteration, MPISeqExec, MPIParExec>;
