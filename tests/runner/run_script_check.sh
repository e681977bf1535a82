#!/usr/bin/env bash
# scripts/run builds only what it starts. The run and build scripts are copied
# into a scratch checkout where setup does nothing, cmake only writes down how
# it was called, and the programs are stand-ins that write down their
# arguments; each case then reads what was built and started.
#   run_script_check.sh SOURCE_DIR
set -euo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/checkout"
release="$root/build/release"
mkdir -p "$root/scripts" "$work/bin" "$release/runner" "$release/tools/cloud_standin"
cp "$src/scripts/run" "$src/scripts/build" "$root/scripts/"
printf '#!/bin/sh\n' > "$root/scripts/setup"

cat > "$work/bin/cmake" <<'EOF'
#!/usr/bin/env bash
# Configure: -B DIR makes the build folder; build: the call is written down.
if [ "$1" = "--build" ]; then
  echo "$*" >> "$LOG/cmake"
  exit 0
fi
while [ $# -gt 0 ]; do
  [ "$1" = "-B" ] && mkdir -p "$2" && touch "$2/build.ninja"
  shift
done
EOF

cat > "$release/runner/tavrin_brax" <<'EOF'
#!/usr/bin/env bash
echo "$*" > "$LOG/program"
EOF

cat > "$release/tools/cloud_standin/cloud_standin" <<'EOF'
#!/usr/bin/env bash
echo "$*" > "$LOG/standin"
while [ $# -gt 0 ]; do
  case "$1" in
    --port-file) echo 9 > "$2" ;;
    --ticket-key-file|--update-key-file) echo key > "$2" ;;
  esac
  shift
done
exec sleep 60
EOF
chmod +x "$root/scripts/setup" "$work/bin/cmake" "$release/runner/tavrin_brax" \
  "$release/tools/cloud_standin/cloud_standin"

failures=0
# name | arguments of scripts/run | targets built | program's arguments | part of the stand-in's arguments
cases=(
  "plain||tavrin_brax cloud_standin test_agent||--demo --gate-accounts"
  "offering an update|--offer-update 1.14.0 --minimized|tavrin_brax cloud_standin test_agent test_setup|--minimized|--offer-update 1.14.0 --installer $release/tools/test_setup/test_setup"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name args targets program standin <<< "$c"
  export LOG="$work/log-${name// /-}"
  mkdir -p "$LOG"
  # shellcheck disable=SC2086
  if ! env -u BRAX_API_BASE_URL PATH="$work/bin:$PATH" BRAX_JOBS=3 "$root/scripts/run" $args > "$LOG/out" 2>&1; then
    echo "$name: scripts/run failed:"; cat "$LOG/out"; failures=$((failures + 1)); continue
  fi
  built="$(cat "$LOG/cmake")"
  if [ "$built" != "--build $release -j 3 --target $targets" ]; then
    echo "$name: built '$built', expected only '$targets'"; failures=$((failures + 1))
  fi
  if [ "$(cat "$LOG/program")" != "$program" ]; then
    echo "$name: the program got '$(cat "$LOG/program")', expected '$program'"; failures=$((failures + 1))
  fi
  if ! grep -qF -- "$standin" "$LOG/standin"; then
    echo "$name: the stand-in got '$(cat "$LOG/standin")', without '$standin'"; failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "scripts/run: every case built and started what it should"
exit "$((failures > 0))"
