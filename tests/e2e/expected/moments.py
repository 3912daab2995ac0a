"""What examples/moments.hop must print: the sample, its mean and variance."""
import json

LEN = 10


def expected():
    sample = [k * 0.5 + 1.0 for k in range(1, LEN + 1)]
    mean = sum(sample) / LEN
    variance = sum((x - mean) ** 2 for x in sample) / LEN
    return {"atol": 0.0006, "stdout": {"values": sample, "avg": [mean], "var": [variance]}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
