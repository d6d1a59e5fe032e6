#!/bin/sh
# Installs the build tree into a temporary prefix and checks the installed files.
set -e
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in share/doc/lirn/lirn-man.html share/lirn/chords-and-scales share/lirn/monosynth-patches \
         share/lirn/samples/1-pluck.wav share/man/man1/lirn.1 share/man/man1/tonescan.1 \
         share/man/man1/notemod.1; do
  test -s "$prefix/$f" || { echo "missing: $f"; exit 1; }
done
for p in tonescan notemod lirn; do
  if [ -x "$build/bin/$p" ]; then
    test -x "$prefix/bin/$p" || { echo "program not installed: $p"; exit 1; }
  fi
done
echo "installed into $prefix"
