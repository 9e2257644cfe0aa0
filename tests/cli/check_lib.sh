# Shared by the CLI test scripts (sourced, with the binary folder as $1): the program under test,
# a private work folder and settings folder, and a check that counts failures.
cli="$1/ornalume-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
failures=0

check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "FAIL $1"; echo "  expected: $2"; echo "  actual:   $3"; failures=$((failures + 1))
  fi
}
