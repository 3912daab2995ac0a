"""What link/fexternal prints: the numbers of link/cexternal, whose
externals compute the same in C."""
import importlib.util
import os


def expected():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cexternal", "expected.py")
    spec = importlib.util.spec_from_file_location("cexternal_expected", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.expected()
