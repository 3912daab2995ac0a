"""What tests/e2e/cases/cudaredstep.hop must print: iteration variables that
add a reduction to their previous value at each step, and assignments over
a domain divided or shifted by a reduction over their own index."""
import json
import math

STEPS = 6


def expected():
    h = [i * 0.01 for i in range(1, 101)]
    k = [math.fmod(i * 37.0, 101.0) + 1.0 for i in range(1, 1001)]
    b = [math.fmod(i * 7919.0, 300007.0) * 1.0e-5 for i in range(1, 300001)]
    sh, sk, sb, mk = 0.0, 1.0, 0.0, 0.0
    n = 0
    while True:
        h = [v * 0.5 + 1.0 for v in h]
        top = max(k)
        k = [v / top * 100.0 + 1.0 for v in k]
        b = [v * 0.75 + 0.5 for v in b]
        sh = sh + math.fsum(h)
        sk = sk * 0.5 + math.fsum(k) * 1.0e-3
        sb = sb + math.fsum(b) * 1.0e-3
        mk = mk + min(k)
        n += 1
        if n >= STEPS or sh > 1.0e12:
            break
    total_h = math.fsum(h)
    yh = [v / total_h for v in h]
    top_k = max(k)
    yk = [v - top_k * 0.5 for v in k]
    total_b = math.fsum(b)
    zh = [v * total_b * 1.0e-6 for v in h]
    low_h = min(h)
    yb = [v - low_h for v in b]
    return {
        "atol": 1e-3,
        "stdout": {
            "n": [n],
            "sh": [sh],
            "sk": [sk],
            "sb": [sb],
            "mk": [mk],
            "yh": yh,
            "yk": yk,
            "zh": zh,
            "tb": [math.fsum(yb)],
            "xb": [max(yb)],
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
