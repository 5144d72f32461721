#!/usr/bin/env bash
# Formats the C and C++ files of src/, tests/, bench/ and tools/ in the house style
# (.clang-format at the repository root), in place.
#
#   bash tools/format.sh              formats src/, tests/, bench/ and tools/
#   bash tools/format.sh --check      changes nothing; lists the files that would change, exit 1 if any
#                                     (exit 77, skipped, when clang-format is not installed)
#   bash tools/format.sh [--check] PATH...   the same for the given files or folders instead
#
# Only files git tracks are formatted, so build folders and generated files are never rewritten.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [ "${1:-}" = --check ]; then
    check=1
    shift
fi
[ $# -gt 0 ] || set -- src tests bench tools

# Debian 12's clang-format (14); another version may wrap a few lines differently.
formatter=""
for candidate in clang-format clang-format-14; do
    if command -v "$candidate" >/dev/null; then formatter=$candidate; break; fi
done
if [ -z "$formatter" ]; then
    if [ $check -eq 1 ]; then
        echo "format.sh: skipped: clang-format is not installed (sudo apt-get install clang-format)" >&2
        exit 77
    fi
    echo "format.sh: clang-format is not installed (sudo apt-get install clang-format)" >&2
    exit 2
fi
[ -f .clang-format ] || { echo "format.sh: no .clang-format at $(pwd)" >&2; exit 2; }

mapfile -t files < <(git ls-files -- "$@" | grep -E '\.(c|cc|cpp|h|hpp)$' || true)
if [ ${#files[@]} -eq 0 ]; then
    echo "format.sh: no C or C++ files tracked under: $*" >&2
    exit 2
fi

echo "format.sh: $($formatter --version | head -1), ${#files[@]} files"
changed=0
for file in "${files[@]}"; do
    if ! "$formatter" --style=file "$file" | cmp -s - "$file"; then
        changed=$((changed + 1))
        if [ $check -eq 1 ]; then
            echo "would change: $file"
        else
            "$formatter" --style=file -i "$file"
            echo "formatted: $file"
        fi
    fi
done
echo "format.sh: $changed of ${#files[@]} files $([ $check -eq 1 ] && echo "would change" || echo "changed")"
[ $check -eq 1 ] && [ $changed -gt 0 ] && exit 1
exit 0
