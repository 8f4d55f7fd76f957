#!/usr/bin/env bash
# run-in-vm.sh [-t secs] [-m "modules"] [-f src[:dst]]... [-o log] TEST...
#
# Runs KeyDeck's kernel tests against the real Linux HID and input stack: boots
# Debian's kernel under qemu (software emulation, so it runs wherever qemu does)
# with an initramfs that holds busybox, the tests, the -f files and every shared
# library they link, loads the HID and input modules and runs each TEST as root,
# with no arguments, its exit code its verdict. Libraries that a program dlopens
# are invisible to ldd: pass them with -f.
#
# The kernel comes from /boot when the machine has one with its modules, else
# from Debian's linux-image-*-amd64 package, downloaded with apt-get download
# (never installed) and unpacked once into $KEYDECK_VM_CACHE (default
# ~/.cache/keydeck-vm; CI points it into the build tree).
#
# Exit status: 0 every test passed, 1 a test failed, 2 the VM did not finish
# (no kernel, time-out, crash, bad arguments). The last line reads
# "run-in-vm: N passed, M failed".
set -uo pipefail

timeout_s=300
modules="uhid hid-generic uinput evdev"
files=()
log=
usage() {
    echo "usage: $0 [-t secs] [-m \"modules\"] [-f src[:dst]]... [-o log] TEST..." >&2
    exit 2
}
while getopts "t:m:f:o:" opt; do
    case $opt in
    t) timeout_s=$OPTARG ;;
    m) modules=$OPTARG ;;
    f) files+=("$OPTARG") ;;
    o) log=$OPTARG ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || usage
tests=("$@")

fail() {
    echo "run-in-vm: $*" >&2
    echo "run-in-vm: 0 passed, 0 failed"
    exit 2
}
for c in qemu-system-x86_64 cpio modprobe depmod ldd; do
    command -v "$c" >/dev/null || fail "$c is not installed"
done
busybox=/bin/busybox
[ -x $busybox ] && ! ldd $busybox >/dev/null 2>&1 || fail "$busybox must be busybox-static"

cache=${KEYDECK_VM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/keydeck-vm}

