#!/usr/bin/env python3
"""Random valid Velix programs, each made from a seed alone.

  random_programs.py SEED [--distributed] [--out FILE]

A program declares a vector domain V (i), a grid G (i, j) and a row H (j),
and then defines its variables one statement at a time, each from variables
defined before: FOR-ASSUMEs over whole domains, over ranges, and with
neighbour references whose constant offsets stay inside the domains (the
edges get statements of their own); couples of conditional domains; SUM,
MULT, MIN and MAX, as scalars and inside FOR-ASSUMEs; iterations that stop
on a counter; parts with IN and RESULT parameters, called by COMPUTE. Every
value carries the interval it can take, so that INTEGER arithmetic cannot
overflow, nothing is divided by zero and MULT cannot grow; DOUBLE values only
pass through continuous operations and never decide a condition, so that a
different order of a sum moves the printed numbers by a rounding error and
nothing else. The main part prints every variable it defines. With
--distributed the main part carries a DISTRIBUTION line: a grid of 2 to 6
processes along i, or along i and j (distribution_grid), with the rest of
the program as without it. One distributed program in four instead calls
its parts through the dispatch (distribution_shape): the main part holds
no grid, every part carries the DISTRIBUTION line, and the root calls them;
and one in four whose grid lies along i alone also calls a DISTRIBUTED part
whose domain is sized by an IN parameter, so that its blocks are known only
at run time. Half the programs whose root calls the parts also call such a
part sized at run time, carrying the DISTRIBUTION line too
(dispatches_run_time_part).

Programs that carry no DISTRIBUTION line also draw, each from a stream of
its own so that the rest of the seed's program stays as it was: a range
widened or narrowed by LEFT and RIGHT (extra_shapes), with a variable given
values on its base range and on its edges and read by later statements
past the base's bounds; a part whose ranges its caller sizes at run time,
with reductions inside a FOR over one of them; further calls of the parts
after scalar assignments, so that a file holds several units with work of
their own between calls; and the FUNCTIONs and PARTs in an INCLUDE file
(write_program writes it beside the source).
"""
import argparse
import os
import random

INT_LIMIT = 2 ** 30      # no INTEGER value, intermediate ones included, reaches it
DOUBLE_LIMIT = 1e12      # nor any DOUBLE value
STORE_LIMIT = 10 ** 8    # printed values fit I12 and F22.6
INT_FORMATS = ["I12", "I12", "I15"]
DOUBLE_FORMATS = ["F22.6", "F22.6", "E20.10", "D24.14"]


class Node:
    """An expression: its text, precedence class (0 atom, 1 product, 2 sum,
    4 comparison, 5 NOT, 6 AND, 7 OR), type and interval."""

    def __init__(self, text, klass, kind, lo, hi, bad=False):
        self.text, self.klass, self.kind, self.lo, self.hi = text, klass, kind, lo, hi
        # Some part of it may leave the range of its type.
        self.bad = bad or self.bound >= (INT_LIMIT if kind == "INTEGER" else DOUBLE_LIMIT)

    @property
    def bound(self):
        return max(abs(self.lo), abs(self.hi))


def atom(node):
    return node.text if node.klass == 0 else "(%s)" % node.text


def int_text(value):
    return str(value) if value >= 0 else "(-%d)" % -value


def double_text(value):
    """A DOUBLE literal: digits, a point, digits and a D exponent."""
    text = "%.6E" % abs(value)
    mantissa, exponent = text.split("E")
    literal = "%sD%d" % (mantissa, int(exponent))
    return literal if value >= 0 else "(-%s)" % literal


class Variable:
    def __init__(self, name, kind, domain, lo, hi):
        self.name, self.kind, self.domain, self.lo, self.hi = name, kind, domain, lo, hi


class Scope:
    """The declarations and statements of one part."""

    def __init__(self, program, name):
        self.program, self.name = program, name
        self.domains = []       # declaration lines
        self.variables = []     # Variable objects
        self.declared = []      # VARIABLE lines
        self.body = []          # statement lines
        self.couples = 0

    def new_name(self, stem):
        return self.program.new_name(stem)

    def declare(self, name, kind, domain, lo, hi, declare=True):
        variable = Variable(name, kind, domain, lo, hi)
        if declare:
            where = " DEFINED ON %s" % domain if domain else ""
            self.declared.append("  VARIABLE %s%s %s." % (name, where, kind))
        self.variables.append(variable)
        return variable


