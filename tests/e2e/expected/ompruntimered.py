"""What tests/e2e/cases/ompruntimered.hop must print: per point of a range
sized at run time, a sum and an extremum over another such range, and a
sum after them."""
import json


def sums(n, m, a):
    head = a[:m]
    rs = [sum(head) + i for i in range(1, n + 1)]
    mx = [max(x * i for x in head) - min(head) for i in range(1, n + 1)]
    return rs, mx, sum(head)


def expected():
    a = [j * 0.5 for j in range(1, 51)]
    rs, mx, tot = sums(40, 50, a)
    qs, qx, tot2 = sums(20, 30, a)
    return {
        "atol": 1e-6,
        "stdout": {"rs": rs, "mx": mx, "qs": qs, "qx": qx, "tot": [tot], "tot2": [tot2]},
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
