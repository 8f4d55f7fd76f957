#!/usr/bin/env bash
# run-kernel-tests.sh CACHE [-f src[:dst]]... PROGRAM... : runs kernel tests in
# the project's VM (tests/kernel/run-in-vm.sh) with its kernel cache in CACHE.
# Exits 77 (skipped) only when the VM cannot run on this machine.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export KEYDECK_VM_CACHE=$1
shift
for c in qemu-system-x86_64 cpio modprobe; do
    command -v "$c" >/dev/null || { echo "SKIP: $c is not installed, the kernel tests cannot run"; exit 77; }
done
[ -x /bin/busybox ] || { echo "SKIP: /bin/busybox is missing (busybox-static)"; exit 77; }
log=$(mktemp)
"$here/tests/kernel/run-in-vm.sh" -t "${KEYDECK_VM_TIMEOUT:-600}" -o "$log" "$@"
rc=$?
if [ $rc -eq 2 ] && grep -q 'could not download' "$log"; then
    echo "SKIP: no kernel to boot here"
    rm -f "$log"
    exit 77
fi
rm -f "$log"
exit $rc
