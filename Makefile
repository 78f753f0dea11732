# The project's checks and its release, one target each. CI is `bash .ci/run`: it installs the tools
# these need, then makes `ci` on every core, each target's output shown whole when it ends. Any target
# runs alone, by name: `bash .ci/run asan`, or `make asan` once the tools are there.
#
# Build and run the module as a user would: README.md. The release: tools/release.py.

SHELL := /bin/bash
.SHELLFLAGS := -euo pipefail -c
PYTHON ?= python
FUZZ_SECONDS ?= 30
FUZZ_PYTHON_SECONDS ?= 60
OUT ?= dist
# The interpreter of the virtual environment that README.md makes and `readme` makes as it says.
README_PYTHON := .venv/bin/python
WHEELS ?= $(foreach tag,cp311 cp312 cp313 cp314 cp315 pp311,$(tag)-x86_64 $(tag)-aarch64)
# The builds that recipes start (ninja) schedule their own work: they are not handed make's jobserver.
unexport MAKEFLAGS
# Each target's start and end go to build/times, for the table that closes a CI run.
START = @mkdir -p build && echo "$@ start $$(date +%s)" >> build/times
END = @echo "$@ end $$(date +%s)" >> build/times

.PHONY: ci fuzz readme asan cffi debug free-threaded pypy release wheels bench sdist docs

# What CI checks. The aarch64 tests under emulation are the longest: they and their roots start first.
ci: fuzz test-cp313-aarch64 test-cp314-aarch64 test-cp315-aarch64 test-cp311-aarch64 test-pp311-aarch64 \
    readme asan cffi debug free-threaded pypy release bench docs

# libFuzzer on every grammar under the sanitizers for FUZZ_SECONDS each, and on the module's Python
# surface (atheris, in a venv under build/) for FUZZ_PYTHON_SECONDS; then the saved corpora and the
# registry version lists replayed. libFuzzer runs for a time, not a number of inputs: it goes first.
fuzz:
	$(START)
	nice -n -5 fuzz/run check $(FUZZ_SECONDS) $(FUZZ_PYTHON_SECONDS)
	fuzz/run replay
	$(END)

# README.md's commands, exactly as written there, as a newcomer runs them: a virtual environment .venv
# made by the default python3, the demo, then the whole suite (with the one run of the typing
# checkers, which do not depend on the interpreter); then the install page's account of the skips
# checked against that run's summary.
readme:
	$(START)
	.ci/readme-commands
	$(END)

# The whole suite against a build under AddressSanitizer and UndefinedBehaviorSanitizer, in the
# ordinary interpreter with their runtimes preloaded (leak detection off: the interpreter does not
# free everything at exit). It runs in the virtual environment that `readme` makes, with the test
# dependencies that it installs there.
asan: readme
	$(START)
	cmake -S . -B build/ci-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEDRA_SANITIZE=ON -DVEDRA_WERROR=ON \
	    -DPython_EXECUTABLE="$$PWD/$(README_PYTHON)" > /dev/null
	cmake --build build/ci-asan
	ASAN_OPTIONS=detect_leaks=0 LD_PRELOAD="$$(g++ -print-file-name=libasan.so) $$(g++ -print-file-name=libubsan.so)" \
	    PYTHONPATH=build/ci-asan $(README_PYTHON) -m pytest -q -p no:cacheprovider --ignore=tests/test_typing.py
	$(END)

# The whole suite against the other binding, the layer in Python that calls the core through cffi
# (src/cffi, what PyPy installs), built here for the CPython of the virtual environment that `readme`
# makes; then the two bindings driven side by side in one process by the same operations (with the
# extension that `readme` installs there). The typing tests, which do not depend on the binding, run
# in `readme`.
cffi: readme
	$(START)
	cmake -S . -B build/ci-cffi -G Ninja -DVEDRA_CFFI=ON -DVEDRA_WERROR=ON \
	    -DPython_EXECUTABLE="$$PWD/$(README_PYTHON)" > /dev/null
	cmake --build build/ci-cffi
	PYTHONPATH=build/ci-cffi $(README_PYTHON) -m pytest -q -p no:cacheprovider --ignore=tests/test_typing.py
	VEDRA_CFFI_DIR=build/ci-cffi $(README_PYTHON) -m pytest -q -p no:cacheprovider tests/test_bindings_agree.py
	$(END)

# The whole suite on the debug builds of CPython 3.14 and 3.15 (assertions, reference-count checks),
# from Debian unstable, in development mode, with the test requirements of pyproject.toml.
debug: debug-3.14 debug-3.15
debug-%: root-unstable-amd64
	$(START)
	$(PYTHON) tools/test_requirements.py > build/ci-requirements-$*d.txt
	nice -n 5 $(PYTHON) tools/debian_root.py unstable-amd64 --run ' \
	    python$*d -m venv --clear build/ci-venv-$*d && \
	    build/ci-venv-$*d/bin/python -m pip install -q --disable-pip-version-check \
	        -r build/ci-requirements-$*d.txt && \
	    cmake -S . -B build/ci-$*d -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEDRA_WERROR=ON \
	        -DPython_EXECUTABLE=$$PWD/build/ci-venv-$*d/bin/python > /dev/null && \
	    cmake --build build/ci-$*d && \
	    PYTHONPATH=build/ci-$*d build/ci-venv-$*d/bin/python -X dev -m pytest -q -p no:cacheprovider'
	$(END)

