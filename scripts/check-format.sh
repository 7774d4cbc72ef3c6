#!/usr/bin/env bash
# Fails when a C++ file of the tree is not formatted as .clang-format says (CTest's house_format);
# `clang-format -i <file>` mends one.
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2
git ls-files -z -- '*.h' '*.cpp' | xargs -0 clang-format --dry-run --Werror
