#!/bin/sh
# check-needed.sh LIBRARY [EXTRA-ALLOWED...]
# Fails unless every NEEDED entry of LIBRARY is a platform system library
# (libc, libm, libpthread, libdl, and the dynamic loader), or one of the
# extra names given (the sanitizer runtimes in a sanitizer build).
set -eu
lib=$1
shift
allowed="libc.so.6 libm.so.6 libpthread.so.0 libdl.so.2 ld-linux.so.2 ld-linux-x86-64.so.2 $*"
needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
status=0
for n in $needed; do
  case " $allowed " in
    *" $n "*) ;;
    *) echo "not a platform system library: $n"; status=1 ;;
  esac
done
echo "NEEDED:" $needed
soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
if [ "$soname" != "libzkvqat32.so.5" ]; then
  echo "SONAME is '$soname', not libzkvqat32.so.5"
  status=1
fi
exit $status
