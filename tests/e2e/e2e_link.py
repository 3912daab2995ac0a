"""Units translated apart and linked, a command of e2e_run.py.

  e2e_run.py link NAME --target T [--part-target T2] [--np N,N,...]
      tests/e2e/link/NAME/ holds several sources: the one with the MAIN PART
      is translated with -t T, every other one by a velixplus run of its own
      with -t T2 (T when not given). Hand-written CUDA files there (*.cu, the
      device code a user supplies) join them. nvcc compiles the device code
      of every file apart with relocatable device code (-rdc=true -cubin,
      -ccbin mpicxx for an MPI target) and links it (-dlink): the device link
      check. The CPU stand-in of the CUDA runtime compiles every file apart
      as well, g++ (mpicxx) links the objects, host code and all, and the
      program runs (under mpirun on each count of --np for
      an MPI target). Every run must print the numbers of link/NAME/expected.py,
      computed there independently.
      Hand-written C files (*.c) are compiled by gcc (mpicc for an MPI
      target) and join the objects of the stand-in's link; hand-written
      Fortran files (*.f) are compiled by gfortran (mpif90) and join those of a Fortran
      target. A target without CUDA
      (CSEQ, COPENMP, CMPI, CMPI+OPENMP, FMPI...) compiles every file apart
      with gcc or mpicc (mpicxx for the C++ text of CMPI+OPENMP+CUDA,
      gfortran or mpif90 for Fortran, -fopenmp for OpenMP), links the
      objects with that compiler and runs the program the same way. The MPI
      texts go through tests/e2e/fake_configurator.py together, so that the
      dispatch of the main part's file calls the DISTRIBUTION parts of the
      others.
      Exit code 77 (skipped) when nvcc for a CUDA target, gcc or gfortran,
      or for an MPI target mpicc, mpicxx, mpif90 or mpirun, is not found.
"""
import glob
import importlib.util
import os
import shutil
import sys

import e2e_cuda
import e2e_mpi
import fake_configurator

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "cuda_standin"))
import standin_build  # noqa: E402
LINKED = os.path.join(HERE, "link")


