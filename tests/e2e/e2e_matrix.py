#!/usr/bin/env python3
"""The e2e matrix: every program on every target that applies, in one table.

  e2e_matrix.py cmake OUT.cmake    writes the table as CTest tests (run by CMake)
  e2e_matrix.py list [--all]       prints the table: test, labels, command

A row is one program, a column one target with its run configuration; each
cell is one CTest test that runs a command of e2e_run.py, so the runners
stay those of e2e_run.py, e2e_cuda.py and e2e_mpi.py:

  CSEQ, FSEQ          translate: gcc -x c and g++, gfortran -x f77, against
                      expected/NAME.py; their runs are kept as the reference
                      of every other target (a CTest fixture), and the FSEQ
                      numbers must agree with the CSEQ ones
  COPENMP, FOPENMP    openmp: 1, 2 and 8 threads, the 8 repeated
  CCUDA               cuda: nvcc -cubin and the CPU stand-in
  CMPI, FMPI,         mpi: mpirun on 1 and 3 processes, or on the grid of a
  CMPI+OPENMP, ...    DISTRIBUTION main part (and once on a wrong count);
                      the OpenMP targets on 2 and 8 threads

The programs are the shipped examples and the cases with expected/NAME.py,
and the MPI cases under mpi/, which have no expected numbers and are
compared with their CSEQ run alone. Every test carries the label e2e; those
outside the representative slice below also carry the label long, which
`make test` leaves out and `make test-all` (or ctest -L e2e) runs. A missing toolchain makes a test end with exit code 77: skipped.
"""
import argparse
import os
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

TARGETS = ["CSEQ", "FSEQ", "COPENMP", "FOPENMP", "CCUDA", "CMPI", "FMPI",
           "CMPI+OPENMP", "FMPI+OPENMP", "CMPI+CUDA", "CMPI+OPENMP+CUDA"]
MPI_TARGETS = TARGETS[5:]
# Counts of processes of the MPI programs that are not started on any count:
# a DISTRIBUTION main part runs on its grid and stops on another count, a
# DISTRIBUTION part called by the root stops on another count than its own.
GRIDS = {"mpigrid": ("4", 3), "mpidispatch": ("2", 4), "mpistencil": ("4", 2), "mpijacobi": ("4", 0),
         "mpicorners": ("4", 0), "mpioneblock": ("2", 0), "mpireduce": ("4", 0), "mpireplicated": ("4", 0),
         "mpiresidual": ("3", 0), "mpijacobitol": ("4", 0), "mpiscatter": ("4", 2), "mpicallblocks": ("4", 0),
         "mpirowsums": ("4", 0), "mpinbsums": ("4", 0), "mpinbresidual": ("3", 0), "mpipartinput": ("3", 0),
         "mpipartgrid": ("4", 0), "mpipoint": ("4", 0), "mpipoint2": ("2", 0), "mpipoint1": ("1", 0),
         "mpifunc": ("3", 0), "mpicouple": ("3", 0), "mpiowner": ("4", 3),
         "mpistepcall": ("3", 2), "mpirereads": ("3", 0), "mpirereadswhole": ("3", 0), "mpiruntimebig": ("3", 0),
         "mpidispatchgrid": ("4", 3), "mpisumgrid": ("4", 0), "mpiruntimepointbig": ("3", 0),
         "mpiruntimestencilbig": ("3", 0), "mpishapesbig": ("3", 0), "mpidispatchbig": ("3", 0),
         "mpidispatchrereads": ("3", 2), "mpistepsums": ("3", 0)}
# The MPI cases translated once per count of processes, their grid made that
# count: the blocks of ranges sized at run time on every count. A cell of the
# representative slice takes the whole block and an uneven split; its twin
# with the even counts (".evengrids") is labelled long.
REGRID = {"mpiruntime", "mpiruntimesmall", "mpidispatchruntime", "mpiruntimepoint", "mpiruntimeout",
          "mpiruntimestencil", "mpiruntimein", "mpishapes", "mpiplanes", "mpipieces"}
