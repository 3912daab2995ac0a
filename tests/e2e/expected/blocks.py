"""What examples/blocks.hop must print: the statements of the sequential
block one after another, each reading the values written before it."""
import json

YEARS = 5


def expected():
    deposit, rate, fee = 1000.0, 0.04, 2.5
    balance = deposit
    interest = balance * rate
    balance = balance + interest - fee
    interest = balance * rate
    balance = balance + interest - fee
    growth = [balance * (1.0 + rate) ** year for year in range(1, YEARS + 1)]
    return {
        "atol": 0.002,
        "stdout": {"interest": [interest], "balance": [balance], "growth": growth},
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
