#!/usr/bin/env bash
# usage: setup_decisions.sh SOURCE_TREE WORK_FOLDER
# What tools/setup.sh --test decides about each package, with stand-ins for dpkg-query,
# apt-cache, apt-get, sudo and clang first on PATH: nothing is installed for real.
# A package that is offered and missing is installed; one the release does not offer,
# or whose installation fails, is named in one line and skipped, and set-up goes on.
# The package lists can be long enough to fill a pipe.
set -euo pipefail
setup=$1/tools/setup.sh
work=$2
rm -rf "$work"
mkdir -p "$work/bin"

# Each stand-in reads the case from the environment: FAKE_MISSING, FAKE_OFFERED and
# FAKE_BROKEN are lists of package names with a blank on either side.
cat >"$work/bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
package=${!#}
[[ $FAKE_MISSING == *" $package "* ]] && exit 1
printf 'install ok installed'
EOF
cat >"$work/bin/apt-cache" <<'EOF'
#!/usr/bin/env bash
package=$2
printf '%s:\n  Installed: (none)\n' "$package"
if [[ $FAKE_OFFERED == *" $package "* ]]; then
  printf '  Candidate: 1.0-1\n  Version table:\n'
  # The rest of a long answer, as for a package with many versions and mirrors.
  head -c "$FAKE_POLICY_BYTES" /dev/zero | tr '\0' 'x' | fold -w 79
  echo
else
  printf '  Candidate: (none)\n'
fi
EOF
cat >"$work/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "$*" >>"$FAKE_LOG"
[[ $1 == update ]] && exit 0
for package in "$@"; do
  [[ $FAKE_BROKEN == *" $package "* ]] && exit 100
done
exit 0
EOF
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$work/bin/sudo"
# clang is there without its fuzzing runtime, so set-up asks for the runtime's package.
printf '#!/usr/bin/env bash\necho 14.0.6\n' >"$work/bin/clang"
printf '#!/usr/bin/env bash\nexit 1\n' >"$work/bin/clang++"
chmod +x "$work/bin"/*

failures=0
# check NAME MISSING OFFERED BROKEN POLICY_BYTES INSTALLED LINE
# INSTALLED: the packages apt-get must be asked to install, in order, or "-" for none;
# LINE: the one line set-up must print about them, or "-" for none.
check() {
  local name=$1 installed=$6 line=$7 out log asked
  out=$work/$name.out
  log=$work/$name.log
  : >"$log"
  if ! FAKE_MISSING=" $2 " FAKE_OFFERED=" $3 " FAKE_BROKEN=" $4 " FAKE_POLICY_BYTES=$5 \
       FAKE_LOG=$log PATH="$work/bin:$PATH" bash "$setup" --test >"$out" 2>&1; then
    echo "FAIL: $name: set-up failed: $(cat "$out")"
    failures=$((failures + 1))
    return
  fi
  asked=$(sed -n 's/^install -y -qq --no-install-recommends //p' "$log" | paste -sd' ')
  if [[ ${asked:--} != "$installed" ]]; then
    echo "FAIL: $name: apt-get was asked to install '${asked:--}', not '$installed'"
    failures=$((failures + 1))
  fi
  local said
  said=$(grep '^setup: ' "$out" || true)
  if [[ ${said:--} != "$line" ]]; then
    echo "FAIL: $name: set-up said '${said:--}', not '$line'"
    failures=$((failures + 1))
  fi
}

skipped="; the steps that need it are skipped"
#     case            missing            offered            broken     policy   installed  line
check offered         chromium           chromium           ''         100      chromium   -
check not-offered     chromium           ''                 ''         100      -          "setup: chromium is not offered by this release$skipped"
check install-fails   chromium           chromium           chromium   100      chromium   "setup: chromium could not be installed$skipped"
check long-answer     emscripten         emscripten         ''         300000   emscripten -
check fuzz-runtime    libclang-rt-14-dev libclang-rt-14-dev ''         300000   libclang-rt-14-dev -
check required        cmake              cmake              ''         100      cmake      -
check all-there       ''                 ''                 ''         100      -          -

if [[ $failures -gt 0 ]]; then
  echo "setup decisions: $failures failed"
  exit 1
fi
echo "setup decisions: passed"
