// The MPI calls of the Fortran generator: every call ends with the error
// variable.
#include "codegen/CodeGeneratorF.h"
#include "model/Formula.h"

namespace {

// Writes the MPI calls of a generated Fortran program as text. Each method puts its arguments in
// the order of the Fortran MPI binding and hands them to EmitCall, which writes one CALL statement
// and breaks it to fit fixed form. Point-to-point calls run on MPI_COMM_WORLD, while the
// reductions and the broadcast accept another communicator. The start and the size query can also
// write tests that stop the program. In the generated program the start must come before the other
// calls and MPI_Finalize after them.
const char* const kFortranWorld = "MPI_COMM_WORLD";

// An empty name selects MPI_COMM_WORLD, so callers that never split need not name a communicator.
std::string FortranCommunicator(const std::string& communicator) {
    return communicator.empty() ? kFortranWorld : communicator;
}

}  // namespace

// The MPI type must agree with the type that TypeName declares for the buffer, such as
// MPI_DOUBLE_PRECISION for DOUBLE PRECISION.
std::string CodeGeneratorFMPI::DatatypeName(TypeCode type) {
    switch (type) {
    case kTypeCodeReal: return "MPI_REAL";
    case kTypeCodeInteger: return "MPI_INTEGER";
    case kTypeCodeDouble: return "MPI_DOUBLE_PRECISION";
    case kTypeCodeLogical: return "MPI_LOGICAL";
    case kTypeCodeCharacter: return "MPI_CHARACTER";
    case kTypeCodeNone:
    case kTypeCodeVoid:
    case kTypeCodeFile:
    case kTypeCodeMPIStatus:
    case kTypeCodeMPIRequest:
    case kTypeCodeMPIComm: break;
    }
    // No Fortran name contains a question mark, so an unsupported type shows up when the generated
    // program is compiled.
    return "?unsupported_type?";
}

// A failed start ends the program with a non-zero exit code: a plain STOP
// would report success.
void CodeGeneratorFMPI::EmitMPI_Init(const std::string& errorVar, const std::string& providedVar) {
    if (providedVar.empty())
        EmitCall("MPI_Init", {errorVar});
    else
        EmitCall("MPI_Init_thread", {"MPI_THREAD_SERIALIZED", providedVar, errorVar});
    EmitIfThen(errorVar, kOpNotEqual, "MPI_SUCCESS", false);
    EmitExpression("PRINT*, 'Error while calling MPI_Init. Error code: ', " + errorVar);
    // STOP is used here and not MPI_Abort, because MPI is not initialized after a failed start.
    EmitExpression("STOP 1");
    EmitEndIf();
    if (providedVar.empty())
        return;
    // MPI orders its thread levels, SINGLE < FUNNELED < SERIALIZED < MULTIPLE, so a library that
    // grants more than was asked passes this test.
    EmitIfThen(providedVar, kOpLess, "MPI_THREAD_SERIALIZED", false);
    // With IPROV as the variable this statement has 80 characters, but columns 7 to 72 hold 66. It
    // is broken after the comma behind IPROV, since the comma inside the second literal does not
    // count.
    EmitExpression("PRINT*, 'MPI provides thread level ', " + providedVar + ", ', MPI_THREAD_SERIALIZED is needed'");
    EmitExpression("FLUSH(6)");
    EmitCall("MPI_Abort", {kFortranWorld, "MPI_ERR_OTHER", errorVar});
    EmitExpression("STOP 1");
    EmitEndIf();
}

void CodeGeneratorFMPI::EmitMPI_Finalize(const std::string& errorVar) { EmitCall("MPI_Finalize", {errorVar}); }

// A synchronous send completes only once the matching receive has started, whereas MPI_Send may
// return earlier if MPI buffers the message.
void CodeGeneratorFMPI::EmitMPI_Ssend(TypeCode type, const std::string& buffer, const std::string& count,
                                      const std::string& destination, int32_t tag, const std::string& errorVar) {
    EmitCall("MPI_Ssend",
             {buffer, count, DatatypeName(type), destination, std::to_string(tag), kFortranWorld, errorVar});
}

void CodeGeneratorFMPI::EmitMPI_Send(TypeCode type, const std::string& buffer, const std::string& count,
                                     const std::string& destination, int32_t tag, const std::string& errorVar) {
    EmitCall("MPI_Send",
             {buffer, count, DatatypeName(type), destination, std::to_string(tag), kFortranWorld, errorVar});
}

