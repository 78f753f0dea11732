"""The extension module and the layer for cffi, driven in one process by the same operations, give
the same values, the same exceptions and the same messages (bindings.py says how). The layer is
the one that `make cffi` builds (or $VEDRA_CFFI_DIR names); where it is not built, or the module
under test is the layer itself, there is nothing to compare it with."""

import pytest

import bindings
import vedra
from support import EXTENSION

if not EXTENSION:
    pytest.skip("the module under test is the layer: the extension runs it beside itself",
                allow_module_level=True)
LOADED = bindings.load_layer()
if LOADED is None:
    pytest.skip(f"the layer for cffi is not built in {bindings.CFFI_DIR} (make cffi builds it)",
                allow_module_level=True)
LAYER, LAYER_CODE = LOADED
SEEDS = range(12)
STEPS = 1500


@pytest.mark.parametrize("seed", SEEDS)
def test_both_bindings_agree_on_every_operation(seed):
    assert bindings.divergences(vedra, LAYER, seed, STEPS) == []


def test_a_rule_changed_in_one_binding_is_caught(monkeypatch):
    # The layer's number conversion made to accept 4294967296, one past the largest number, which
    # the extension refuses: the same operations must now show the divergence.
    monkeypatch.setattr(LAYER_CODE, "_U32_MAX", 4294967296)
    found = [d for seed in SEEDS for d in bindings.divergences(vedra, LAYER, seed, STEPS)]
    assert found
    plan, extension, layer = found[0]
    assert plan[0] == "construct" and ("plain", 4294967296) in plan[3].values()
    assert extension == ("error", "OverflowError", "out of range integral type conversion attempted")
    assert layer != extension