# The module compiled as for the free-threaded builds of CPython 3.14 and 3.15 (the definition
# Py_GIL_DISABLED), against Debian unstable's headers, with warnings as errors: no interpreter here
# runs without the interpreter lock, so this keeps that build compiling. The module is not run.
free-threaded: free-threaded-3.14 free-threaded-3.15
free-threaded-%: root-unstable-amd64
	$(START)
	nice -n 5 $(PYTHON) tools/debian_root.py unstable-amd64 --run ' \
	    cmake -S . -B build/ci-free-threaded-$* -G Ninja -DVEDRA_WERROR=ON \
	        -DCMAKE_C_FLAGS=-DPy_GIL_DISABLED=1 -DCMAKE_CXX_FLAGS=-DPy_GIL_DISABLED=1 \
	        -DPython_EXECUTABLE=/usr/bin/python$* > /dev/null && \
	    cmake --build build/ci-free-threaded-$*'
	$(END)

# The whole suite on Debian's PyPy 3.11 (unstable), against the module that `pip install .` makes
# there: the core called through cffi (src/cffi), with the test requirements of pyproject.toml.
pypy: root-unstable-amd64
	$(START)
	$(PYTHON) tools/test_requirements.py > build/ci-requirements-pypy.txt
	nice -n 5 $(PYTHON) tools/debian_root.py unstable-amd64 --run ' \
	    pypy3 -m venv --clear build/ci-venv-pypy && \
	    build/ci-venv-pypy/bin/python -m pip install -q --disable-pip-version-check \
	        -r build/ci-requirements-pypy.txt && \
	    build/ci-venv-pypy/bin/python -m pip install -q --disable-pip-version-check . && \
	    build/ci-venv-pypy/bin/python -m pytest -q -p no:cacheprovider'
	$(END)

# The documentation site (docs/, Sphinx): a venv of docs/requirements.txt with the module installed
# from the checkout (built in a folder of its own), the site built into build/docs/html with warnings
# as errors; the pages' examples and the reference's agreement with the module, the ordering page's
# figures and sort keys against the registry lists, the at-scale example on Dask's worker processes,
# then the browser test in Debian's headless Chromium, which leaves a screenshot of the report page
# in build/docs/report-page.png.
docs: root-bookworm-amd64
	$(START)
	$(PYTHON) -m venv --clear build/docs-venv
	build/docs-venv/bin/python -m pip install -q --disable-pip-version-check -r docs/requirements.txt
	nice -n 5 build/docs-venv/bin/python -m pip install -q --disable-pip-version-check -Cbuild-dir=build/docs-wheel .
	rm -rf build/docs/html
	build/docs-venv/bin/python -m sphinx -E -W --keep-going -q -b html docs build/docs/html
	build/docs-venv/bin/python -m pytest -q -p no:cacheprovider tests/test_docs.py tests/test_help.py \
	    docs/tests/test_ordering_figures.py docs/tests/test_at_scale.py
	$(PYTHON) tools/debian_root.py bookworm-amd64 --run 'python3 -c "import selenium" && \
	    python3 -m pytest -q -p no:cacheprovider docs/tests/test_browser.py'
	$(END)

# The release (tools/release.py): the sdist, then the manylinux_2_17 wheels of CPython 3.11 to 3.15
# and PyPy 3.11 for x86_64 and aarch64, each tested where an interpreter for it runs; `bench` then
# runs the benchmark's quick mode with each x86_64 wheel, PyPy's too (it must run; no time is asserted).
release: $(WHEELS:%=test-%)
wheels: $(WHEELS:%=wheel-%)
bench: $(patsubst %,bench-%,$(filter cp%-x86_64 pp%-x86_64,$(WHEELS)))

sdist:
	$(START)
	$(PYTHON) tools/release.py sdist --out $(OUT)
	$(END)
$(WHEELS:%=wheel-%): wheel-%: sdist
	$(START)
	$(PYTHON) tools/release.py wheel $* --out $(OUT)
	$(END)
$(WHEELS:%=test-%): test-%: wheel-%
	$(START)
	$(PYTHON) tools/release.py test $* --out $(OUT)
	$(END)
$(WHEELS:%=bench-%): bench-%: test-%
	$(START)
	$(PYTHON) tools/release.py bench $* --out $(OUT)
	$(END)

# The Debian roots (tools/debian_root.py), each made before the first target that runs in it, as
# tools/release.py's builder() and TEST_BEDS place the interpreters.
root-%:
	$(START)
	$(PYTHON) tools/debian_root.py $*
	$(END)
wheel-cp314-x86_64 wheel-cp314-aarch64 wheel-cp315-x86_64 wheel-cp315-aarch64: root-unstable-amd64
wheel-pp311-x86_64 wheel-pp311-aarch64: root-unstable-amd64
test-cp311-aarch64: root-bookworm-arm64
test-cp313-aarch64 test-cp314-aarch64 test-cp315-aarch64 test-pp311-aarch64: root-unstable-arm64