// The status must be an INTEGER array of MPI_STATUS_SIZE elements, which EmitVariable declares for
// kTypeCodeMPIStatus.
void CodeGeneratorFMPI::EmitMPI_Recv(TypeCode type, const std::string& buffer, const std::string& count,
                                     const std::string& source, int32_t tag, const std::string& statusVar,
                                     const std::string& errorVar) {
    EmitCall("MPI_Recv",
             {buffer, count, DatatypeName(type), source, std::to_string(tag), kFortranWorld, statusVar, errorVar});
}

void CodeGeneratorFMPI::EmitMPI_Comm_rank(const std::string& rankVar, const std::string& errorVar) {
    EmitCall("MPI_Comm_rank", {kFortranWorld, rankVar, errorVar});
}

// A pending IF from EmitIf would cover only the CALL, not the test after it. An expected size of 0
// or less writes no test; 4 with ISIZE writes IF (ISIZE .NE. 4) THEN.
void CodeGeneratorFMPI::EmitMPI_Comm_size(const std::string& sizeVar, const std::string& errorVar,
                                          int32_t expectedSize) {
    EmitCall("MPI_Comm_size", {kFortranWorld, sizeVar, errorVar});
    if (expectedSize <= 0)
        return;
    const std::string expected = std::to_string(expectedSize);
    EmitIfThen(sizeVar, kOpNotEqual, expected, false);
    EmitExpression("PRINT*, 'Incorrect MPI-start: ISIZE=', " + sizeVar + ", ', correct value=" + expected + "'");
    // The message must be out before the processes are stopped.
    EmitExpression("FLUSH(6)");
    EmitCall("MPI_Abort", {kFortranWorld, "MPI_ERR_OTHER", errorVar});
    EmitExpression("STOP 1");
    EmitEndIf();
}

// The buffer must stay unchanged until EmitMPI_Wait has completed the same request variable.
void CodeGeneratorFMPI::EmitMPI_Isend(TypeCode type, const std::string& buffer, const std::string& count,
                                      const std::string& destination, int32_t tag, const std::string& requestVar,
                                      const std::string& errorVar) {
    EmitCall("MPI_Isend", {buffer, count, DatatypeName(type), destination, std::to_string(tag), kFortranWorld,
                           requestVar, errorVar});
}

void CodeGeneratorFMPI::EmitMPI_Wait(const std::string& requestVar, const std::string& statusVar,
                                     const std::string& errorVar) {
    EmitCall("MPI_Wait", {requestVar, statusVar, errorVar});
}

// Collective: every process of MPI_COMM_WORLD must reach this call. Processes with equal colour
// share a new communicator, ranked by key.
void CodeGeneratorFMPI::EmitMPI_Comm_split(const std::string& colour, const std::string& key,
                                           const std::string& newCommVar, const std::string& errorVar) {
    EmitCall("MPI_Comm_split", {kFortranWorld, colour, key, newCommVar, errorVar});
}

void CodeGeneratorFMPI::EmitMPI_Comm_free(const std::string& commVar, const std::string& errorVar) {
    EmitCall("MPI_Comm_free", {commVar, errorVar});
}

// The root is a rank within the chosen communicator, which after a split can differ from the rank
// in MPI_COMM_WORLD.
void CodeGeneratorFMPI::EmitMPI_Reduce(const std::string& sendBuffer, const std::string& receiveBuffer,
                                       const std::string& count, TypeCode type, ReductionId reductionKind,
                                       const std::string& root, const std::string& communicator,
                                       const std::string& errorVar) {
    EmitCall("MPI_Reduce", {sendBuffer, receiveBuffer, count, DatatypeName(type), ReductionOpName(reductionKind), root,
                            FortranCommunicator(communicator), errorVar});
}

void CodeGeneratorFMPI::EmitMPI_Allreduce(const std::string& sendBuffer, const std::string& receiveBuffer,
                                          const std::string& count, TypeCode type, ReductionId reductionKind,
                                          const std::string& communicator, const std::string& errorVar) {
    EmitCall("MPI_Allreduce", {sendBuffer, receiveBuffer, count, DatatypeName(type), ReductionOpName(reductionKind),
                               FortranCommunicator(communicator), errorVar});
}

// The root and the receivers must all execute this same call; there is no separate receive.
void CodeGeneratorFMPI::EmitMPI_Bcast(TypeCode type, const std::string& buffer, const std::string& count,
                                      const std::string& root, const std::string& communicator,
                                      const std::string& errorVar) {
    EmitCall("MPI_Bcast", {buffer, count, DatatypeName(type), root, FortranCommunicator(communicator), errorVar});
}