REGRID_COUNTS = "1,2,3,4"
REGRID_SLICE_COUNTS = "1,3"
REGRID_EVEN_COUNTS = "2,4"
# The MPI cases whose root calls a DISTRIBUTION part: they run configured, and
# unconfigured they must stop.
UNCONFIGURED = {"mpidispatch", "mpidispatchgrid"}
# The MPI cases whose every process must hold only its block, with the size
# in megabytes of the arrays of the whole problem.
BLOCKS = {"mpifunc": 16, "mpiruntimebig": 16, "mpiruntimepointbig": 16, "mpiruntimestencilbig": 16,
          "mpishapesbig": 36, "mpidispatchbig": 32}
# Of those, the cases whose root holds the arrays of a main part that is not
# distributed: the check leaves the root out.
ROOT_WHOLE = {"mpidispatchbig"}
PROCESSES = "1,3"

# Cells beyond one per program and target, as (program, target, name, options).
EXTRA = (
    # The sequential programs with allocated arrays.
    [("*", target, "dyn-alloc", ["--dyn-alloc"]) for target in ("CSEQ", "FSEQ")]
    # The races the OpenMP programs must not have, also with allocated arrays.
    + [(name, target, "dyn-alloc", ["--dyn-alloc"]) for name in ("ompminmax", "ompfunc", "ompsubarg", "jacobi", "shadows")
       for target in ("COPENMP", "FOPENMP")]
    # Blocks of 128 threads: ranges that fill no whole block, from 0, with
    # several blocks; reductions of four stages, also over ranges sized at run time.
    + [(name, "CCUDA", "threads128", ["--threads", "128"])
       for name in ("cudaranges", "cudaindexes", "jacobi", "cudared", "cudaiter", "cudaredstep", "cudaruntime",
                    "cudacolumns")]
    # Blocks of one thread, which combine nothing: reductions stay loops.
    + [(name, "CCUDA", "threads1", ["--threads", "1"]) for name in ("reduction", "jacobi", "cudacondred")]
    + [(name, "CCUDA", "dyn-alloc", ["--dyn-alloc"])
       for name in ("condplace", "jacobi", "parts", "arrayparams", "ompsubarg", "cudaiter", "cudafuncs",
                    "cudaparity", "cudaguards", "cudaalternate", "cudaredstep", "cudaruntime", "cudacolumns",
                    "cudacover")]
    + [(name, target, "dyn-alloc", ["--dyn-alloc"]) for name in ("parts", "jacobi", "mpicorners", "mpiscatter",
                                                                  "mpicallblocks", "mpinbsums", "mpinbresidual",
                                                                  "mpirereads", "mpidispatchgrid")
       for target in ("CMPI", "FMPI")]
    # Threads release the neighbours' values only once all have left the loops.
    + [(name, target, "dyn-alloc", ["--dyn-alloc"]) for name in ("mpiscatter", "mpicallblocks", "mpinbresidual")
       for target in ("CMPI+OPENMP", "FMPI+OPENMP")]
)

# The representative slice that `make test` runs: every program on the
# sequential target of its language (with -dyn-alloc the examples); on each
# other target the programs below, in their language where the target comes
# in C and Fortran (PAIRED), and the extra cells but those of CUDA with
# -dyn-alloc and, with -dyn-alloc on the MPI targets, but one program a
# target (MPI_DYN_ALLOC_SLICE). Of the MPI family (the MPI targets alone,
# with threads and with CUDA) a program runs on one target of those below
# that take it (mpi_target). The rest is labelled long. iopacked, input whose
# fields touch as Fortran writes them, runs on every Fortran target, whose
# reading routines must take the numbers that C's fscanf takes (the C targets
# read it in the long cells).
EXAMPLE_FOLDER = os.path.join(ROOT, "examples")
# The MPI cases whose loops and reductions the threads of each process share
# beside the plain MPI targets: stencils, reductions, a tolerance loop,
# distributed calls and input spread over the grid.
HYBRID_MPI_CASES = ("mpijacobitol", "mpistencil", "mpigrid", "mpidispatch", "mpiscatter", "mpicallblocks",
                    "mpinbresidual", "mpireduce", "mpirowsums")
