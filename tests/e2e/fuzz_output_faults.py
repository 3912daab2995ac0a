#!/usr/bin/env python3
"""The mutation fuzz names the mutants that make velixplus fail, though it
gives velixplus several mutants a run.

  fuzz_output_faults.py VELIXPLUS
      runs scripts/fuzz_output.py against a faulty velixplus: this script
      again, which stands for VELIXPLUS, ends with exit code 134 on every
      run that holds a mutant with "ABS(" and drops the messages that name
      "EXP" or an INCLUDE file of a mutant. The fuzz must fail and report
      both kinds: the crash, which a run of several mutants cannot pin on
      one, and a refusal without a message, which such a run cannot tell
      apart from the others'.
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
REAL = "VELIX_FAULTS_REAL_VELIXPLUS"


def as_velixplus(arguments):
    for name in arguments:
        if name.endswith(".hop") and "ABS(" in open(name, errors="replace").read():
            sys.exit(134)
    done = subprocess.run([os.environ[REAL]] + arguments, capture_output=True, text=True, errors="replace")
    sys.stdout.write(done.stdout)
    sys.stderr.write("".join(line for line in done.stderr.splitlines(True)
                             if "EXP" not in line and "mutant_included" not in line))
    return done.returncode


def main():
    env = dict(os.environ, **{REAL: os.path.abspath(sys.argv[1])})
    done = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "fuzz_output.py"),
                           "--velixplus", os.path.abspath(__file__), "--seed", "23", "--mutants", "50",
                           "--sources", "examples/*.hop", "tests/outprog_operators/run/*.hop",
                           "tests/outprog_operators/golden/*.hop"],
                          cwd=ROOT, env=env, capture_output=True, text=True, errors="replace")
    print(done.stdout + done.stderr)
    wanted = ["velixplus -t CSEQ: exit N", "FAIL without a message"]
    missing = [kind for kind in wanted if kind not in done.stdout]
    if done.returncode != 1 or missing:
        print("the fuzz ended with exit code %d and did not report: %s" % (done.returncode, ", ".join(missing)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(as_velixplus(sys.argv[1:]) if os.environ.get(REAL) else main())