# Prints "VMLINUZ MODULE_ROOT VERSION" of a kernel whose modules are at hand.
find_kernel() {
    local k ver
    for k in /boot/vmlinuz-*-amd64 "$cache"/linux/boot/vmlinuz-*-amd64; do
        [ -r "$k" ] || continue
        ver=${k##*/vmlinuz-}
        local root=${k%/boot/*}
        [ -n "$root" ] || root=/
        [ -d "$root/lib/modules/$ver/kernel" ] && echo "$k $root $ver" && return 0
    done
    return 1
}

download_kernel() {
    local pkg
    pkg=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ {print $2; exit}')
    if [ -z "$pkg" ] && [ "$(id -u)" -eq 0 ]; then
        apt-get update >/dev/null 2>&1
        pkg=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ {print $2; exit}')
    fi
    [ -n "$pkg" ] || return 1
    local dl="$cache/download"
    rm -rf "$dl" "$cache/linux" && mkdir -p "$dl" || return 1
    # _apt cannot write into a private cache folder; the download then runs
    # as the caller, which apt reports with a warning that says nothing here.
    (cd "$dl" && apt-get download "$pkg" 2>&1 | grep -v 'unsandboxed' >&2) || true
    local deb
    deb=$(ls "$dl"/*.deb 2>/dev/null | head -n 1)
    [ -n "$deb" ] || return 1
    # Only the kernel and the modules tree: the rest of the package is firmware
    # paths and scripts the VM does not use.
    dpkg-deb -x "$deb" "$cache/linux" && rm -rf "$dl"
}

kernel=$(find_kernel) || { download_kernel && kernel=$(find_kernel); } ||
    fail "no kernel in /boot and could not download Debian's linux-image-amd64"
read -r vmlinuz modroot kver <<<"$kernel"
# The package ships no modules.dep (its postinst makes it).
if [ ! -s "$modroot/lib/modules/$kver/modules.dep" ]; then
    depmod -b "$modroot" "$kver" || fail "depmod failed for $kver"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/run-in-vm.XXXXXX") || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir -p "$root"/{bin,sbin,dev,proc,sys,tmp,run,etc,tests,modules} || fail "cannot fill $root"
cp $busybox "$root/bin/busybox"

# Copies a file to the same path inside the VM, with the libraries it links.
declare -A copied=()
add_file() { # src dst
    local src=$1 dst=$2
    [ -n "${copied[$dst]:-}" ] && return 0
    copied[$dst]=1
    mkdir -p "$root$(dirname "$dst")" && cp -L "$src" "$root$dst" || fail "cannot copy $src"
    if [ "$(head -c 4 "$src" | od -An -c | tr -d ' ')" = '177ELF' ]; then
        local lib
        # "libx.so => /path (addr)" and the loader's own "/lib64/ld... (addr)".
        for lib in $(ldd "$src" 2>/dev/null | awk '$2 == "=>" && $3 ~ /^\// {print $3} $1 ~ /^\// {print $1}'); do
            add_file "$lib" "$lib"
        done
    fi
}

names=()
for t in "${tests[@]}"; do
    [ -x "$t" ] || fail "$t is not an executable"
    n=$(basename "$t")
    add_file "$t" "/tests/$n"
    names+=("$n")
done
for f in "${files[@]}"; do
    src=${f%%:*}
    dst=${f#*:}
    [ "$dst" = "$f" ] && dst=$src
    [ -e "$src" ] || fail "$src does not exist"
    add_file "$src" "$dst"
done

# Modules in load order, dependencies first; built-in ones need nothing.
: >"$root/modules/order"
for m in $modules; do
    deps=$(modprobe -d "$modroot" -S "$kver" --show-depends "$m" 2>/dev/null) ||
        fail "module $m is not in kernel $kver"
    for path in $(awk '$1 == "insmod" {print $2}' <<<"$deps"); do
        name=$(basename "$path")
        name=${name%.xz} name=${name%.zst}
        grep -qx "$name" "$root/modules/order" && continue
        case $path in
        *.xz) xz -dc "$path" ;;
        *.zst) zstd -qdc "$path" ;;
        *) cat "$path" ;;
        esac >"$root/modules/$name" || fail "cannot unpack $path"
        echo "$name" >>"$root/modules/order"
    done
done

cat >"$root/init" <<EOF
#!/bin/busybox sh
/bin/busybox --install -s /bin
# A build with coverage counters writes them here, out of the way.
export PATH=/bin:/sbin:/usr/bin HOME=/tmp GCOV_PREFIX=/tmp/gcov
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /run
for m in \$(cat /modules/order); do
    insmod /modules/\$m || echo "run-in-vm: could not load \$m"
done
for t in ${names[*]}; do
    echo "run-in-vm: start \$t"
    /tests/\$t </dev/null
    echo "run-in-vm: result \$t \$?"
done
echo "run-in-vm: done"
poweroff -f
EOF
chmod +x "$root/init"
echo "root:x:0:0:root:/tmp:/bin/sh" >"$root/etc/passwd"
echo "nobody:x:65534:65534:nobody:/nonexistent:/bin/false" >>"$root/etc/passwd"
printf 'root:x:0:\nnogroup:x:65534:\n' >"$root/etc/group"

# Uncompressed: unpacking gzip under emulation costs more than copying.
(cd "$root" && find . -print0 | cpio --null -o -H newc --quiet) >"$work/initrd" ||
    fail "cannot pack the initramfs"

# no_timer_check: on a busy machine the emulated timer ticks too late for the
# kernel's early check, which then panics ("IO-APIC + timer doesn't work").
out=$work/console
start=$(date +%s.%N)
timeout "$timeout_s" qemu-system-x86_64 -accel tcg -cpu max -m 1536 -smp 1 -no-reboot \
    -nographic -monitor none -serial stdio -nic none \
    -kernel "$vmlinuz" -initrd "$work/initrd" \
    -append "console=ttyS0 rdinit=/init panic=-1 quiet loglevel=3 oops=panic no_timer_check" \
    </dev/null 2>&1 | tr -d '\r' | tee "$out"
qemu_rc=${PIPESTATUS[0]}
end=$(date +%s.%N)
[ -n "$log" ] && cp "$out" "$log"

passed=0 failed=0
for n in "${names[@]}"; do
    rc=$(awk -v n="$n" '$1 == "run-in-vm:" && $2 == "result" && $3 == n {print $4}' "$out")
    if [ "$rc" = 0 ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "run-in-vm: FAILED $n (${rc:-did not finish})"
    fi
done
awk -v k="$kver" -v s="$start" -v e="$end" 'BEGIN {printf "run-in-vm: kernel %s, %.1f s in the VM\n", k, e - s}'
if ! grep -q '^run-in-vm: done' "$out"; then
    [ "$qemu_rc" = 124 ] && echo "run-in-vm: time-out after $timeout_s s" || echo "run-in-vm: the VM stopped early (qemu $qemu_rc)"
    echo "run-in-vm: $passed passed, $failed failed"
    exit 2
fi
echo "run-in-vm: $passed passed, $failed failed"
[ $failed -eq 0 ]
