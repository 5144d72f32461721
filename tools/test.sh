#!/usr/bin/env bash
# Runs the tests, the whole suite or the parts named by their labels:
#
#   bash tools/test.sh                 the full run (what CI runs): every label
#   bash tools/test.sh unit            the game's rules on the headless platform: build/ only
#   bash tools/test.sh unit sdl system any list of labels
#
# The labels, and what each needs, are the table in tests/labels.md: the package groups to install
# (tools/install-deps.sh), the preset that builds and runs it and which of its targets, and the
# build scripts to run first. This script only reads that table: it installs the union, builds each
# preset once, runs each build script once, runs each preset's test preset for its labels, and ends
# with one line per label (tools/lib/test_summary.py): passed, skipped and why.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
table=tests/labels.md

trim() { local s=${1//\`/}; s=${s#"${s%%[![:space:]]*}"}; echo "${s%"${s##*[![:space:]]}"}"; }
all=()
declare -A groups_of preset_of targets_of builds_of
while IFS='|' read -r _ label _ groups preset targets builds _; do
  [[ $label =~ ^\ *\`[a-z]+\`\ *$ ]] || continue  # a row names its label in backticks
  label=$(trim "$label")
  all+=("$label")
  groups_of[$label]=$(trim "$groups")
  preset_of[$label]=$(trim "$preset")
  targets_of[$label]=$(trim "$targets")
  builds_of[$label]=$(trim "$builds")
done <"$table"
[ ${#all[@]} -gt 0 ] || { echo "test.sh: no label in $table" >&2; exit 2; }

if [ $# -eq 0 ]; then labels=("${all[@]}"); full=1; else labels=("$@"); full=0; fi
for label in "${labels[@]}"; do
  [ -n "${preset_of[$label]+x}" ] ||
    { echo "test.sh: no label '$label' in $table (labels: ${all[*]})" >&2; exit 2; }
done

# The union of what the chosen labels need, in the table's order.
groups=() presets=() builds=()
declare -A whole labels_in targets_in
add() { local -n list=$1; local item; for item in "${@:2}"; do
  [[ " ${list[*]} " == *" $item "* ]] || list+=("$item"); done; }
for label in "${all[@]}"; do
  [[ " ${labels[*]} " == *" $label "* ]] || continue
  preset=${preset_of[$label]}
  # shellcheck disable=SC2086  # each cell is a list of words
  add groups ${groups_of[$label]}
  add presets "$preset"
  # shellcheck disable=SC2086
  add builds ${builds_of[$label]}
  labels_in[$preset]+="${labels_in[$preset]:+|}$label"
  if [ "${targets_of[$label]}" = all ]; then whole[$preset]=1
  else targets_in[$preset]+=" ${targets_of[$label]}"; fi
done

bash tools/install-deps.sh "${groups[@]}"
jobs=$(nproc)
for preset in "${presets[@]}"; do
  cmake --preset "$preset" >/dev/null
  if [ -n "${whole[$preset]:-}" ]; then
    cmake --build --preset "$preset" -j"$jobs"
  else
    # shellcheck disable=SC2086
    read -r -a targets <<<"${targets_in[$preset]:-}"
    if [ ${#targets[@]} -gt 0 ]; then cmake --build --preset "$preset" -j"$jobs" --target "${targets[@]}"; fi
  fi
done
for script in "${builds[@]}"; do bash "$script"; done

status=0
runs=()
junits=$(mktemp -d)
trap 'rm -rf "$junits"' EXIT
for preset in "${presets[@]}"; do
  selection=(-L "^(${labels_in[$preset]})\$")
  # The full run selects nothing in the main tree: a test without a label runs, and the summary
  # fails it (a test preset may still filter, as the sanitizer one does).
  if [ $full = 1 ] && [ "$preset" = linux ]; then selection=(); fi
  ctest --preset "$preset" "${selection[@]}" -j"$jobs" --output-junit "$junits/$preset.xml" || status=1
  runs+=("$preset=$junits/$preset.xml")
done

python3 tools/lib/test_summary.py --table "$table" "${runs[@]}" || status=1
exit $status
