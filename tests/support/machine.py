"""How the test harnesses share a machine that other work keeps busy: the
wall-time ceilings of their steps, and the way parallel programs run.

A ceiling stops a hang; it never judges speed. The ceilings are generous,
and VELIX_TIMEOUT_SCALE (a factor, 1 when unset) stretches them further on
machines slower or busier still; CTest's own limits take the same factor
when the build is configured.
"""
import contextlib
import os
import shutil
import tempfile


def scale():
    """The factor of VELIX_TIMEOUT_SCALE; 1 when unset or not a positive number."""
    try:
        factor = float(os.environ.get("VELIX_TIMEOUT_SCALE", "1"))
    except ValueError:
        return 1.0
    return factor if factor > 0 else 1.0


def ceiling(seconds):
    """The scaled ceiling of a step that normally takes far less than seconds."""
    return seconds * scale()


def cores():
    """The cores this process may run on (taskset and cgroups narrow them)."""
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def threads_per_process(wanted, processes=1):
    """Threads for each of processes, at most wanted: no more threads in all
    than cores, but two at least, so that a threaded run still races."""
    return min(wanted, max(2, cores() // processes))


# Threads that wait at a barrier sleep instead of spinning, and MPI processes
# that wait yield their core: on a busy machine spinning waiters take the
# cores from the threads that have work (one MPI+OpenMP program ran 27 times
# slower). No process is bound to a core, as concurrent runs would all be
# bound to the same first cores. The hardware probe leaves X displays alone:
# it connects to every display it finds, and a process whose display goes
# away (an Xvfb of another test ending) dies with an X I/O error.
OPENMP_ENVIRONMENT = {"OMP_WAIT_POLICY": "passive"}
MPI_ENVIRONMENT = dict(OPENMP_ENVIRONMENT, OMPI_MCA_mpi_yield_when_idle="1",
                       OMPI_MCA_hwloc_base_binding_policy="none", HWLOC_COMPONENTS="-gl")


@contextlib.contextmanager
def private_mpi_folders(env):
    """env for one mpirun, with a session folder and a shared-memory folder of
    its own, removed afterwards. Open MPI names both after a 16-bit job
    number, which concurrent runs on one machine may share; two runs that
    share them break each other."""
    shared_memory = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    folder = tempfile.mkdtemp(prefix="velix-mpi-", dir=shared_memory)
    try:
        yield dict(env, OMPI_MCA_orte_tmpdir_base=folder, OMPI_MCA_btl_vader_backing_directory=folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