def load_expected(folder):
    spec = importlib.util.spec_from_file_location("expected_link", os.path.join(folder, "expected.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.expected()


def translate_apart(h, args, sources, folder):
    """One velixplus run per source; answers the generated files."""
    generated = []
    for source in sources:
        with open(source, errors="replace") as text:
            main = "MAIN PART" in text.read()
        target = args.target if main else (args.part_target or args.target)
        done = h.run([args.velixplus, "-t", target, "-o", folder, source], folder, h.TRANSLATE_TIMEOUT, "velixplus")
        if "OK" not in done.stdout.split():
            raise h.Failure("velixplus -t %s did not print OK for %s:\n%s%s" % (target, source, done.stdout, done.stderr))
        name = os.path.splitext(os.path.basename(source))[0]
        generated.append(os.path.join(folder, "%s.%s" % (name, h.EXTENSIONS[target])))
    return generated


def prepare(h, args):
    """The case's folder and expected numbers, a fresh work folder named by
    the targets, and the units translated apart into it."""
    source_folder = os.path.join(LINKED, args.name)
    expected = load_expected(source_folder)
    suffix = "-".join(t for t in (args.target, args.part_target) if t)
    folder = h.fresh_folder(os.path.join(args.work, "link-%s-%s" % (args.name, suffix)))
    generated = translate_apart(h, args, sorted(glob.glob(os.path.join(source_folder, "*.hop"))), folder)
    if "MPI" in args.target or "MPI" in (args.part_target or ""):
        fake_configurator.configure_files(generated)
    return source_folder, expected, suffix, folder, generated


def c_objects(h, folder, sources, mpi):
    """Compiles the hand-written C files apart; answers their objects."""
    objects = []
    for number, path in enumerate(sources):
        objects.append("hand%d.o" % number)
        h.run(["mpicc" if mpi else "gcc", "-x", "c", "-c"] + h.C_ERRORS + ["-o", objects[-1], path], folder,
              h.COMPILE_TIMEOUT, "the C build of " + os.path.basename(path))
    return objects


def fortran_objects(h, folder, sources, mpi):
    """Compiles the hand-written Fortran files apart; answers their objects."""
    objects = []
    for number, path in enumerate(sources):
        objects.append("handf%d.o" % number)
        h.run(["mpif90" if mpi else "gfortran", "-x", "f77", "-c", "-Wall", "-Werror", "-o", objects[-1], path],
              folder, h.COMPILE_TIMEOUT, "the Fortran build of " + os.path.basename(path))
    return objects


def run_linked(h, args, program, folder, expected, source_folder, mpi, what):
    """Runs the linked program (under mpirun on each count of --np for an MPI
    target) against the expected numbers."""
    if not mpi:
        found = h.outputs_of(program, os.path.join(folder, "run"), expected, source_folder)
        h.check_outputs(found, expected, what)
        return
    data = [os.path.join(source_folder, name) for name in expected.get("data", [])]
    for count in [int(n) for n in args.np.split(",")]:
        where = "%s on %d processes" % (what, count)
        code, out, err, _ = e2e_mpi.run_raw(h, ["mpirun", "-np", str(count), program],
                                            os.path.join(folder, "run_%d" % count), data,
                                            dict(os.environ, **e2e_mpi.MPI_ENVIRONMENT), e2e_mpi.MPI_RUN_TIMEOUT, where)
        if code != 0:
            raise h.Failure("%s failed with exit code %d:\n--- stdout\n%s--- stderr\n%s" % (where, code, out, err))
        h.check_outputs({"stdout": h.read_values(out)}, expected, where)


def link_without_cuda(h, args, mpi):
    """The targets without CUDA: each file compiled apart by the C compiler
    of its target, linked and run."""
    fortran = args.target.startswith("F")
    tools = ((["mpif90"] if fortran else ["mpicc", "mpicxx"]) + ["mpirun"] if mpi
             else ["gfortran" if fortran else "gcc"])
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing:
        print("skipped: %s not found" % ", ".join(missing))
        sys.exit(e2e_cuda.SKIPPED)
    source_folder, expected, suffix, folder, generated = prepare(h, args)
    openmp = ["-fopenmp"] if "OPENMP" in args.target else []
    # The generated units' subscripts are checked, as in the matrix.
    checks = h.FORTRAN_CHECKS if fortran else h.SANITIZERS
    objects = []
    cplusplus = False
    for number, path in enumerate(generated):
        # CMPI+OPENMP+CUDA writes C++ that gives its units C linkage.
        with open(path, errors="replace") as text:
            unit_cplusplus = 'extern "C"' in text.read()
        cplusplus = cplusplus or unit_cplusplus
        if fortran:
            compiler = (["mpif90", "-x", "f77"] + e2e_mpi.fortran_mismatch_flag() if mpi
                        else ["gfortran", "-x", "f77"])
        elif unit_cplusplus:
            compiler = ["mpicxx", "-x", "c++"] + e2e_mpi.SKIP_CXX_BINDINGS
        else:
            compiler = ["mpicc" if mpi else "gcc", "-x", "c"] + h.C_ERRORS
        objects.append("unit%d.o" % number)
        h.run(compiler + openmp + checks + ["-c", "-o", objects[-1], path], folder, h.COMPILE_TIMEOUT,
              "the build of " + os.path.basename(path))
    objects += c_objects(h, folder, sorted(glob.glob(os.path.join(source_folder, "*.c"))), mpi)
    if fortran:
        objects += fortran_objects(h, folder, sorted(glob.glob(os.path.join(source_folder, "*.f"))), mpi)
        linker = "mpif90" if mpi else "gfortran"
    else:
        linker = ("mpicxx" if cplusplus else "mpicc") if mpi else "gcc"
    h.run([linker] + openmp + checks + ["-o", "prog"] + objects + ["-lm"], folder, h.COMPILE_TIMEOUT, "the link")
    run_linked(h, args, os.path.join(folder, "prog"), folder, expected, source_folder, mpi,
               "%s linked from %s" % (args.name, suffix))


def command_link(h, args):
    mpi = "MPI" in args.target or "MPI" in (args.part_target or "")
    if h.EXTENSIONS[args.target] != "cu" and h.EXTENSIONS[args.part_target or args.target] != "cu":
        link_without_cuda(h, args, mpi)
        return
    nvcc = e2e_cuda.find_nvcc()
    missing = ([] if nvcc else ["nvcc"]) + ([tool for tool in ("mpicxx", "mpirun") if not shutil.which(tool)]
                                           if mpi else [])
    if missing:
        print("skipped: %s not found" % ", ".join(missing))
        sys.exit(e2e_cuda.SKIPPED)
    source_folder, expected, suffix, folder, generated = prepare(h, args)
    files = generated + sorted(glob.glob(os.path.join(source_folder, "*.cu")))
    host = ["-ccbin", "mpicxx"] + e2e_mpi.SKIP_CXX_BINDINGS if mpi else []
    handwritten = c_objects(h, folder, sorted(glob.glob(os.path.join(source_folder, "*.c"))), mpi)

    # nvcc: the device code of each file apart (its front end checks the
    # host code too), then the device link, which must find every device
    # symbol that one file takes from another. The host code is compiled and
    # linked by the stand-in's build below.
    cubins = []
    for number, path in enumerate(files):
        cubins.append("unit%d.cubin" % number)
        h.run([nvcc, "-rdc=true", "-cubin"] + e2e_cuda.DEVICE_UNOPTIMISED + host + ["-o", cubins[-1], path], folder,
              h.COMPILE_TIMEOUT, "nvcc -cubin")
    h.run([nvcc, "-dlink", "-o", "device_link.o"] + cubins, folder, h.COMPILE_TIMEOUT, "the nvcc device link")

    # The stand-in: each file apart, linked by the host compiler.
    standin = os.path.join(h.ROOT, "tests", "cuda_standin", "standin_build.py")
    flags = e2e_cuda.STANDIN_FLAGS + h.SANITIZERS + (e2e_mpi.SKIP_CXX_BINDINGS + e2e_mpi.mpi_flags("compile")
                                                     if mpi else [])
    objects = []
    for number, path in enumerate(files):
        objects.append("unit%d_standin.o" % number)
        h.run([sys.executable, standin, path, "-o", objects[-1], "-c"] + flags, folder, h.COMPILE_TIMEOUT,
              "the stand-in build of " + os.path.basename(path))
    linker = ["mpicxx"] if mpi else ["g++"]
    h.run(linker + h.SANITIZERS + ["-pthread", "-o", "prog_standin"] + objects + handwritten +
          standin_build.runtime_arguments(h.SANITIZERS) + ["-lm"], folder, h.COMPILE_TIMEOUT, "the stand-in link")
    run_linked(h, args, os.path.join(folder, "prog_standin"), folder, expected, source_folder, mpi,
               "%s linked from %s" % (args.name, suffix))


def register(commands, handlers, h):
    """Adds the link command to e2e_run.py's parser."""
    link = commands.add_parser("link")
    link.add_argument("name")
    link.add_argument("--target", required=True)
    link.add_argument("--part-target")
    link.add_argument("--np", default="1,2")
    handlers["link"] = lambda args: command_link(h, args)