# Extra cells left to the long slice: 300,000 points through the stand-in
# in blocks of 128 threads.
LONG_EXTRAS = {("cudaruntime", "threads128"), ("cudacolumns", "threads128")}
# Allocated arrays on the MPI targets: one program each in the slice (halos at
# corners; a dispatched grid; threads over a neighbour's residual; blocks
# scattered and gathered), the others in the long slice.
MPI_DYN_ALLOC_SLICE = {"CMPI": "mpicorners", "FMPI": "mpidispatchgrid", "CMPI+OPENMP": "mpinbresidual",
                       "FMPI+OPENMP": "mpiscatter"}
# Cells that the patterns of SLICE take in, left to the long slice: the input
# of a part sized at run time with threads, and the million-point stencil
# (its blocks check) on all but CMPI.
LONG_CELLS = {("mpiruntimein", "CMPI+OPENMP"), ("mpiruntimein", "FMPI+OPENMP"),
              ("mpiruntimestencilbig", "FMPI"), ("mpiruntimestencilbig", "CMPI+OPENMP"),
              ("mpiruntimestencilbig", "FMPI+OPENMP")}
# The blocks of dispatched parts on a million points beyond CMPI, those of
# the shapes of a DISTRIBUTION main part beyond CMPI and CMPI+CUDA, and a
# dispatched part that reads what it writes beyond CMPI and FMPI go to the
# long slice too.
LONG_CELLS |= {("mpidispatchbig", target) for target in ("FMPI", "CMPI+OPENMP", "FMPI+OPENMP", "CMPI+CUDA",
                                                         "CMPI+OPENMP+CUDA")}
LONG_CELLS |= {("mpishapesbig", "FMPI")}
LONG_CELLS |= {("mpidispatchrereads", target) for target in ("CMPI+OPENMP", "FMPI+OPENMP", "CMPI+CUDA",
                                                             "CMPI+OPENMP+CUDA")}
# numbertexts: constants read back bit for bit, once per family of targets.
SLICE = {
    "COPENMP": ("example", "omp*", "shadows", "numbertexts"),
    "FOPENMP": ("example", "omp*", "shadows", "iopacked"),
    "CCUDA": ("cuda*", "jacobi", "parts", "weights", "numbertexts"),
    # mpiowner: single points read outside loops, broadcast by their owners;
    # mpistepcall: a DISTRIBUTED part given the previous step's blocks;
    # mpirereads*: the root reads back for all what it wrote.
    # mpiruntime*: blocks of a part sized at run time, on 1 and 3 processes (2 and 4 in the long slice);
    # mpidispatch*: DISTRIBUTION parts that the root calls, through the dispatch.
    # mpishapes: the shapes that hold blocks in a DISTRIBUTION main part, on 1 and 3 processes.
    # lrmodify: ranges widened by LEFT and RIGHT, gathered whole by the root.
    # mpiplanes: a 3-D stencil spread along Fortran's fastest index, on 1 and 3 processes;
    # mpipieces: blocks whose interiors differ between the processes, along the fastest index.
    "CMPI": ("example", "mpi", "mpiowner", "mpistepcall", "mpirereads*", "mpiruntime*", "mpidispatch*",
             "mpishapes", "lrmodify", "numbertexts"),
    "FMPI": ("example", "mpi", "iopacked", "mpiowner", "mpistepcall", "mpirereads*", "mpiruntime*",
             "mpidispatch*", "lrmodify", "mpiplanes", "mpipieces"),
    # mpipoint*: single points of a distributed range, reduced in the owner's test;
    # ompperpoint: FUNCTIONs called per point run without regions of their own;
    # ompruntimered: reductions inside a loop that one thread runs.
    "CMPI+OPENMP": HYBRID_MPI_CASES + ("jacobi", "parts", "reduction", "mpipoint*", "mpiowner", "mpistepcall",
                                       "mpiruntime*", "mpidispatch*", "ompperpoint", "mpishapes", "ompruntimered"),
    "FMPI+OPENMP": HYBRID_MPI_CASES + ("jacobi", "parts", "reduction", "mpipoint*", "mpiowner", "mpistepcall",
                                       "iopacked", "mpiruntime*", "mpidispatch*", "ompperpoint", "ompruntimered"),
    # cudafuncs: CUDA PARTs that take their arrays with device pointers and guards;
    # cudacover: CUDA PARTs whose parameters take the first points of longer arrays;
    # mpifunc, mpishapesbig: every process holds only its blocks.
    "CMPI+CUDA": ("jacobi", "parts", "cudared", "cudafuncs", "cudacover", "mpidispatch*", "mpigrid", "mpifunc",
                  "mpishapesbig", "cudaunits"),
    "CMPI+OPENMP+CUDA": ("jacobi", "parts", "cudared", "cudafuncs", "mpidispatch*", "mpigrid"),
}


