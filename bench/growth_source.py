#!/usr/bin/env python3
"""growth_source.py SHAPE SIZE FILE: writes a generated source of one shape
and size for bench/growth.sh, each meant to make one part of the compiler
work in proportion to SIZE:

- parts: SIZE small PARTs, each called once by the main part;
- domains: one FOR assignment over SIZE named domains of one point each;
- statement: one FOR statement of SIZE assignments, one a line, each reading
  the one before, after a declaration of SIZE variables over SIZE lines;
- nesting: SIZE ITERATIONs, each nested in the one before;
- chains: 60 assignments, each of a chain of SIZE operations: sums of a
  variable, sums of literals and negations of a variable in turn;
- reductions: one assignment of a sum of SIZE reductions, which the CUDA
  target computes in kernels of their own."""
import sys


def parts(n, out):
    out.append("DOMAIN PARAMETERS N = 8.")
    for k in range(n):
        out.append(f"PART P{k}. a RESULT b")
        out.append("BEGIN")
        out.append("  D : (i = 1 .. N).")
        out.append("  VARIABLE a, b DEFINED ON D.")
        out.append(f"  FOR D ASSUME b = a * 0.5 + {k}.")
        out.append("END PART.")
    out.append("MAIN PART Growth.")
    out.append("BEGIN")
    out.append("  D : (i = 1 .. N).")
    out.append("  VARIABLE x0 DEFINED ON D.")
    out.append("  FOR D ASSUME x0 = i.")
    for k in range(n):
        out.append(f"  VARIABLE x{k + 1} DEFINED ON D.")
        out.append(f"  COMPUTE P{k}(x{k} ON D RESULT x{k + 1} ON D).")
    out.append("  VARIABLE s.")
    out.append(f"  s = SUM((D) x{n}).")
    out.append("  OUTPUT s.")
    out.append("END PART.")


def domains(n, out):
    out.append(f"DOMAIN PARAMETERS N = {n}.")
    out.append("MAIN PART Growth.")
    out.append("BEGIN")
    out.append("  L : (i = 1 .. N).")
    for k in range(n):
        out.append(f"  D{k} : L / i = {k + 1}.")
    out.append("  VARIABLE x DEFINED ON L.")
    out.append("  FOR " + ";\n      ".join(f"D{k}" for k in range(n)) + " ASSUME x = i * 2.")
    out.append("  VARIABLE s.")
    out.append("  s = SUM((L) x).")
    out.append("  OUTPUT s.")
    out.append("END PART.")


def statement(n, out):
    out.append("DOMAIN PARAMETERS N = 4.")
    out.append("MAIN PART Growth.")
    out.append("BEGIN")
    out.append("  D : (i = 1 .. N).")
    out.append("  VARIABLE " + ",\n    ".join(f"x{k}" for k in range(n + 1)) + " DEFINED ON D.")
    items = ["x0 = i"] + [f"x{k} = x{k - 1} + {k}" for k in range(1, n + 1)]
    out.append("  FOR D ASSUME " + "\n    ".join(items) + ".")
    out.append("  VARIABLE s.")
    out.append(f"  s = SUM((D) x{n}).")
    out.append("  OUTPUT s.")
    out.append("END PART.")


def nesting(n, out):
    out.append("MAIN PART Growth.")
    out.append("BEGIN")
    out.append("  VARIABLE s INTEGER.")
    for k in range(n):
        out.append(f"  VARIABLE c{k} INTEGER.")
    for k in range(n):
        out.append(f"  ITERATION c{k} (c{k}Old) ON t{k}.")
        out.append(f"    INITIAL c{k} = 0 :")
        out.append("    END INITIAL")
        out.append(f"    c{k} = c{k}Old + 1.")
    for k in reversed(range(n)):
        out.append(f"    EXIT WHEN c{k} >= 1.")
        out.append(f"  END ITERATION t{k}.")
    out.append("  s = c0.")
    out.append("  OUTPUT s.")
    out.append("END PART.")


def chains(n, out):
    out.append("MAIN PART Growth.")
    out.append("BEGIN")
    out.append("  VARIABLE y.")
    out.append("  y = 2.0.")
    kinds = [" + ".join(["y"] * (n + 1)), " + ".join(["1.0"] * (n + 1)), "- " * n + "y"]
    for k in range(60):
        out.append(f"  VARIABLE x{k}.")
        out.append(f"  x{k} = {kinds[k % 3]}.")
    out.append("  OUTPUT x0.")
    out.append("END PART.")


def reductions(n, out):
    out.append("DOMAIN PARAMETERS N = 8.")
    out.append("MAIN PART Growth.")
    out.append("BEGIN")
    out.append("  D : (i = 1 .. N).")
    out.append("  VARIABLE a DEFINED ON D.")
    out.append("  FOR D ASSUME a = i.")
    out.append("  VARIABLE s.")
    out.append("  s = " + " +\n    ".join(["SUM((D) a)"] * n) + ".")
    out.append("  OUTPUT s.")
    out.append("END PART.")


SHAPES = {"parts": parts, "domains": domains, "statement": statement, "nesting": nesting, "chains": chains,
          "reductions": reductions}

if __name__ == "__main__":
    shape, size, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    lines = [f"! Generated: shape {shape}, size {size}."]
    SHAPES[shape](size, lines)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
