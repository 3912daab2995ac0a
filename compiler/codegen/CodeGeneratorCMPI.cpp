// The MPI calls of the C generator. C has no error variable: the calls'
// results go unchecked except MPI_Init's, and LOGICAL values are ints.
#include "codegen/CodeGeneratorC.h"
#include "model/Formula.h"

namespace {

// Turns message-passing requests into C statements that call MPI. Most methods only arrange the
// arguments in MPI's order and hand them to EmitCall, with the type translated by DatatypeName and
// variables that MPI fills in passed by address. Initialisation and the process-count query also
// build guarded blocks with EmitIfThen and EmitEndIf, which stop the generated program when its
// start conditions are not met. Point-to-point calls use the world communicator, while reductions
// and broadcasts accept another one.
const char* const kWorld = "MPI_COMM_WORLD";

std::string Address(const std::string& name) { return "&" + name; }

// An empty name stands for the world communicator, so callers need not spell it out.
std::string Communicator(const std::string& communicator) { return communicator.empty() ? kWorld : communicator; }

}  // namespace

std::string CodeGeneratorCMPI::DatatypeName(TypeCode type) {
    // LOGICAL shares MPI_INT because TypeWord declares such variables as int; the two mappings
    // must change together. There is no default case, so a compiler can warn when a new type code
    // is not handled.
    switch (type) {
    case kTypeCodeReal: return "MPI_FLOAT";
    case kTypeCodeInteger: return "MPI_INT";
    case kTypeCodeDouble: return "MPI_DOUBLE";
    case kTypeCodeLogical: return "MPI_INT";
    case kTypeCodeCharacter: return "MPI_CHAR";
    case kTypeCodeNone:
    case kTypeCodeVoid:
    case kTypeCodeFile:
    case kTypeCodeMPIStatus:
    case kTypeCodeMPIRequest:
    case kTypeCodeMPIComm: break;
    }
    // This is not valid C, so an unsupported type stops the compilation of the generated program
    // instead of sending wrong data.
    return "?unsupported_type?";
}

// The emitted text names argc and argv, which EmitStartMainPart declares as parameters, so this
// belongs in the main unit.
void CodeGeneratorCMPI::EmitMPI_Init(const std::string& errorVar, const std::string& providedVar) {
    CloseUnitHead();
    const std::string call = providedVar.empty()
                                 ? std::string("MPI_Init(&argc,&argv)")
                                 : "MPI_Init_thread(&argc,&argv,MPI_THREAD_SERIALIZED," + Address(providedVar) + ")";
    // The call itself is the left side of the condition, giving if(MPI_Init(&argc,&argv) !=
    // MPI_SUCCESS) without a variable for the result.
    EmitIfThen(call, kOpNotEqual, "MPI_SUCCESS", false);
    WriteStatement("puts(\"Error while calling MPI_Init\");");
    WriteStatement("exit(1);");
    EmitEndIf();
    // Only the threaded form reports a level to test. The MPI standard orders the level constants,
    // which is why a plain "less than" can compare them.
    if (providedVar.empty())
        return;
    // Threads call MPI one at a time; a library that cannot promise that
    // would let the program fail at random.
    EmitIfThen(providedVar, kOpLess, "MPI_THREAD_SERIALIZED", false);
    WriteStatement("printf(\"MPI provides thread level %d, MPI_THREAD_SERIALIZED is needed\\n\", " + providedVar +
                   ");");
    WriteStatement("fflush(stdout);");
    // The abort ends the other processes too; exit alone would end just this one and could leave
    // the others waiting.
    WriteStatement("MPI_Abort(MPI_COMM_WORLD, MPI_ERR_OTHER);");
    WriteStatement("exit(1);");
    EmitEndIf();
}

void CodeGeneratorCMPI::EmitMPI_Finalize(const std::string& errorVar) {
    CloseUnitHead();
    WriteStatement("MPI_Finalize();");
}

// Buffer and count are inserted unchanged, so buffer must already be an address. With a real a,
// count 10, destination 1 and tag 5 the result is MPI_Ssend(a, 10, MPI_FLOAT, 1, 5,
// MPI_COMM_WORLD);
void CodeGeneratorCMPI::EmitMPI_Ssend(TypeCode type, const std::string& buffer, const std::string& count,
                                      const std::string& destination, int32_t tag, const std::string& errorVar) {
    EmitCall("MPI_Ssend", {buffer, count, DatatypeName(type), destination, std::to_string(tag), kWorld});
}