def programs():
    """(name, kind) of every program: example, case or mpi."""
    found = []
    for script in sorted(os.listdir(os.path.join(HERE, "expected"))):
        if script.endswith(".py"):
            name = script[:-3]
            example = os.path.exists(os.path.join(EXAMPLE_FOLDER, name + ".hop"))
            found.append((name, "example" if example else "case"))
    for source in sorted(os.listdir(os.path.join(HERE, "mpi"))):
        if source.endswith(".hop"):
            found.append((source[:-4], "mpi"))
    return found


def runner(name, target, options, regrid_counts=REGRID_COUNTS):
    """The e2e_run.py command of one cell, after its common options."""
    if target in ("CSEQ", "FSEQ"):
        return ["translate", name, "--target", target] + options
    if target in ("COPENMP", "FOPENMP"):
        return ["openmp", name, "--target", target] + options
    if target == "CCUDA":
        return ["cuda", name] + options
    np, wrong = GRIDS.get(name, (PROCESSES, 0))
    blocks = ["--blocks", str(BLOCKS[name])] if name in BLOCKS else []
    if name in ROOT_WHOLE:
        blocks.append("--root-whole")
    if name in REGRID:
        np = regrid_counts
        blocks.append("--regrid")
    if name in UNCONFIGURED:
        blocks.append("--unconfigured")
    return (["mpi", name, "--target", target, "--np", np] + (["--wrong-np", str(wrong)] if wrong else []) + blocks +
            options)


# The targets that come in a C and a Fortran form: make test runs each
# program in one language of each such family (language), the other in the
# long slice; a target that names the program itself runs it whatever its
# language. The other targets' programs run on CSEQ too, which CTest adds as
# their reference.
PAIRED = {"CSEQ": "C", "FSEQ": "F", "COPENMP": "C", "FOPENMP": "F", "CMPI": "C", "FMPI": "F",
          "CMPI+OPENMP": "C", "FMPI+OPENMP": "F"}


PARTNERS = {"COPENMP": "FOPENMP", "FOPENMP": "COPENMP", "CMPI": "FMPI", "FMPI": "CMPI",
            "CMPI+OPENMP": "FMPI+OPENMP", "FMPI+OPENMP": "CMPI+OPENMP"}


def language(name):
    """The language of make test's cells of a program in the paired families:
    C for the CUDA programs, whose runs compare with CSEQ; for the others
    half and half, fixed by the name."""
    if name.startswith("cuda"):
        return "C"
    return "CF"[zlib.crc32(name.encode()) % 2]


def in_slice(name, kind, target, extra):
    """Whether make test runs the cell; cells outside carry the label long."""
    in_language = PAIRED.get(target, language(name)) == language(name)
    if target in ("CSEQ", "FSEQ"):
        return in_language and (not extra or kind == "example")
    if extra == "dyn-alloc" and target in MPI_TARGETS:
        return MPI_DYN_ALLOC_SLICE.get(target) == name
    if extra:
        return (in_language and not (target == "CCUDA" and extra == "dyn-alloc") and
                (name, extra) not in LONG_EXTRAS)
    if target in MPI_TARGETS:
        return target == mpi_target(name, kind)
    return named_for(name, kind, target)


