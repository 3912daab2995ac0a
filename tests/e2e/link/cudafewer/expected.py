"""What link/cudafewer prints: CUDA PARTs of another file whose parameters
take the first points of longer arrays, and what the callers read of the
whole arrays after the calls. The calls are those of cases/cudacover.hop,
with the same numbers, and Lift's beside them."""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "expected"))
import cudacover  # noqa: E402


def expected():
    a = [i * 0.5 for i in range(1, cudacover.N + 1)]
    f = [x + 1.0 for x in a]
    h = [f[i - 1] + i for i in range(1, cudacover.N - 1)]
    numbers = cudacover.expected()
    numbers["stdout"].update({"sh": [sum(h)], "v": [2.0 * sum(f)]})
    return numbers


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1)[:400])