class Generator:
    def __init__(self, seed, grid=None):
        self.seed = seed
        self.grid = grid
        self.random = random.Random(seed)
        self.names = 0
        r = self.random
        # Mostly small domains; some larger than a CUDA block or a thread's share.
        large = r.random() < 0.2
        self.n = r.randint(20, 40) if large else r.randint(5, 12)
        self.m = r.randint(5, 9) if large else r.randint(2, 5)
        # Index ranges of the three base domains.
        self.ranges = {"V": {"i": (1, self.n)}, "G": {"i": (1, self.n), "j": (1, self.m)},
                       "H": {"j": (1, self.m)}}
        self.constants = []
        if r.random() < 0.5:
            self.constants.append(("Kc", "INTEGER", r.randint(1, 9)))
        if r.random() < 0.5:
            self.constants.append(("Cd", "DOUBLE", r.choice([0.25, 0.5, 1.5, 0.125])))
        self.parts = []
        self.run_time_parts = []
        self.functions = []
        # The name of the INCLUDE file that holds the units, and its text.
        self.include = None
        self.include_text = ""
        for _ in range(r.choice([0, 0, 1, 2])):
            self.make_function()

    def new_name(self, stem):
        self.names += 1
        return "%s%d" % (stem, self.names)

    # Domain sizes and bound texts.

    def bound_text(self, index, value):
        top = self.n if index == "i" else self.m
        name = "N" if index == "i" else "M"
        if value == top:
            return name
        if value > top // 2 and self.random.random() < 0.7:
            return "%s - %d" % (name, top - value)
        return str(value)

    def domain_size(self, ranges):
        size = 1
        for lo, hi in ranges.values():
            size *= hi - lo + 1
        return size

    # Expressions.

    def leaves(self, scope, context, kind, shifts):
        """Leaves readable in an operator over the index ranges of context."""
        r = self.random
        found = []
        for index, (lo, hi) in context.items():
            found.append(Node(index, 0, "INTEGER", lo, hi))
        for name, ckind, value in self.constants:
            if ckind == "INTEGER":
                found.append(Node(name, 0, "INTEGER", value, value))
            elif kind == "DOUBLE":
                found.append(Node(name, 0, "DOUBLE", value, value))
        for variable in scope.variables:
            if variable.kind == "DOUBLE" and kind == "INTEGER":
                continue
            read = self.read_text(variable, context, shifts)
            if read:
                found.append(Node(read, 0, variable.kind, variable.lo, variable.hi))
        value = r.randint(0, 9)
        found.append(Node(str(value), 0, "INTEGER", value, value))
        if kind == "DOUBLE":
            value = r.choice([0.5, 0.25, 1.5, 2.0, 0.75, 3.125])
            found.append(Node(double_text(value), 0, "DOUBLE", value, value))
        return found

    def read_text(self, variable, context, shifts):
        """How variable can be read at the points of context, or None."""
        r = self.random
        if variable.domain is None:
            return variable.name
        need = self.ranges[variable.domain]
        conditions = []
        for index, (lo, hi) in need.items():
            if index in context:
                clo, chi = context[index]
                offsets = [o for o in range(-2, 3) if lo <= clo + o and chi + o <= hi]
                if shifts and offsets and r.random() < 0.3:
                    offset = r.choice(offsets)
                    if offset:
                        conditions.append("%s %s %d" % (index, "+" if offset > 0 else "-", abs(offset)))
                        continue
                conditions.append(None)
            else:
                conditions.append("%s = %d" % (index, r.randint(lo, hi)))
        if all(c is None for c in conditions):
            return variable.name
        if len(conditions) == 1 and "=" in conditions[0] and r.random() < 0.3:
            return "%s[%s]" % (variable.name, conditions[0].split("= ")[1])   # positional
        # An index of the operator's own may be named in the brackets or left out.
        named = r.random() < 0.2
        return "%s[%s]" % (variable.name, ", ".join(c if c else index for c, index in zip(conditions, need)
                                                    if c or named))

    def expression(self, scope, context, kind, depth, shifts=False, reductions=True):
        """A Node of type kind (an INTEGER node may stand for a DOUBLE one)."""
        r = self.random
        for _ in range(20):
            node = self.try_expression(scope, context, kind, depth, shifts, reductions)
            if node and not node.bad and node.bound < (INT_LIMIT if node.kind == "INTEGER" else STORE_LIMIT):
                return node
        return r.choice([n for n in self.leaves(scope, context, "INTEGER", False) if n.bound < 100] or
                        [Node("1", 0, "INTEGER", 1, 1)])

    def try_expression(self, scope, context, kind, depth, shifts, reductions):
        r = self.random
        choice = r.random()
        if depth <= 0 or choice < 0.25:
            return r.choice(self.leaves(scope, context, kind, shifts))
        if reductions and choice < 0.33:
            return self.inner_reduction(scope, context, kind, depth)
        if kind == "DOUBLE" and choice < 0.42:
            return self.builtin(scope, context, depth, shifts, reductions)
        callees = [f for f in self.functions if kind == "DOUBLE" or f[1] == "INTEGER"]
        if callees and choice < 0.46:
            return self.function_call(scope, context, depth, shifts, r.choice(callees))
        if choice < 0.47:
            operand = self.expression(scope, context, kind, depth - 1, shifts, reductions)
            # A unary minus after another operator is read badly: it stands in parentheses.
            return Node("(-%s)" % atom(operand), 0, operand.kind, -operand.hi, -operand.lo, operand.bad)
        left = self.expression(scope, context, kind, depth - 1, shifts, reductions)
        op = r.choice(["+", "-", "*", "*", "/", "%", "**"] if kind == "INTEGER" or left.kind == "INTEGER"
                      else ["+", "-", "*", "/", "**"])
        if op == "**":
            exponent = r.choice([2, 2, 3] if kind == "DOUBLE" or left.bound < 1000 else [2])
            return self.binary(left, op, Node(str(exponent), 0, "INTEGER", exponent, exponent))
        if op in "/%" and left.kind == "INTEGER" or op == "/":
            divisor = self.divisor(scope, context, "INTEGER" if op == "%" else kind, depth - 1, shifts)
            if op == "%" and divisor.kind != "INTEGER":
                op = "/"
            return self.binary(left, op, divisor)
        right = self.expression(scope, context, kind, depth - 1, shifts, reductions)
        if op == "%":
            op = "+"
        return self.binary(left, op, right)

    def divisor(self, scope, context, kind, depth, shifts):
        """An expression whose values are all at least 1."""
        r = self.random
        if r.random() < 0.5 or depth <= 0:
            value = r.randint(1, 7)
            return Node(str(value), 0, "INTEGER", value, value)
        inner = self.expression(scope, context, kind, depth, shifts, False)
        if inner.lo >= 1:
            return inner
        if inner.kind == "INTEGER":
            square = self.binary(inner, "**", Node("2", 0, "INTEGER", 2, 2))
            if square.bound < INT_LIMIT:
                return self.binary(square, "+", Node("1", 0, "INTEGER", 1, 1))
            return Node("3", 0, "INTEGER", 3, 3)
        absolute = Node("dabs(%s)" % inner.text, 0, "DOUBLE", 0.0, inner.bound)
        return self.binary(absolute, "+", Node("1.0D0", 0, "DOUBLE", 1.0, 1.0))

    def builtin(self, scope, context, depth, shifts, reductions):
        r = self.random
        a = self.expression(scope, context, "DOUBLE", depth - 1, shifts, reductions)
        which = r.choice(["dabs", "dmax1", "dmin1", "dsqrt"])
        if which == "dabs":
            lo = 0.0 if a.lo <= 0 <= a.hi else min(abs(a.lo), abs(a.hi))
            return Node("dabs(%s)" % a.text, 0, "DOUBLE", lo, a.bound)
        if which == "dsqrt":
            return Node("dsqrt(dabs(%s))" % a.text, 0, "DOUBLE", 0.0, a.bound ** 0.5 + 1)
        b = self.expression(scope, context, "DOUBLE", depth - 1, shifts, reductions)
        if which == "dmax1":
            return Node("dmax1(%s, %s)" % (a.text, b.text), 0, "DOUBLE", max(a.lo, b.lo), max(a.hi, b.hi))
        return Node("dmin1(%s, %s)" % (a.text, b.text), 0, "DOUBLE", min(a.lo, b.lo), min(a.hi, b.hi))

    def binary(self, left, op, right):
        klass = 2 if op in "+-" else 1
        kind = "DOUBLE" if "DOUBLE" in (left.kind, right.kind) else "INTEGER"
        lt = left.text if left.klass <= klass else "(%s)" % left.text
        rt = right.text if right.klass < klass else "(%s)" % right.text
        lo, hi = interval(left, op, right, kind)
        return Node("%s %s %s" % (lt, op, rt), klass, kind, lo, hi, left.bad or right.bad)

    def squash(self, node, limit):
        """node scaled into [-limit, limit]."""
        if node.bound <= limit:
            return node
        if node.kind == "INTEGER":
            divisor = int(limit) + 1
            return self.binary(node, "%", Node(str(divisor), 0, "INTEGER", divisor, divisor))
        factor = Node(double_text(limit / node.bound / 1.01), 0, "DOUBLE", 0, 0)
        factor.lo = factor.hi = float(factor.text.replace("D", "E"))
        return self.binary(node, "*", factor)

    # Reductions.

    def sub_range(self, scope, base, ranges):
        """A new domain of base cut along one index to a random part of its
        range, declared in scope: (name, index, first, last)."""
        r = self.random
        index = r.choice(sorted(ranges))
        lo, hi = ranges[index]
        a = r.randint(lo, hi)
        b = r.randint(a, hi)
        name = scope.new_name("Rg")
        scope.domains.append("  %s : %s / %s = %s .. %s." % (name, base, index, self.bound_text(index, a),
                                                          self.bound_text(index, b)))
        return name, index, a, b

    def reduction_domain(self, scope, base, forced=False):
        """A domain to reduce over, declared in scope when new: (name, ranges,
        may be empty)."""
        r = self.random
        ranges = dict(self.ranges[base])
        choice = r.random()
        if choice < 0.4:
            return base, ranges, False
        if choice < 0.7:
            name, index, a, b = self.sub_range(scope, base, ranges)
            ranges[index] = (a, b)
            return name, ranges, False
        first, second = self.couple(scope, base, forced)
        return (first, ranges, False) if forced else (r.choice([first, second]), ranges, True)

    def couple(self, scope, base, forced=False, over=None):
        """A couple of conditional domains over base (or over the domain
        named over, a part of base); with forced, the first holds the base's
        first point whatever the condition says."""
        first, second = scope.new_name("Cp"), scope.new_name("Cq")
        condition = self.condition(scope, self.ranges[base])
        if forced:
            firsts = ", ".join("%s = %d" % (index, lo) for index, (lo, _) in sorted(self.ranges[base].items()))
            condition = "%s OR %s" % (condition, firsts.replace(", ", " AND "))
        scope.domains.append("  %s, %s : %s / %s." % (first, second, over or base, condition))
        return first, second

    def condition(self, scope, context):
        """A condition on INTEGER values only."""
        r = self.random
        parts = []
        for _ in range(r.choice([1, 1, 2])):
            left = self.expression(scope, context, "INTEGER", 1, reductions=False)
            # "=" after a plain name would make an index substitution or equation.
            op = r.choice(["<", ">", "<=", ">=", "<>"] + (["="] if left.klass else []))
            lo, hi = int(max(left.lo, -1000)), int(min(left.hi, 1000))
            value = r.randint(lo, hi) if lo <= hi else lo
            parts.append("%s %s %s" % (left.text, op, int_text(value)))
        if len(parts) == 2:
            return "%s %s %s" % (parts[0], r.choice(["AND", "OR"]), parts[1])
        return ("NOT (%s)" % parts[0]) if r.random() < 0.15 else parts[0]

    def reduction(self, scope, name, ranges, empty, kind, context=None):
        """RED((name) e) over ranges (the operator's own context added)."""
        r = self.random
        whole = dict(context or {})
        whole.update(ranges)
        size = self.domain_size(ranges)
        which = r.choice(["SUM", "MULT", "MIN", "MAX"] if not empty else ["SUM", "MULT"])
        inner = self.expression(scope, whole, kind, 2, reductions=False)
        if which == "MULT":
            if inner.kind == "INTEGER":
                limit = 1 if size > 24 else 2 if size > 12 else 3
                inner = self.squash(inner, limit)
                bound = inner.bound ** size
                return Node("MULT((%s) %s)" % (name, inner.text), 0, "INTEGER", -bound, bound)
            # (1 + f) ** size stays below e ** (f * size).
            factor = min(0.25, 12.0 / size)
            inner = self.squash(inner, factor)
            one = Node("1.0D0", 0, "DOUBLE", 1.0, 1.0)
            inner = self.binary(one, "+", inner)
            bound = (1 + factor) ** size
            return Node("MULT((%s) %s)" % (name, inner.text), 0, "DOUBLE", -bound, bound)
        if which == "SUM":
            inner = self.squash(inner, STORE_LIMIT // (10 * size))
            bound = inner.bound * size
            lo = min(0, inner.lo * size)
            hi = max(0, inner.hi * size)
            return Node("SUM((%s) %s)" % (name, inner.text), 0, inner.kind, min(lo, -bound if inner.lo < 0 else 0),
                        hi)
        return Node("%s((%s) %s)" % (which, name, inner.text), 0, inner.kind, inner.lo, inner.hi)

    def inner_reduction(self, scope, context, kind, depth):
        """A reduction inside an operator over context: over H's j inside an
        operator without j, or over a domain whose indexes are the operator's."""
        r = self.random
        if "j" not in context and "i" in context and r.random() < 0.7:
            name, ranges, empty = self.reduction_domain(scope, "H")
        else:
            name, ranges, empty = self.reduction_domain(scope, r.choice(["V", "H", "G"]))
            # The reduction's own indexes hide the operator's.
            context = {k: v for k, v in context.items() if k not in ranges}
        return self.reduction(scope, name, ranges, empty, kind, context)

    # Statements.

    def pick_kind(self):
        return self.random.choice(["INTEGER", "DOUBLE"])

    def target(self, scope, node, kind, base, name=None, declare=True):
        name = name or scope.new_name("v" if base else "s")
        return scope.declare(name, kind, base, node.lo if kind == "INTEGER" else float(node.lo),
                             node.hi if kind == "INTEGER" else float(node.hi), declare)

    def stored(self, node, kind):
        """node brought into the printable range for a variable of kind."""
        return self.squash(node, STORE_LIMIT // 10)

    def assign_array(self, scope, name=None, kind=None):
        """FOR base ASSUME v = e, with neighbour references where edges allow."""
        r = self.random
        kind = kind or self.pick_kind()
        base = r.choice(["V", "V", "G"])
        ranges = self.ranges[base]
        index = r.choice(sorted(ranges))
        lo, hi = ranges[index]
        left, right = (r.randint(0, 2), r.randint(0, 2)) if hi - lo >= 5 and r.random() < 0.5 else (0, 0)
        if left == right == 0:
            node = self.stored(self.expression(scope, ranges, kind, 3), kind)
            variable = self.target(scope, node, kind, base, name)
            scope.body.append("  FOR %s ASSUME %s = %s." % (base, variable.name, node.text))
            return variable
        pieces = []
        middle = dict(ranges)
        middle[index] = (lo + left, hi - right)
        pieces.append((middle, True))
        if left:
            edge = dict(ranges)
            edge[index] = (lo, lo + left - 1)
            pieces.append((edge, False))
        if right:
            edge = dict(ranges)
            edge[index] = (hi - right + 1, hi)
            pieces.append((edge, False))
        lines, nodes = [], []
        for piece, shifts in pieces:
            node = self.stored(self.expression(scope, piece, kind, 3, shifts=shifts), kind)
            dname = scope.new_name("Rg")
            a, b = piece[index]
            scope.domains.append("  %s : %s / %s = %s .. %s." % (dname, base, index, self.bound_text(index, a),
                                                              self.bound_text(index, b)))
            lines.append((dname, node))
            nodes.append(node)
        node = Node("", 0, kind, min(n.lo for n in nodes), max(n.hi for n in nodes))
        variable = self.target(scope, node, kind, base, name)
        for dname, node in lines:
            scope.body.append("  FOR %s ASSUME %s = %s." % (dname, variable.name, node.text))
        return variable

    def assign_couple(self, scope, name=None, kind=None):
        r = self.random
        kind = kind or self.pick_kind()
        base = r.choice(["V", "G"])
        pieces = list(self.couple(scope, base))
        if r.random() < 0.35:
            # A couple inside one half: three pieces make the whole.
            half = pieces.pop(r.randint(0, 1))
            pieces += self.couple(scope, base, over=half)
        ranges = self.ranges[base]
        nodes = [self.stored(self.expression(scope, ranges, kind, 3), kind) for _ in pieces]
        node = Node("", 0, kind, min(n.lo for n in nodes), max(n.hi for n in nodes))
        variable = self.target(scope, node, kind, base, name)
        for piece, one in zip(pieces, nodes):
            scope.body.append("  FOR %s ASSUME %s = %s." % (piece, variable.name, one.text))
        return variable

    def assign_scalar(self, scope, name=None, kind=None):
        kind = kind or self.pick_kind()
        if self.random.random() < 0.6:
            base = self.random.choice(["V", "G", "H"])
            dname, ranges, empty = self.reduction_domain(scope, base, forced=self.random.random() < 0.3)
            node = self.reduction(scope, dname, ranges, empty, kind)
            node = self.stored(node, kind)
        else:
            node = self.stored(self.expression(scope, {}, kind, 3), kind)
        variable = self.target(scope, node, kind, None, name)
        scope.body.append("  %s = %s." % (variable.name, node.text))
        return variable

    def iteration(self, scope):
        """ITERATION over an array (with its edges in BOUNDARY when it reads
        neighbours) and a counter, stopped by the counter."""
        r = self.random
        kind = self.pick_kind()
        base = r.choice(["V", "V", "G"])
        ranges = self.ranges[base]
        index = r.choice(sorted(ranges))
        lo, hi = ranges[index]
        shift = hi - lo >= 3 and r.random() < 0.6
        v, k = scope.new_name("it"), scope.new_name("k")
        old, kold = v + "Old", k + "Old"
        steps = r.randint(1, 7)
        modulus = r.randint(5, 1000)
        weight = r.choice([0.25, 0.5, 0.75])
        # Values before and beside the steps, and the limit they all stay in.
        inside = dict(ranges)
        edges = []
        if shift:
            inside[index] = (lo + 1, hi - 1)
            for point in (lo, hi):
                edge = dict(ranges)
                edge[index] = (point, point)
                edges.append(edge)
        start = self.limited(scope, inside, kind, modulus)
        fixed = [self.limited(scope, edge, kind, modulus) for edge in edges]
        push = self.limited(scope, inside, kind, modulus // 4 + 1)
        if kind == "INTEGER":
            limit = modulus - 1
        else:
            limit = max([start.bound, push.bound / (1 - weight)] + [f.bound for f in fixed])
        this = scope.declare(v, kind, base, -limit, limit)
        counter = scope.declare(k, "INTEGER", None, 0, steps + 2)
        scope.variables.remove(this)
        scope.variables.remove(counter)
        scalar = r.random() < 0.4
        q = scope.new_name("q")
        qold = q + "Old"
        header = "%s (%s)" % (q, qold) if scalar else ""
        lines = ["  ITERATION %s (%s), %s (%s)%s ON t." % (v, old, k, kold, ", " + header if scalar else "")]
        names = []
        if shift:
            lines.append("    BOUNDARY")
            for edge, node in zip(edges, fixed):
                name = scope.new_name("Eg")
                point = edge[index][0]
                scope.domains.append("  %s : %s / %s = %s." % (name, base, index, self.bound_text(index, point)))
                lines.append("      FOR %s ASSUME %s = %s." % (name, v, node.text))
            lines.append("    END BOUNDARY")
            names.append(scope.new_name("In"))
            scope.domains.append("  %s : %s / %s = %s .. %s." % (names[0], base, index, self.bound_text(index, lo + 1),
                                                              self.bound_text(index, hi - 1)))
        where = names[0] if shift else base
        lines.append("    INITIAL %s = 0 :" % k)
        lines.append("      FOR %s ASSUME %s = %s." % (where, v, start.text))
        if scalar:
            qstart = self.limited(scope, {}, kind, modulus)
            lines.append("      %s = %s." % (q, qstart.text))
        lines.append("    END INITIAL")
        # The old values by the shadow's name, or as the step before t.
        back = r.random() < 0.3
        if shift:
            terms = ("%s[%s - 1, t - 1] + %s[%s + 1, t - 1]" % (v, index, v, index) if back
                     else "%s[%s - 1] + %s[%s + 1]" % (old, index, old, index))
            count = 2
        else:
            terms, count = ("%s[t - 1]" % v if back else old), 1
        if kind == "INTEGER":
            update = "(%s + %s) %% %d" % (terms, atom(push), modulus)
            # Each old value is below the modulus: the sum stays small.
        else:
            update = "(%s) * %s + %s" % (terms, double_text(weight / count), atom(push))
        lines.append("    FOR %s ASSUME %s = %s." % (where, v, update))
        lines.append("    %s = %s + 1." % (k, kold))
        size = self.domain_size(ranges)
        if scalar:
            # The scalar follows a reduction of this step's array.
            which = r.choice(["SUM", "MIN", "MAX"])
            bound = limit * size if which == "SUM" else limit
            reduced = Node("%s((%s) %s)" % (which, base, v), 0, kind, -bound, bound)
            if kind == "INTEGER":
                reduced = self.squash(reduced, modulus // 2)
                lines.append("    %s = (%s + %s) %% %d." % (q, qold, atom(reduced), modulus))
                qlimit = modulus - 1
            else:
                reduced = self.squash(reduced, limit)
                lines.append("    %s = %s * %s + %s." % (q, qold, double_text(weight), atom(reduced)))
                qlimit = max(qstart.bound, limit / (1 - weight))
        tracked = None
        if r.random() < 0.3:
            which = r.choice(["SUM", "MIN", "MAX"])
            bound = limit * size if which == "SUM" else limit
            tracked = scope.declare(scope.new_name("s"), kind, None, -bound, bound)
            scope.variables.remove(tracked)
            lines.append("    %s = %s((%s) %s)." % (tracked.name, which, base, v))
        exit_test = "%s >= %d" % (k if r.random() < 0.6 else "t", steps)
        if r.random() < 0.3:
            never = int(limit * 2 * self.domain_size(ranges)) + 1
            exit_test += " OR SUM((%s) %s) > %s" % (base, v, int_text(never) if kind == "INTEGER"
                                                    else double_text(float(never)))
        lines.append("    EXIT WHEN %s." % exit_test)
        lines.append("  END ITERATION t.")
        scope.body.extend(lines)
        scope.variables.append(this)
        scope.variables.append(counter)
        if scalar:
            scope.declare(q, kind, None, -qlimit, qlimit)
        if tracked:
            scope.variables.append(tracked)
        return this

    def limited(self, scope, context, kind, limit):
        return self.squash(self.expression(scope, context, kind, 2, reductions=False), limit - 1 if kind == "INTEGER"
                           else float(limit))

    def make_function(self):
        """A FUNCTION of one to three scalars whose value stays within 10 ** 6."""
        r = self.random
        name = self.new_name("Fn")
        scope = Scope(self, name)
        parameters = [scope.declare(self.new_name("x"), self.pick_kind(), None, -1000, 1000, declare=False)
                      for _ in range(r.randint(1, 3))]
        kind = self.pick_kind()
        saved, self.functions = self.functions, []
        body = self.squash(self.expression(scope, {}, kind, 3, reductions=False), 10 ** 6)
        self.functions = saved
        kind = "DOUBLE" if body.kind == "DOUBLE" else kind
        self.functions.append((name, kind, parameters, body))

    def function_call(self, scope, context, depth, shifts, function):
        """A call of a FUNCTION with arguments of the parameters' types."""
        name, kind, parameters, body = function
        arguments = []
        for parameter in parameters:
            node = self.squash(self.expression(scope, context, parameter.kind, depth - 1, shifts, False), 1000)
            if parameter.kind == "DOUBLE" and node.kind == "INTEGER":
                node = self.binary(node, "*", Node("1.0D0", 0, "DOUBLE", 1.0, 1.0))
            arguments.append(node.text)
        return Node("%s(%s)" % (name, ", ".join(arguments)), 0, kind, body.lo, body.hi)

    def sequential(self, scope):
        """A sequential block: a scalar given new values one after another,
        then an array given values on the whole and again on a range."""
        r = self.random
        kind = self.pick_kind()
        acc = self.target(scope, Node("", 0, kind, 0, 0), kind, None)
        scope.variables.remove(acc)
        lines = ["  #"]
        node = self.stored(self.expression(scope, {}, kind, 2), kind)
        lines.append("    %s = %s." % (acc.name, node.text))
        acc.lo, acc.hi = node.lo, node.hi
        scope.variables.append(acc)
        for _ in range(r.randint(1, 3)):
            here = Node(acc.name, 0, kind, acc.lo, acc.hi)
            other = self.expression(scope, {}, kind, 1)
            node = self.stored(self.binary(here, r.choice(["+", "-", "*"]), other), kind)
            if node.bad:
                continue
            lines.append("    %s = %s." % (acc.name, node.text))
            acc.lo, acc.hi = node.lo, node.hi
        if r.random() < 0.6:
            base = r.choice(["V", "G"])
            ranges = self.ranges[base]
            first = self.stored(self.expression(scope, ranges, kind, 2), kind)
            array = self.target(scope, first, kind, base)
            scope.variables.remove(array)
            lines.append("    FOR %s ASSUME %s = %s." % (base, array.name, first.text))
            dname = self.sub_range(scope, base, ranges)[0]
            # An array that reads itself where it is written is not supported.
            again = self.stored(self.expression(scope, ranges, kind, 2), kind)
            lines.append("    FOR %s ASSUME %s = %s." % (dname, array.name, again.text))
            array.lo, array.hi = min(array.lo, again.lo), max(array.hi, again.hi)
            scope.variables.append(array)
        lines.append("  #")
        scope.body.extend(lines)
        return acc

    def make_part(self):
        """A PART with IN and RESULT parameters and a body of its own."""
        r = self.random
        name = self.new_name("Proc")
        scope = Scope(self, name)
        ins, outs = [], []
        for _ in range(r.randint(1, 3)):
            kind = self.pick_kind()
            base = r.choice([None, "V", "V", "G"])
            pname = self.new_name("a")
            variable = scope.declare(pname, kind, base, -1000, 1000)
            ins.append(variable)
        statements = r.randint(1, 4)
        for _ in range(statements):
            self.statement(scope, parts=False)
        for _ in range(r.randint(1, 2)):
            kind = self.pick_kind()
            rname = self.new_name("r")
            maker = r.choice([self.assign_array, self.assign_array, self.assign_scalar, self.assign_couple])
            outs.append(maker(scope, rname, kind))
        part = (name, scope, ins, outs)
        self.parts.append(part)
        return part

    def call(self, scope):
        """COMPUTE of a part: IN arguments that fit its bounds, fresh RESULT
        variables."""
        r = self.random
        if not self.parts or r.random() < 0.3:
            part = self.make_part()
        else:
            part = r.choice(self.parts)
        name, _, ins, outs = part
        arguments = []
        for parameter in ins:
            fits = [v for v in scope.variables if v.kind == parameter.kind and v.domain == parameter.domain
                    and -1000 <= v.lo and v.hi <= 1000]
            if parameter.domain is None and r.random() < 0.4:
                node = self.squash(self.expression(scope, {}, parameter.kind, 2), 1000)
                if node.kind == parameter.kind:
                    arguments.append(node.text)
                    continue
            if fits and r.random() < 0.7:
                chosen = r.choice(fits)
            else:
                chosen = self.fresh(scope, parameter)
            arguments.append(chosen.name + (" ON %s" % chosen.domain if chosen.domain else ""))
        results = []
        for parameter in outs:
            variable = scope.declare(scope.new_name("c"), parameter.kind, parameter.domain, parameter.lo,
                                     parameter.hi)
            results.append(variable.name + (" ON %s" % variable.domain if variable.domain else ""))
        scope.body.append("  COMPUTE %s(%s RESULT %s)." % (name, ", ".join(arguments), ", ".join(results)))

    def fresh(self, scope, parameter):
        """A new variable that may be passed for the parameter."""
        context = self.ranges[parameter.domain] if parameter.domain else {}
        node = self.squash(self.expression(scope, context, parameter.kind, 2), 1000)
        variable = self.target(scope, node, parameter.kind, parameter.domain)
        if parameter.domain:
            scope.body.append("  FOR %s ASSUME %s = %s." % (parameter.domain, variable.name, node.text))
        else:
            scope.body.append("  %s = %s." % (variable.name, node.text))
        return variable

    def statement(self, scope, parts=True):
        r = self.random
        makers = [(self.assign_array, 5), (self.assign_couple, 2), (self.assign_scalar, 3), (self.iteration, 2),
                  (self.sequential, 1)]
        if parts:
            makers.append((self.call, 2))
        total = sum(w for _, w in makers)
        pick = r.uniform(0, total)
        for maker, weight in makers:
            pick -= weight
            if pick <= 0:
                return maker(scope)
        return makers[0][0](scope)

    def program(self):
        r = self.random
        main = Scope(self, "Rand")
        if not self.grid:
            self.extra_shapes(main, early=True)
        for _ in range(r.randint(3, 9)):
            self.statement(main)
        shape = distribution_shape(self.seed) if self.grid else "main"
        grid_line = "  DISTRIBUTION INDEX %s." % ", ".join("%s = %d" % item for item in self.grid or [])
        if shape == "dispatch" and not any(line.startswith("  COMPUTE ") for line in main.body):
            self.call(main)
        if shape == "runtime":
            self.run_time_call(main)
        if shape == "dispatch" and dispatches_run_time_part(self.seed):
            self.run_time_call(main, grid_line)
        if not self.grid:
            self.extra_shapes(main, early=False)
        lines = ["! Random program of seed %d (scripts/random_programs.py)." % self.seed,
                 "DOMAIN PARAMETERS N = %d, M = %d." % (self.n, self.m)]
        if self.constants:
            lines.append("CONSTANT %s." % ", ".join(
                "%s = %s" % (name, value if kind == "INTEGER" else double_text(value))
                for name, kind, value in self.constants))
        units_from = len(lines)
        for name, kind, parameters, body in self.functions:
            lines.append("")
            lines.append("FUNCTION %s %s. %s" % (name, kind, ", ".join(p.name for p in parameters)))
            lines.append("BEGIN")
            for p in parameters:
                lines.append("  VARIABLE %s %s." % (p.name, p.kind))
            lines.append("  %s = %s." % (name, body.text))
            lines.append("END PART.")
        for name, scope, ins, outs in self.parts:
            lines.append("")
            lines.append("PART %s. %s RESULT %s" % (name, ", ".join(v.name for v in ins),
                                                    ", ".join(v.name for v in outs)))
            body = self.scope_text(scope)
            if shape == "dispatch":
                body.insert(1, grid_line)
            lines.extend(body)
            lines.append("END PART.")
        lines.extend(self.run_time_parts)
        if not self.grid and random.Random("include %d" % self.seed).random() < 0.3 and len(lines) > units_from:
            self.include = "Rand%dUnits.hin" % self.seed
            self.include_text = "\n".join(["! The units of random program %d." % self.seed] + lines[units_from:]) + "\n"
            del lines[units_from:]
            lines.append('INCLUDE "%s".' % self.include)
        lines.append("")
        lines.append("MAIN PART Rand.")
        body = self.scope_text(main)
        if self.grid and shape != "dispatch":
            body.insert(1, grid_line)
        lines.extend(body)
        for variable in main.variables:
            if variable.name.endswith("Old"):
                continue
            form = r.choice(INT_FORMATS if variable.kind == "INTEGER" else DOUBLE_FORMATS)
            where = " ON %s" % variable.domain if variable.domain else ""
            lines.append("  OUTPUT %s (%s)%s." % (variable.name, form, where))
        lines.append("END PART.")
        return "\n".join(lines) + "\n"

    def extra_shapes(self, scope, early):
        """The shapes of a program without a grid that their own streams
        choose: early, a widened range that the main part's statements may
        read; after them, a part sized at run time with reductions inside a
        FOR, and calls of the parts between scalar assignments."""
        saved = self.random
        try:
            if early:
                self.random = random.Random("widened %d" % self.seed)
                if self.random.random() < 0.4:
                    self.widened(scope)
                return
            self.random = random.Random("run time reductions %d" % self.seed)
            if self.random.random() < 0.3:
                self.run_time_reductions(scope)
            self.random = random.Random("units %d" % self.seed)
            if self.random.random() < 0.3:
                for _ in range(self.random.randint(1, 2)):
                    self.assign_scalar(scope)
                    self.call(scope)
        finally:
            self.random = saved

    def widened(self, scope):
        """W : (V) / V + LEFT(a) + RIGHT(b), a variable on W given values on
        V and on the edges beyond it, which later statements read at their
        own points and at offsets past V's bounds; and, from the same stream,
        a sum over V narrowed by - LEFT and - RIGHT."""
        r = self.random
        a, b = r.randint(0, 2), r.randint(0, 2)
        if a == b == 0:
            a = 1
        name = scope.new_name("Wd")
        modifier = "V" + "".join(" + %s(%d)" % (word, amount) for word, amount in (("LEFT", a), ("RIGHT", b))
                                 if amount)
        scope.domains.append("  %s : (V) / %s." % (name, modifier))
        lo, hi = 1 - a, self.n + b
        self.ranges[name] = {"i": (lo, hi)}
        kind = self.pick_kind()
        inner = (max(lo, 1), min(hi, self.n))
        pieces = [("V" if inner == (1, self.n) else None, inner, True)]
        if lo < 1:
            pieces.append((None, (lo, 0), False))
        if hi > self.n:
            pieces.append((None, (self.n + 1, hi), False))
        lines, nodes = [], []
        for piece, (first, last), inside in pieces:
            if inside:
                node = self.stored(self.expression(scope, {"i": (first, last)}, kind, 3), kind)
            else:
                # Beyond V only the index and what holds everywhere are read.
                node = self.stored(self.binary(self.expression(scope, {}, kind, 2, reductions=False), "+",
                                               Node("i", 0, "INTEGER", first, last)), kind)
            if not piece:
                piece = scope.new_name("Rg")
                scope.domains.append("  %s : %s / i = %s .. %s." % (piece, name, self.edge_text(first),
                                                                   self.edge_text(last)))
            lines.append((piece, node))
            nodes.append(node)
        node = Node("", 0, kind, min(n.lo for n in nodes), max(n.hi for n in nodes))
        variable = self.target(scope, node, kind, name)
        for piece, node in lines:
            scope.body.append("  FOR %s ASSUME %s = %s." % (piece, variable.name, node.text))
        if self.n > 4 and r.random() < 0.5:
            left, right = r.randint(0, 2), r.randint(1, 2)
            narrow = scope.new_name("Nr")
            scope.domains.append("  %s : (V) / V%s - RIGHT(%d)." % (narrow, " - LEFT(%d)" % left if left else "",
                                                                     right))
            total = self.stored(self.reduction(scope, narrow, {"i": (1 + left, self.n - right)}, False, kind), kind)
            summed = self.target(scope, total, kind, None)
            scope.body.append("  %s = %s." % (summed.name, total.text))
        return variable

    def edge_text(self, value):
        """A bound of a widened range: past N written from N."""
        if value > self.n:
            return "N + %d" % (value - self.n)
        return self.bound_text("i", value) if value >= 1 else int_text(value)

    def run_time_reductions(self, scope):
        """COMPUTE of a part whose ranges R (i = 1 .. n) and C (j = 1 .. m)
        its IN parameters size: a reduction over C at every point of R, and
        one over C after it; given N and M, an array on H and one on V."""
        r = self.random
        name = self.new_name("Rr")
        which = r.choice(["SUM", "MAX", "MIN"])
        factor, weight = r.choice([0.5, 0.25, 1.5]), r.choice([0.125, 0.75, 2.0])
        self.run_time_parts.extend([
            "",
            "PART %s. n, m, a RESULT rs, tot" % name,
            "BEGIN",
            "  VARIABLE n, m INTEGER.",
            "  R : (i = 1 .. n).",
            "  C : (j = 1 .. m).",
            "  VARIABLE a DEFINED ON C DOUBLE.",
            "  VARIABLE rs DEFINED ON R DOUBLE.",
            "  VARIABLE tot DOUBLE.",
            "  FOR R ASSUME rs = %s((C) a * %s) + i." % (which, double_text(factor)),
            "  tot = SUM((C) a * j) * %s." % double_text(weight),
            "END PART."])
        given = self.fresh(scope, Variable("x", "DOUBLE", "H", -1000, 1000))
        rs = scope.declare(scope.new_name("c"), "DOUBLE", "V", -10 ** 6, 10 ** 6)
        tot = scope.declare(scope.new_name("c"), "DOUBLE", None, -10 ** 7, 10 ** 7)
        scope.body.append("  COMPUTE %s(N, M, %s ON H RESULT %s ON V, %s)." % (name, given.name, rs.name, tot.name))

    def run_time_call(self, scope, grid_line=None):
        """COMPUTE of a DISTRIBUTED part (or, with its grid line, of a
        DISTRIBUTION part) whose domain D (i = 1 .. n) is sized by its IN
        parameter n, given N: its loops over D and over ranges of D known at
        compile time and at run time, a sum and a maximum; from a stream of
        their own, a single point of x read outside any loop and an OUTPUT of
        y, each in half the programs; from another, in half the programs,
        reads of x one or two points back in the loop over Tail and in the
        maximum, and ahead in the sum, over a range that keeps them inside D
        (N >= 5 points hold at least two per process on 4 processes)."""
        r = random.Random("run time %d" % self.seed)
        reads = random.Random("run time reads %d" % self.seed)
        point = "" if reads.random() < 0.5 else " + x[%d]" % reads.randint(1, 5)
        output = ["  OUTPUT y (F22.6) ON D."] if reads.random() < 0.5 else []
        neighbours = random.Random("run time neighbours %d" % self.seed)
        back = ahead = ""
        summed = "D"
        if neighbours.random() < 0.5:
            head_reach = neighbours.randint(1, 2)
            back = " + x[i - %d] * 0.5D0" % head_reach
            reach = neighbours.randint(1, 2)
            ahead = " + x[i + %d]" % reach
            summed = "Front"
        name = self.new_name("Rt")
        head = r.randint(1, 3)
        grid_line = grid_line or "  DISTRIBUTED INDEX i = %d." % dict(self.grid)["i"]
        factor, shift, weight = r.choice([0.5, 0.25, 1.5]), r.randint(1, 5), r.choice([0.125, 0.75, 2.0])
        if back:
            # Reads back stay inside D: Tail starts after them.
            head = max(head, head_reach)
        self.run_time_parts.extend([
            "",
            "PART %s. n, x, w RESULT y, s, m" % name,
            "BEGIN",
            grid_line,
            "  VARIABLE n INTEGER.",
            "  D : (i = 1 .. n)."] + (
            # A grid along j too: the processes along j hold copies.
            ["  H : (j = 1 .. M)."] if "j = " in grid_line else []) + [
            "  Head : D / i = 1 .. %d." % head,
            "  Tail : D / i = %d .. n." % (head + 1)] + (
            ["  Front : D / i = 1 .. n - %d." % reach] if ahead else []) + [
            "  VARIABLE x, y DEFINED ON D DOUBLE.",
            "  VARIABLE w, s, m DOUBLE.",
            "  FOR Head ASSUME y = x * w - i * %s." % double_text(factor),
            "  FOR Tail ASSUME y = x * w + %d * i%s." % (shift, back),
            "  s = SUM((%s) x * i%s)." % (summed, ahead),
            "  m = MAX((Tail) x - i * %s%s)%s." % (double_text(weight), back, point)] + output + [
            "END PART."])
        given = self.fresh(scope, Variable("x", "DOUBLE", "V", -1000, 1000))
        w = scope.declare(scope.new_name("s"), "DOUBLE", None, weight, weight)
        scope.body.append("  %s = %s." % (w.name, double_text(weight)))
        results = [scope.declare(scope.new_name("c"), "DOUBLE", "V", -10 ** 6, 10 ** 6),
                   scope.declare(scope.new_name("c"), "DOUBLE", None, -10 ** 8, 10 ** 8),
                   scope.declare(scope.new_name("c"), "DOUBLE", None, -10 ** 6, 10 ** 6)]
        scope.body.append("  COMPUTE %s(N, %s ON V, %s RESULT %s ON V, %s, %s)."
                          % (name, given.name, w.name, results[0].name, results[1].name, results[2].name))

    def scope_text(self, scope):
        lines = ["BEGIN", "  V : (i = 1 .. N).", "  G : (i = 1 .. N; j = 1 .. M).", "  H : (j = 1 .. M)."]
        return lines + scope.domains + scope.declared + scope.body


def interval(left, op, right, kind):
    """The values of left op right, for the operand intervals."""
    a, b, c, d = left.lo, left.hi, right.lo, right.hi
    if op == "+":
        return a + c, b + d
    if op == "-":
        return a - d, b - c
    if op == "*":
        corners = [a * c, a * d, b * c, b * d]
        return min(corners), max(corners)
    if op == "**":
        corners = [a ** c, b ** c]
        if a < 0 < b:
            corners.append(0)
        return min(corners), max(corners)
    if op == "/":
        # The divisor is at least 1 (c >= 1).
        corners = [a / c, a / d, b / c, b / d]
        lo, hi = min(corners), max(corners)
        if kind == "INTEGER":
            return int(lo) - 1, int(hi) + 1
        return lo, hi
    if op == "%":
        top = d - 1
        return (-min(abs(a), top) if a < 0 else 0), (min(b, top) if b > 0 else 0)
    raise ValueError(op)


def distribution_grid(seed):
    """The process grid of the seed's distributed program: [(index, count)]
    along i, or along i and j, of 2 to 6 processes in all."""
    r = random.Random("grid %d" % seed)
    if r.random() < 0.5:
        return [("i", r.randint(2, 4))]
    return [("i", r.randint(1, 3)), ("j", 2)]


def distribution_shape(seed):
    """How the seed's distributed program spreads its data: "main" (a
    DISTRIBUTION main part), "dispatch" (DISTRIBUTION parts that the root
    calls) or "runtime" (a DISTRIBUTION main part that also calls a part
    sized at run time; grids along i alone)."""
    pick = random.Random("shape %d" % seed).random()
    if pick < 0.25:
        return "dispatch"
    if pick < 0.5 and [index for index, _ in distribution_grid(seed)] == ["i"]:
        return "runtime"
    return "main"


def dispatches_run_time_part(seed):
    """Whether the seed's program whose root calls the parts also calls a
    DISTRIBUTION part sized at run time."""
    return random.Random("dispatched run time %d" % seed).random() < 0.5


def grid_of_size(seed, size):
    """A grid of `size` processes along the indexes of distribution_grid(seed):
    along j the factor 2 where the seed's grid has j and size is even, the
    rest along i."""
    indexes = [index for index, _ in distribution_grid(seed)]
    if "j" not in indexes:
        return [("i", size)]
    along_j = 2 if size % 2 == 0 else 1
    return [("i", size // along_j), ("j", along_j)]


def generate(seed, distributed=False, grid=None):
    """The seed's program; distributed, its main part spreads its data over
    the grid of distribution_grid(seed), or over the grid given. Its INCLUDE
    file, when it has one, is write_program's to write."""
    return Generator(seed, (grid or distribution_grid(seed)) if distributed else None).program()


def write_program(path, seed, distributed=False, grid=None):
    """Writes the seed's program to path, and the INCLUDE file it names
    beside it; answers the program's text."""
    generator = Generator(seed, (grid or distribution_grid(seed)) if distributed else None)
    text = generator.program()
    with open(path, "w") as out:
        out.write(text)
    if generator.include:
        with open(os.path.join(os.path.dirname(path), generator.include), "w") as out:
            out.write(generator.include_text)
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("seed", type=int)
    parser.add_argument("--out")
    parser.add_argument("--distributed", action="store_true", help="a DISTRIBUTION main part")
    args = parser.parse_args()
    if args.out:
        write_program(args.out, args.seed, args.distributed)
    else:
        print(generate(args.seed, args.distributed), end="")


if __name__ == "__main__":
    main()
