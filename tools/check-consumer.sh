#!/bin/sh
# check-consumer.sh BUILD_DIR CONSUMER_SRC WORK_DIR TOOLCHAIN CC CFLAGS
# Installs the build into WORK_DIR/prefix, checks the installed files, then
# builds and runs the consumer in CONSUMER_SRC twice: through find_package and
# through pkg-config.
set -eu
build=$1 src=$2 work=$3 toolchain=$4 cc=$5 cflags=$6
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

libdir=$(find "$prefix" -name 'libzkvqat32.so.5.3.0' -exec dirname {} \; | head -n 1)
[ -n "$libdir" ] || { echo "libzkvqat32.so.5.3.0 not installed"; exit 1; }
for link in libzkvqat32.so.5 libzkvqat32.so; do
  [ -L "$libdir/$link" ] || { echo "$link is not a link in $libdir"; exit 1; }
done
[ -f "$prefix/include/zkvqat/vqatsuptmod.h" ] || { echo "headers not installed"; exit 1; }
# The sibling library the tests load is a stand-in of their own; the real one
# belongs to another product and must never be installed from here.
standin=$(find "$prefix" -name 'libzkruml*')
[ -z "$standin" ] || { echo "test stand-in installed: $standin"; exit 1; }
# The tool finds the installed library through its run path alone, and the
# PCI device table installed with it (when the build made one) relative to
# itself, although the tree is not at the prefix the build was configured for.
env -u LD_LIBRARY_PATH "$prefix/bin/zkvqat" --version >/dev/null ||
  { echo "the installed zkvqat does not run"; exit 1; }
if [ -f "$build/share/zkvqat/pci.tbl" ]; then
  table=$prefix/share/zkvqat/pci.tbl
  [ -f "$table" ] || { echo "PCI device table not installed"; exit 1; }
  ids=$(awk -F '\t' '$1 == "V" { v = $2 } $1 == "D" { print v, $2; exit }' "$table")
  vendor=${ids% *} device=${ids#* }
  env -u LD_LIBRARY_PATH "$prefix/bin/zkvqat" pci "$vendor" "$device" >/dev/null ||
    { echo "zkvqat pci cannot look up $vendor $device in the installed table"; exit 1; }
fi

sh "$(dirname "$0")/build-consumer.sh" "$prefix" "$libdir" "$src" "$work" "$toolchain" "$cc" "$cflags"
