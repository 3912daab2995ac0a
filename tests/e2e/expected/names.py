"""What tests/e2e/cases/names.hop must print; the program prints every value
under its source name, whatever the generated text calls it."""
import json
import math


def expected():
    eof, null = 2, 3
    exit_ = 1.5 * 2.0
    stdout = exit_ + eof
    printf = stdout * 2.0
    fprintf = printf + 1.0
    pow_ = fprintf ** 2
    sqrt = math.sqrt(pow_)
    free = sqrt + eof - 1.0
    argc = free / 2.0
    line = 7
    bool_ = line + 1
    under = bool_ * 2
    mod = under % 5
    real = mod + 10
    return {
        "atol": 1e-3,
        "stdout": {
            "exit": [exit_],
            "stdout": [stdout],
            "pow": [pow_],
            "sqrt": [sqrt],
            "free": [free],
            "argc": [argc],
            "_Bool": [bool_],
            "_under": [under],
            "MOD": [mod],
            "real": [real],
            "merge": [real % 3],
            "aVeryLongNameThatGoesOnAndOnBeyondTheSixtyThreeCharactersFortranAllows": [11],
            "aVeryLongNameThatGoesOnAndOnBeyondTheSixtyThreeCharactersFortranAllowsToo": [12],
            "this": [new * argc for new in range(1, null + 1)],
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
