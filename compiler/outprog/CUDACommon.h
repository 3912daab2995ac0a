#pragma once
// The CUDA mix-ins. The CUDA family builds its function, operator and
// iteration classes over them, and the MPI family stacks them too (under its
// CUDA switch), e.g. MPIOperator : CUDACommonOperator<OpenMPCommonOperator<
// OutPrgOperator>>. They are template layers over the class they extend, as
// the OpenMP mix-ins are.

// The CUDA steps of a function, over any function class.
template <class Function>
class CUDACommonFunction : public Function {
public:
    using Function::Function;
};

// The CUDA steps of an operator, over any operator class.
template <class Operator>
class CUDACommonOperator : public Operator {
public:
    using Operator::Operator;
};

// The CUDA steps of an iteration, over any iteration class.
template <class Iteration>
class CUDACommonIteration : public Iteration {
public:
    using Iteration::Iteration;
};