def mpi_target(name, kind):
    """The one target of the MPI family (plain, with threads, with CUDA) on
    which make test runs a program, of those whose list names it: one whose
    list names the program itself before one that takes it by kind or
    pattern; among equals one fixed by the name, so that every target keeps
    its share of the programs."""
    candidates = [target for target in MPI_TARGETS if named_for(name, kind, target)]
    exact = [target for target in candidates if name in SLICE[target]]
    chosen = exact or candidates
    return chosen[zlib.crc32(("mpi " + name).encode()) % len(chosen)] if chosen else None


def named_for(name, kind, target):
    """Whether the list of a target other than the sequential ones takes
    the program, in the target's language."""
    in_language = PAIRED.get(target, language(name)) == language(name)
    if (name, target) in LONG_CELLS:
        return False
    # A program that only one target of a pair names runs there in any case.
    partner = PARTNERS.get(target)
    named_alone = name in SLICE[target] and not (partner and name in SLICE[partner])
    for chosen in SLICE[target]:
        if chosen == name and named_alone:
            return True
        if in_language and (chosen == name or chosen == kind or
                            (chosen.endswith("*") and name.startswith(chosen[:-1]))):
            return True
    return False


def cells():
    """(test name, labels, e2e_run.py arguments, fixtures set up, fixtures required)."""
    table = []
    everything = programs()
    kinds = dict(everything)
    for name, kind in everything:
        for target in TARGETS:
            table.append((name, kind, target, None, []))
    for name, target, extra, options in EXTRA:
        for program in ([n for n, k in everything if k != "mpi"] if name == "*" else [name]):
            table.append((program, kinds[program], target, extra, options))
    for name, kind, target, extra, options in table:
        test = "e2e.%s.%s%s" % (name, target, "." + extra if extra else "")
        sliced = in_slice(name, kind, target, extra)
        labels = ["e2e"] + ([] if sliced else ["long"])
        sequential = target in ("CSEQ", "FSEQ")
        setup = ["ref.%s.%s" % (name, target)] if sequential and not extra else []
        # The other targets read the kept run of the sequential target of
        # their language. FSEQ compares its numbers with those of CSEQ where
        # no expected numbers are written; elsewhere both compare with those.
        if sequential:
            required = ["ref.%s.CSEQ" % name] if target == "FSEQ" and not extra and kind == "mpi" else []
        else:
            required = ["ref.%s.%s" % (name, "FSEQ" if target.startswith("F") else "CSEQ")]
        if name in REGRID and target in MPI_TARGETS and sliced:
            yield test, labels, runner(name, target, options, REGRID_SLICE_COUNTS), setup, required
            yield (test + ".evengrids", ["e2e", "long"], runner(name, target, options, REGRID_EVEN_COUNTS), setup,
                   required)
            continue
        yield test, labels, runner(name, target, options), setup, required


def write_cmake(path):
    lines = ["# Written by e2e_matrix.py from its table: do not edit."]
    for test, labels, arguments, setup, required in cells():
        lines.append("add_test(NAME %s COMMAND ${e2e_matrix_command} %s)" % (test, " ".join(quote(a) for a in arguments)))
        properties = ['LABELS "%s"' % ";".join(labels), "TIMEOUT ${e2e_matrix_timeout}", "SKIP_RETURN_CODE 77"]
        if setup:
            properties.append('FIXTURES_SETUP "%s"' % ";".join(setup))
        if required:
            properties.append('FIXTURES_REQUIRED "%s"' % ";".join(required))
        lines.append("set_tests_properties(%s PROPERTIES %s)" % (test, " ".join(properties)))
    text = "\n".join(lines) + "\n"
    if os.path.exists(path):
        with open(path) as old:
            if old.read() == text:
                return
    with open(path, "w") as out:
        out.write(text)


def quote(argument):
    return '"%s"' % argument if any(c in argument for c in " ;+") else argument


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    cmake = commands.add_parser("cmake")
    cmake.add_argument("output")
    listing = commands.add_parser("list")
    listing.add_argument("--all", action="store_true", help="also the cells labelled long")
    args = parser.parse_args()
    if args.command == "cmake":
        write_cmake(args.output)
        return 0
    for test, labels, arguments, _, _ in cells():
        if args.all or "long" not in labels:
            print("%-40s %-8s %s" % (test, ",".join(labels), " ".join(arguments)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
