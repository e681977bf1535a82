#!/usr/bin/env bash
# Compiles the Windows-only files that use no Qt with the MinGW cross compiler,
# links them into a stub program against the system libraries they use, and
# compiles the program's resource script, reading its version record back.
# Usage: windows_cross_check.sh SOURCE_DIR BINARY_DIR VERSION BUILD_NUMBER
set -euo pipefail
src="$1"; bin="$2"; version="$3"; build="$4"
cxx=x86_64-w64-mingw32-g++-posix
windres=x86_64-w64-mingw32-windres
for tool in "$cxx" "$windres"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is missing: run scripts/setup" >&2
    exit 1
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Portable files the Windows files call into, compiled alongside them.
companions=("$src/runner/utf8_from_utf16.cpp" "$src/core/folder_chain.cpp")
objects=()
checked=0
while IFS= read -r file; do
  if grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Q|qt)' "$file"; then
    echo "skipped (uses Qt): ${file#"$src"/}"
    continue
  fi
  obj="$work/$(echo "${file#"$src"/}" | tr '/' '_').o"
  "$cxx" -std=c++20 -Wall -Wextra -Werror -I"$src" -c "$file" -o "$obj"
  objects+=("$obj")
  checked=$((checked + 1))
  echo "compiled: ${file#"$src"/}"
done < <(find "$src/core" "$src/features" "$src/ui" "$src/tavrin_lan" "$src/runner" -name '*_win.cpp' | sort)
if [ "$checked" -eq 0 ]; then
  echo "no Qt-free Windows file found" >&2
  exit 1
fi
for file in "${companions[@]}"; do
  obj="$work/companion_$(basename "$file").o"
  "$cxx" -std=c++20 -Wall -Wextra -Werror -I"$src" -c "$file" -o "$obj"
  objects+=("$obj")
done

printf 'int main() { return 0; }\n' > "$work/stub.cpp"
"$windres" -I"$bin/runner" "$bin/runner/tavrin_brax.rc" -O coff -o "$work/resources.o"
"$cxx" -std=c++20 -o "$work/stub.exe" "$work/stub.cpp" "${objects[@]}" "$work/resources.o" \
  -lole32 -ldwmapi -ladvapi32 -lshell32
echo "linked: stub.exe"

# The version record as the compiled resources hold it.
"$windres" -J coff -i "$work/resources.o" -O rc > "$work/back.rc"
numeric="${version//./, }, $build"
expect() {
  if ! grep -qF -- "$1" "$work/back.rc"; then
    echo "compiled resources lack: $1" >&2
    exit 1
  fi
}
expect "FILEVERSION $numeric"
expect "PRODUCTVERSION $numeric"
expect "\"FileVersion\", \"$version+$build\""
expect "\"ProductVersion\", \"$version+$build\""
expect "\"ProductName\", \"Tavrin Brax\""
expect "\"FileDescription\", \"Tavrin Brax\""
expect "\"InternalName\", \"tavrin_brax\""
expect "\"OriginalFilename\", \"tavrin_brax.exe\""
expect 'BLOCK "040904e4"'
expect "1 24 /* RT_MANIFEST */"
expect "101 14 /* RT_GROUP_ICON */"
expect 'requireAdministrator'
expect 'PerMonitorV2'
icons=$(grep -c '/\* RT_ICON \*/' "$work/back.rc" || true)
if [ "$icons" -ne 7 ]; then
  echo "expected 7 icon images in the resources, found $icons" >&2
  exit 1
fi
echo "resources: version $version+$build, manifest and 7 icon images"
