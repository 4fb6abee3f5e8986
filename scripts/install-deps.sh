#!/bin/sh
# Installs the Debian packages the build, the tests and the benchmarks need
# (man-db and groff render the manual page in its test; dpkg-dev and file
# let CPack declare the package's dependencies; clang-format checks the
# layout of the sources in .ci/run).
# EXTRA_PACKAGES names more packages to ensure (make fuzz adds the clang
# compiler and its sanitizer runtimes). Idempotent: asks apt-get only for
# what is missing, and refreshes the package lists only when something is
# missing. Uses sudo when not run as root.
set -eu

PACKAGES="g++ cmake make pkg-config
libboost-program-options-dev libboost-filesystem-dev
rapidjson-dev libzip-dev libdeflate-dev libexpat1-dev libpcre2-dev
libgtest-dev libgmock-dev json-schema-test-suite libxlsxwriter-dev python3-openpyxl
libbenchmark-dev hyperfine
man-db groff dpkg-dev file clang-format ${EXTRA_PACKAGES:-}"

missing=""
for pkg in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $pkg"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

echo "Installing missing packages:$missing"
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "Cannot install:$missing" >&2
    echo "Run this script as root, or install sudo, or install those packages by hand." >&2
    exit 1
fi

if ! $SUDO apt-get update; then
    echo "apt-get update failed; cannot install:$missing" >&2
    exit 1
fi
# shellcheck disable=SC2086
if ! DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing; then
    echo "apt-get install failed for:$missing" >&2
    exit 1
fi