// Unlike MPI_Ssend, this may return before the receiver has started, but the library decides; the
// generated program must not depend on buffering.
void CodeGeneratorCMPI::EmitMPI_Send(TypeCode type, const std::string& buffer, const std::string& count,
                                     const std::string& destination, int32_t tag, const std::string& errorVar) {
    EmitCall("MPI_Send", {buffer, count, DatatypeName(type), destination, std::to_string(tag), kWorld});
}

// statusVar is a plain variable name, since its address is taken here; buffer gets no such
// treatment.
void CodeGeneratorCMPI::EmitMPI_Recv(TypeCode type, const std::string& buffer, const std::string& count,
                                     const std::string& source, int32_t tag, const std::string& statusVar,
                                     const std::string& errorVar) {
    EmitCall("MPI_Recv", {buffer, count, DatatypeName(type), source, std::to_string(tag), kWorld, Address(statusVar)});
}

void CodeGeneratorCMPI::EmitMPI_Comm_rank(const std::string& rankVar, const std::string& errorVar) {
    EmitCall("MPI_Comm_rank", {kWorld, Address(rankVar)});
}

void CodeGeneratorCMPI::EmitMPI_Comm_size(const std::string& sizeVar, const std::string& errorVar,
                                          int32_t expectedSize) {
    EmitCall("MPI_Comm_size", {kWorld, Address(sizeVar)});
    // Zero or a negative size means that any number of processes will do. For 4 the block starts
    // with if(size != 4) when sizeVar is "size".
    if (expectedSize <= 0)
        return;
    const std::string expected = std::to_string(expectedSize);
    EmitIfThen(sizeVar, kOpNotEqual, expected, false);
    WriteStatement("printf(\"Incorrect MPI-start: ISIZE=%d, correct value=" + expected + "\\n\", " + sizeVar + ");");
    // The message must be out before the processes are stopped.
    WriteStatement("fflush(stdout);");
    WriteStatement("MPI_Abort(MPI_COMM_WORLD, MPI_ERR_OTHER);");
    WriteStatement("exit(1);");
    EmitEndIf();
}

// The send is still running after this statement: the buffer must stay unchanged until
// EmitMPI_Wait has been emitted for the same requestVar.
void CodeGeneratorCMPI::EmitMPI_Isend(TypeCode type, const std::string& buffer, const std::string& count,
                                      const std::string& destination, int32_t tag, const std::string& requestVar,
                                      const std::string& errorVar) {
    EmitCall("MPI_Isend",
             {buffer, count, DatatypeName(type), destination, std::to_string(tag), kWorld, Address(requestVar)});
}

void CodeGeneratorCMPI::EmitMPI_Wait(const std::string& requestVar, const std::string& statusVar,
                                     const std::string& errorVar) {
    EmitCall("MPI_Wait", {Address(requestVar), Address(statusVar)});
}

// Collective over the world communicator, so every process has to reach it. The new communicator
// is released through EmitMPI_Comm_free.
void CodeGeneratorCMPI::EmitMPI_Comm_split(const std::string& colour, const std::string& key,
                                           const std::string& newCommVar, const std::string& errorVar) {
    EmitCall("MPI_Comm_split", {kWorld, colour, key, Address(newCommVar)});
}

void CodeGeneratorCMPI::EmitMPI_Comm_free(const std::string& commVar, const std::string& errorVar) {
    EmitCall("MPI_Comm_free", {Address(commVar)});
}

// All processes of the communicator must make this call with matching type, count and operation.
// root is a rank within that communicator, not necessarily the world rank.
void CodeGeneratorCMPI::EmitMPI_Reduce(const std::string& sendBuffer, const std::string& receiveBuffer,
                                       const std::string& count, TypeCode type, ReductionId reductionKind,
                                       const std::string& root, const std::string& communicator,
                                       const std::string& errorVar) {
    EmitCall("MPI_Reduce", {sendBuffer, receiveBuffer, count, DatatypeName(type), ReductionOpName(reductionKind), root,
                            Communicator(communicator)});
}

void CodeGeneratorCMPI::EmitMPI_Allreduce(const std::string& sendBuffer, const std::string& receiveBuffer,
                                          const std::string& count, TypeCode type, ReductionId reductionKind,
                                          const std::string& communicator, const std::string& errorVar) {
    EmitCall("MPI_Allreduce", {sendBuffer, receiveBuffer, count, DatatypeName(type), ReductionOpName(reductionKind),
                               Communicator(communicator)});
}

// One buffer serves both directions: it is read on the root and overwritten on the other
// processes.
void CodeGeneratorCMPI::EmitMPI_Bcast(TypeCode type, const std::string& buffer, const std::string& count,
                                      const std::string& root, const std::string& communicator,
                                      const std::string& errorVar) {
    EmitCall("MPI_Bcast", {buffer, count, DatatypeName(type), root, Communicator(communicator)});
}
