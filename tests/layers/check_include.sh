# Compiles one include with the include folders a layer's own sources get, and checks that it compiles
# (a header of a layer below) or fails for that header alone (a header of a layer above, or beside).
# Usage: check_include.sh COMPILER "FOLDER;FOLDER;..." HEADER compiles|fails
set -euo pipefail
export LC_ALL=C  # the compiler's messages in English, as they are read below
compiler=$1 folders=$2 header=$3 expected=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
flags=()
IFS=';' read -ra list <<<"$folders"
for folder in "${list[@]}"; do
  [ -n "$folder" ] && flags+=(-I "$folder")
done
printf '#include "%s"\nint main() { return 0; }\n' "$header" >"$work/probe.cpp"
status=0
"$compiler" -std=c++17 -fsyntax-only "${flags[@]}" "$work/probe.cpp" 2>"$work/said" || status=$?
case $expected in
  compiles)
    [ "$status" -eq 0 ] || { echo "FAIL: #include \"$header\" does not compile here:" >&2; cat "$work/said" >&2; exit 1; } ;;
  fails)
    [ "$status" -ne 0 ] || { echo "FAIL: #include \"$header\" compiles: the layer sees a layer it must not" >&2; exit 1; }
    grep -qF "$header: No such file or directory" "$work/said" ||
      { echo "FAIL: the include failed for another reason:" >&2; cat "$work/said" >&2; exit 1; } ;;
esac
echo "PASS: #include \"$header\" $expected"
