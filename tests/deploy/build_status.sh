#!/usr/bin/env bash
# The build's own checks, on a scratch project that has the real scripts and
# compile options but a single source file: scripts/build reports a failed
# compile; scripts/test stops at a failed compile, at a compiler warning and
# at a file clang-format would change, each before any test server starts.
# Also that the tested build itself compiles with warnings as errors.
. "$(dirname "$0")/lib.sh"

build=${CK_BUILD_DIR:?the build folder}
scratch=$work/project
mkdir -p "$scratch/scripts" "$scratch/cmake" "$scratch/src" "$scratch/tests" "$scratch/bench"
cp "$root/scripts/build" "$root/scripts/test" "$root/scripts/check-format" "$root/scripts/check-guards" "$scratch/scripts/"
cp "$root/cmake/CompileOptions.cmake" "$scratch/cmake/"
cp "$root/.clang-format" "$scratch/"
printf '#!/usr/bin/env bash\nexit 0\n' >"$scratch/scripts/setup"
# Reaching the database means the checks before it let the project through.
printf '#!/usr/bin/env bash\necho "db $1" >>"%s"\n' "$work/db-calls" >"$scratch/scripts/db"
chmod +x "$scratch/scripts/setup" "$scratch/scripts/db"
cat >"$scratch/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(scratch LANGUAGES CXX)
include(cmake/CompileOptions.cmake)
add_executable(scratch src/main.cpp)
ck_target_options(scratch)
CMAKE

source_file() { printf '%s\n' "$1" >"$scratch/src/main.cpp"; }
run() { # script, then the build folder's name; prints the output, returns the status
  local status=0
  out=$(cd "$scratch" && CK_BUILD_DIR="$work/$2" "scripts/$1" 2>&1) || status=$?
  return "$status"
}

source_file 'int main() { return 0; }'
run build lenient || fail "a sound project does not build: $out"
pass "scripts/build succeeds on a sound project"

source_file 'int main() { return undeclared; }'
if run build lenient; then fail "scripts/build reported success for a failed compile: $out"; fi
check_contains "$out" "undeclared" "the compiler's message in the build's output"
pass "scripts/build fails on a failed compile and shows why"

if run test strict; then fail "scripts/test passed a failed compile: $out"; fi
check_contains "$out" "undeclared" "the compiler's message in the test run's output"
[ ! -e "$work/db-calls" ] || fail "scripts/test went on to start a database after a failed compile"
pass "a failed compile fails scripts/test"

source_file $'int main()\n{\n    int unused = 0;\n    return 0;\n}'
run build lenient || fail "a warning stopped the lenient build: $out"
if run test strict; then fail "scripts/test passed a compiler warning: $out"; fi
check_contains "$out" "unused" "the warning in the test run's output"
[ ! -e "$work/db-calls" ] || fail "scripts/test went on to start a database after a warning"
pass "a compiler warning fails scripts/test, not the local build"

source_file 'int main( ) {return 0;}'
if run test strict; then fail "scripts/test passed an unformatted file: $out"; fi
check_contains "$out" "src/main.cpp" "the unformatted file named"
[ ! -e "$work/db-calls" ] || fail "scripts/test went on to start a database with an unformatted file"
pass "a file clang-format would change fails scripts/test, named"

source_file 'int main() { return 0; }'
run test strict || fail "scripts/test stopped a sound project before its tests: $out"
check_eq "$(head -n 1 "$work/db-calls")" "db start" "the sound project reaches the test server"
pass "a sound project gets through to its tests"

# The build under test was made by scripts/test: every file compiled with -Werror.
commands=$(python3 -c 'import json,sys; print("\n".join(e["command"] for e in json.load(open(sys.argv[1]))))' \
  "$build/compile_commands.json")
check_eq "$(grep -c -- ' -Werror ' <<<"$commands")" "$(wc -l <<<"$commands")" "files compiled with -Werror"
pass "the tested build treats warnings as errors"
