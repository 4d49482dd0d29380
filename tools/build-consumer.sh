#!/bin/sh
# build-consumer.sh PREFIX LIBDIR CONSUMER_SRC WORK_DIR TOOLCHAIN CC CFLAGS
# Builds the consumer in CONSUMER_SRC against the library installed under
# PREFIX (the shared object in LIBDIR) and runs it, twice: through
# find_package(zkvqat 5) and through pkg-config.
set -eu
prefix=$1 libdir=$2 src=$3 work=$4 toolchain=$5 cc=$6 cflags=$7
mkdir -p "$work"

# 1. CMake package.
tc=""
[ -n "$toolchain" ] && tc="-DCMAKE_TOOLCHAIN_FILE=$toolchain"
cmake -S "$src" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" $tc \
  -DCMAKE_C_FLAGS="$cflags" >"$work/cmake-configure.log"
cmake --build "$work/cmake-build" >"$work/cmake-build.log"
LD_LIBRARY_PATH=$libdir "$work/cmake-build/zkvqat-consumer"

# 2. pkg-config.
pcdir=$libdir/pkgconfig
flags=$(PKG_CONFIG_LIBDIR=$pcdir pkg-config --cflags --libs zkvqat)
# shellcheck disable=SC2086
$cc $cflags -std=c99 -Wall -Werror -o "$work/pc-consumer" "$src/consumer.c" $flags
LD_LIBRARY_PATH=$libdir "$work/pc-consumer"
echo "consumer built and ran through find_package and pkg-config"
