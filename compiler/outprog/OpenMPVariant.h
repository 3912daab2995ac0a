#pragma once
// The OpenMP targets (FOPENMP, COPENMP). The operator and iteration behaviour
// of OpenMP lies in mix-ins, template layers over the class they extend, so
// that the MPI family stacks them too, e.g.
//   MPIOperator : CUDACommonOperator<OpenMPCommonOperator<OutPrgOperator>>.
// Until the OpenMP regions are placed the layers add nothing, and the family
// generates what the sequential family does.
#include "outprog/OutPrgFunction.h"
#include "outprog/OutPrgIteration.h"
#include "outprog/OutPrgOperator.h"
#include "outprog/OutPrgProgram.h"
#include "outprog/ProgramFamily.h"

// The OpenMP steps of an operator, over any operator class.
template <class Operator>
class OpenMPCommonOperator : public Operator {
public:
    using Operator::Operator;
};

// The OpenMP steps of an iteration, over any iteration class.
template <class Iteration>
class OpenMPCommonIteration : public Iteration {
public:
    using Iteration::Iteration;
};

class OpenMPProgram : public OutPrgProgram {
public:
    using OutPrgProgram::OutPrgProgram;
};

class OpenMPFunction : public OutPrgFunction {
public:
    using OutPrgFunction::OutPrgFunction;
};

class OpenMPOperator : public OpenMPCommonOperator<OutPrgOperator> {
public:
    using OpenMPCommonOperator::OpenMPCommonOperator;
};

class OpenMPIteration : public OpenMPCommonIteration<OutPrgIteration> {
public:
    using OpenMPCommonIteration::OpenMPCommonIteration;
};

class OpenMPSeqExec : public OutPrgSeqExec {
public:
    using OutPrgSeqExec::OutPrgSeqExec;
};

class OpenMPParExec : public OutPrgParExec {
public:
    using OutPrgParExec::OutPrgParExec;
};

using OpenMPFamily =
    ProgramFamilyOf<OpenMPProgram, OpenMPFunction, OpenMPOperator, OpenMPIteration, OpenMPSeqExec, OpenMPParExec>;
