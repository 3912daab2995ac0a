// The MPI calls of the C and Fortran generators: names, argument lists with
// the datatype and reduction tables, the world communicator for an empty
// one, the checks around the start of MPI and the process count; and no MPI
// text from a generator without MPI.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CodegenTestSupport.h"
#include "codegen/CodeGeneratorC.h"
#include "codegen/CodeGeneratorF.h"

namespace {

using Lines = std::vector<std::string>;

// The lines the commands give inside a part, without the file head and the
// part's head and end.
template <typename Generator>
Lines PartBodyText(const std::function<void(CodeGenerator&)>& add) {
    // Builds a fresh generator for each run, so nothing recorded for one body can reach the next.
    // The commands become lines in ReplayCommands, which therefore has to come before GetLines.
    const auto lines = [](const std::function<void(CodeGenerator&)>& body) {
        Replayed<Generator> generator;
        generator.AddStartPart("P", 0);
        body(generator);
        generator.AddEndPart();
        generator.ReplayCommands();
        return generator.GetLines();
    };
    // An empty part gives the lines that any body is wrapped in, so the expected texts need not
    // repeat the file head or the part's own lines.
    const Lines empty = lines([](CodeGenerator&) {});
    const Lines all = lines(add);
    // The empty part's lines stand around the body's.
    size_t head = 0;
    // Counts the lines both texts share from the start. The bound is checked on the empty text
    // alone, because a body adds lines and takes none away. With no added lines the loop runs to
    // the end of the empty text, and the result below is empty.
    while (head < empty.size() && all[head] == empty[head])
        ++head;
    // What is left of the empty text must follow the body: with 6 lines in the empty part and 5 of
    // them shared, the tail is 1 line, and the body is what lies between.
    const size_t tail = empty.size() - head;
    return Lines(all.begin() + static_cast<std::ptrdiff_t>(head), all.end() - static_cast<std::ptrdiff_t>(tail));
}

struct EmitterCase {
    const char* name;
    // Adds the commands of the case. It takes the base class, so one function feeds the C and the
    // Fortran generators alike.
    std::function<void(CodeGenerator&)> add;
    Lines c;
    Lines fortran;
};

// Lets a failing case print its name, where googletest would otherwise print the bytes of the
// struct.
void PrintTo(const EmitterCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
const EmitterCase kCases[] = {
    {"Finalize", [](CodeGenerator& g) { g.AddMPI_Finalize("IERROR"); },
     {"\tMPI_Finalize();"},
     {"      CALL MPI_Finalize(IERROR)"}},
    {"SsendReal", [](CodeGenerator& g) { g.AddMPI_Ssend(kTypeCodeReal, "a", "10", "1", 3, "IERROR"); },
     {"\tMPI_Ssend(a, 10, MPI_FLOAT, 1, 3, MPI_COMM_WORLD);"},
     {"      CALL MPI_Ssend(a,10,MPI_REAL,1,3,MPI_COMM_WORLD,IERROR)"}},
    {"SendInteger", [](CodeGenerator& g) { g.AddMPI_Send(kTypeCodeInteger, "n", "1", "0", 4, "IERROR"); },
     {"\tMPI_Send(n, 1, MPI_INT, 0, 4, MPI_COMM_WORLD);"},
     {"      CALL MPI_Send(n,1,MPI_INTEGER,0,4,MPI_COMM_WORLD,IERROR)"}},
    {"RecvDouble", [](CodeGenerator& g) { g.AddMPI_Recv(kTypeCodeDouble, "b", "n", "IPROC", 5, "STTS", "IERROR"); },
     {"\tMPI_Recv(b, n, MPI_DOUBLE, IPROC, 5, MPI_COMM_WORLD, &STTS);"},
     {"      CALL MPI_Recv(b,n,MPI_DOUBLE_PRECISION,IPROC,5,MPI_COMM_WORLD,STTS",
      "     >,IERROR)"}},
    {"CommRank", [](CodeGenerator& g) { g.AddMPI_Comm_rank("IPROC_ID", "IERROR"); },
     {"\tMPI_Comm_rank(MPI_COMM_WORLD, &IPROC_ID);"},
     {"      CALL MPI_Comm_rank(MPI_COMM_WORLD,IPROC_ID,IERROR)"}},
    {"CommSizeUnchecked", [](CodeGenerator& g) { g.AddMPI_Comm_size("ISIZE", "IERROR", 0); },
     {"\tMPI_Comm_size(MPI_COMM_WORLD, &ISIZE);"},
     {"      CALL MPI_Comm_size(MPI_COMM_WORLD,ISIZE,IERROR)"}},
    {"CommSizeChecked", [](CodeGenerator& g) { g.AddMPI_Comm_size("NPROC", "IERROR", 4); },
     {"\tMPI_Comm_size(MPI_COMM_WORLD, &NPROC);",
      "\tif(NPROC != 4) ",
      "\t{",
      "\t\tprintf(\"Incorrect MPI-start: ISIZE=%d, correct value=4\\n\", NPROC);",
      "\t\tfflush(stdout);",
      "\t\tMPI_Abort(MPI_COMM_WORLD, MPI_ERR_OTHER);",
      "\t\texit(1);",
      "\t}"},
     {"      CALL MPI_Comm_size(MPI_COMM_WORLD,NPROC,IERROR)",
      "      IF (NPROC .NE. 4) THEN",
      "      PRINT*, 'Incorrect MPI-start: ISIZE=', NPROC, ', correct value=4'",
      "      FLUSH(6)",
      "      CALL MPI_Abort(MPI_COMM_WORLD,MPI_ERR_OTHER,IERROR)",
      "      STOP 1",
      "      END IF"}},
    {"IsendLogical", [](CodeGenerator& g) { g.AddMPI_Isend(kTypeCodeLogical, "f", "2", "3", 6, "IREQUEST", "IERROR"); },
     {"\tMPI_Isend(f, 2, MPI_INT, 3, 6, MPI_COMM_WORLD, &IREQUEST);"},
     {"      CALL MPI_Isend(f,2,MPI_LOGICAL,3,6,MPI_COMM_WORLD,IREQUEST,IERROR)"}},
    {"Wait", [](CodeGenerator& g) { g.AddMPI_Wait("IREQUEST", "STTS", "IERROR"); },
     {"\tMPI_Wait(&IREQUEST, &STTS);"},
     {"      CALL MPI_Wait(IREQUEST,STTS,IERROR)"}},
    {"CommSplit", [](CodeGenerator& g) { g.AddMPI_Comm_split("IMATR_j*4", "IPROC_ID", "Comm", "IERROR"); },
     {"\tMPI_Comm_split(MPI_COMM_WORLD, IMATR_j*4, IPROC_ID, &Comm);"},
     {"      CALL MPI_Comm_split(MPI_COMM_WORLD,IMATR_j*4,IPROC_ID,Comm,IERROR)"}},
    {"CommFree", [](CodeGenerator& g) { g.AddMPI_Comm_free("Comm", "IERROR"); },
     {"\tMPI_Comm_free(&Comm);"},
     {"      CALL MPI_Comm_free(Comm,IERROR)"}},
    {"ReduceInTheWorld", [](CodeGenerator& g) { g.AddMPI_Reduce("s", "G", "1", kTypeCodeReal, kReductionSum, "0", "", "IERROR"); },
     {"\tMPI_Reduce(s, G, 1, MPI_FLOAT, MPI_SUM, 0, MPI_COMM_WORLD);"},
     {"      CALL MPI_Reduce(s,G,1,MPI_REAL,MPI_SUM,0,MPI_COMM_WORLD,IERROR)"}},
    {"ReduceInAGroup", [](CodeGenerator& g) { g.AddMPI_Reduce("s", "G", "1", kTypeCodeDouble, kReductionMult, "0", "Comm", "IERROR"); },
     {"\tMPI_Reduce(s, G, 1, MPI_DOUBLE, MPI_PROD, 0, Comm);"},
     {"      CALL MPI_Reduce(s,G,1,MPI_DOUBLE_PRECISION,MPI_PROD,0,Comm,IERROR)"}},
    {"AllreduceMinMax", [](CodeGenerator& g) {
         // The first call gives no communicator and the second names one, so the case shows
         // MPI_COMM_WORLD filled in for the empty text and "Comm1" taken over as written. Two
         // calls in one body also show that they come out in the order they were added.
         g.AddMPI_Allreduce("s", "G", "1", kTypeCodeInteger, kReductionMin, "", "IERROR");
         g.AddMPI_Allreduce("s", "G", "1", kTypeCodeInteger, kReductionMax, "Comm1", "IERROR");
     },
     {"\tMPI_Allreduce(s, G, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);",
      "\tMPI_Allreduce(s, G, 1, MPI_INT, MPI_MAX, Comm1);"},
     {"      CALL MPI_Allreduce(s,G,1,MPI_INTEGER,MPI_MIN,MPI_COMM_WORLD,IERROR",
      "     >)",
      "      CALL MPI_Allreduce(s,G,1,MPI_INTEGER,MPI_MAX,Comm1,IERROR)"}},
    {"UnknownType", [](CodeGenerator& g) { g.AddMPI_Allreduce("s", "G", "1", kTypeCodeFile, kReductionSum, "", "E"); },
     {"\tMPI_Allreduce(s, G, 1, ?unsupported_type?, MPI_SUM, MPI_COMM_WORLD);"},
     {"      CALL MPI_Allreduce(s,G,1,?unsupported_type?,MPI_SUM,MPI_COMM_WORLD",
      "     >,E)"}},
    {"BcastCharacter", [](CodeGenerator& g) { g.AddMPI_Bcast(kTypeCodeCharacter, "t", "8", "2", "", "IERROR"); },
     {"\tMPI_Bcast(t, 8, MPI_CHAR, 2, MPI_COMM_WORLD);"},
     {"      CALL MPI_Bcast(t,8,MPI_CHARACTER,2,MPI_COMM_WORLD,IERROR)"}},
};
// clang-format on

class MPIEmitters : public ::testing::TestWithParam<EmitterCase> {};

// Runs one case through five generators and compares whole line lists, so an extra or a lost line
// fails as well as a wrong one. The calls stand outside a parallel region here, which is why the
// OpenMP variants add no directive around them.
TEST_P(MPIEmitters, CAndFortranCalls) {
    const EmitterCase& c = GetParam();
    EXPECT_EQ(PartBodyText<CodeGeneratorCMPI>(c.add), c.c);
    EXPECT_EQ(PartBodyText<CodeGeneratorFMPI>(c.add), c.fortran);
    // The variants with OpenMP and CUDA write the same calls.
    EXPECT_EQ(PartBodyText<CodeGeneratorCMPIOpenMP>(c.add), c.c);
    EXPECT_EQ(PartBodyText<CodeGeneratorCMPICUDA>(c.add), c.c);
    EXPECT_EQ(PartBodyText<CodeGeneratorFMPIOpenMP>(c.add), c.fortran);
}

// The case name becomes part of the test name, so it has to be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Calls, MPIEmitters, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EmitterCase>& info) { return info.param.name; });

// Reuses the table with an empty expectation. This covers the checks too: the process count test
// with its print and abort must vanish along with the MPI_Comm_size call it belongs to. The case
// name is added to the message because the loop is one single test.
TEST(MPIEmitters, GeneratorsWithoutMPIWriteNoMPIText) {
    for (const EmitterCase& c : kCases) {
        EXPECT_EQ(PartBodyText<CodeGeneratorC>(c.add), Lines{}) << c.name;
        EXPECT_EQ(PartBodyText<CodeGeneratorF>(c.add), Lines{}) << c.name;
        EXPECT_EQ(PartBodyText<CodeGeneratorCOpenMP>(c.add), Lines{}) << c.name;
    }
}

// The second argument of AddMPI_Init makes the difference: without it the text is a plain
// MPI_Init, with it MPI_Init_thread, followed by a test of the level that was granted.
TEST(MPIEmitters, StartWithAndWithoutThreads) {
    const auto plain = [](CodeGenerator& g) { g.AddMPI_Init("IERROR"); };
    const auto threaded = [](CodeGenerator& g) { g.AddMPI_Init("IERROR", "IPROVIDED"); };
    // C tests MPI_Init's own result, with no error variable.
    EXPECT_EQ(PartBodyText<CodeGeneratorCMPI>(plain),
              (Lines{"\tif(MPI_Init(&argc,&argv) != MPI_SUCCESS) ", "\t{",
                     "\t\tputs(\"Error while calling MPI_Init\");", "\t\texit(1);", "\t}"}));
    // The Fortran call returns its status through the last argument, so the test is a separate IF
    // after the call, and the message can print the code.
    EXPECT_EQ(
        PartBodyText<CodeGeneratorFMPI>(plain),
        (Lines{"      CALL MPI_Init(IERROR)", "      IF (IERROR .NE. MPI_SUCCESS) THEN",
               "      PRINT*, 'Error while calling MPI_Init. Error code: ', IERROR", "      STOP 1", "      END IF"}));
    // Threads need MPI_THREAD_SERIALIZED at least.
    EXPECT_EQ(PartBodyText<CodeGeneratorCMPIOpenMP>(threaded),
              (Lines{"\tif(MPI_Init_thread(&argc,&argv,MPI_THREAD_SERIALIZED,&IPROVIDED) != MPI_SUCCESS) ", "\t{",
                     "\t\tputs(\"Error while calling MPI_Init\");", "\t\texit(1);", "\t}",
                     "\tif(IPROVIDED < MPI_THREAD_SERIALIZED) ", "\t{",
                     "\t\tprintf(\"MPI provides thread level %d, MPI_THREAD_SERIALIZED is needed\\n\", IPROVIDED);",
                     "\t\tfflush(stdout);", "\t\tMPI_Abort(MPI_COMM_WORLD, MPI_ERR_OTHER);", "\t\texit(1);", "\t}"}));
    // MPI defines its thread levels as increasing integers, so a less-than test refuses every
    // level below the one needed. This second check comes after the one on IERROR, since the
    // provided level has a meaning only once the start has succeeded. It ends with MPI_Abort
    // because MPI is running by then, while a failed start just stops. The long PRINT is continued
    // with a mark in column 6.
    EXPECT_EQ(PartBodyText<CodeGeneratorFMPIOpenMP>(threaded),
              (Lines{"      CALL MPI_Init_thread(MPI_THREAD_SERIALIZED,IPROVIDED,IERROR)",
                     "      IF (IERROR .NE. MPI_SUCCESS) THEN",
                     "      PRINT*, 'Error while calling MPI_Init. Error code: ', IERROR", "      STOP 1",
                     "      END IF", "      IF (IPROVIDED .LT. MPI_THREAD_SERIALIZED) THEN",
                     "      PRINT*, 'MPI provides thread level ', IPROVIDED,",
                     "     > ', MPI_THREAD_SERIALIZED is needed'", "      FLUSH(6)",
                     "      CALL MPI_Abort(MPI_COMM_WORLD,MPI_ERR_OTHER,IERROR)", "      STOP 1", "      END IF"}));
}

// Under threads an MPI call runs on one thread, and the single region that
// holds it ends with a barrier even where the next code would not ask one:
// the threads read what the call received. Such a region is written as a
// master region and a barrier.
TEST(MPIEmitters, CallsUnderThreadsRunInASingleThatWaits) {
    // No AddOpenMP_SetWait is called in this sequence, so the barrier in the expected text comes
    // from the MPI command itself.
    const auto received = [](CodeGenerator& g) {
        g.AddOpenMP_EnsureParallel();
        g.AddOpenMP_EnsureNotParallelOrSingle();
        // The buffer text is passed on as given: "&n" shows up unchanged in the Fortran call as
        // well. The C generator adds an ampersand of its own to results such as a request, a
        // status or a rank, not to buffers.
        g.AddMPI_Bcast(kTypeCodeInteger, "&n", "1", "0", "", "IERROR");
        g.AddOpenMP_EnsureParallel();
        // With no private names and no reduction variable the directive has no clauses, and the
        // reduction kind leaves no trace.
        g.AddOpenMP_Do({}, "", kReductionSum);
        g.AddOpenMP_EndDo();
        g.AddOpenMP_EnsureNotParallel();
    };
    // The loop directive is nowait because the parallel region closes right after it, and the end
    // of a region is a barrier by itself. The one barrier written is the one after the master
    // region, which has none of its own.
    EXPECT_EQ(PartBodyText<CodeGeneratorCMPIOpenMP>(received),
              (Lines{"\t#pragma omp parallel", "\t{", "\t\t#pragma omp master", "\t\t{",
                     "\t\t\tMPI_Bcast(&n, 1, MPI_INT, 0, MPI_COMM_WORLD);", "\t\t}", "\t\t#pragma omp barrier",
                     "\t\t#pragma omp for nowait", "\t}"}));
    // The same regions in Fortran, where NOWAIT goes on the END DO line.
    EXPECT_EQ(PartBodyText<CodeGeneratorFMPIOpenMP>(received),
              (Lines{"!$OMP PARALLEL", "!$OMP MASTER", "      CALL MPI_Bcast(&n,1,MPI_INTEGER,0,MPI_COMM_WORLD,IERROR)",
                     "!$OMP END MASTER", "!$OMP BARRIER", "!$OMP DO", "!$OMP END DO NOWAIT", "!$OMP END PARALLEL"}));
}

// A call that every thread of a region would make is a fault of the model
// that placed it, caught before any text is written.
TEST(MPIEmittersDeathTest, CallSharedByThreadsIsRefused) {
    // Differs from the sequence above by the missing AddOpenMP_EnsureNotParallelOrSingle, so the
    // region is still shared by all threads when the send is added.
    const auto shared = [](CodeGenerator& g) {
        g.AddOpenMP_EnsureParallel();
        g.AddMPI_Send(kTypeCodeInteger, "n", "1", "0", 4, "IERROR");
        g.AddOpenMP_EnsureNotParallel();
    };
    // In a debug build the statement has to end the process with this message. With NDEBUG defined
    // the macro just runs the statement and checks nothing, so the refusal is tested in debug
    // builds alone.
    EXPECT_DEBUG_DEATH(PartBodyText<CodeGeneratorCMPIOpenMP>(shared),
                       "an MPI call inside a parallel region runs on one thread");
    EXPECT_DEBUG_DEATH(PartBodyText<CodeGeneratorFMPIOpenMP>(shared),
                       "an MPI call inside a parallel region runs on one thread");
}

}  // namespace
