#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail
packages=(cmake g++ make lld zlib1g-dev libdeflate-dev libicu-dev libgtest-dev libgmock-dev libbenchmark-dev bison flex libsqlite3-dev locales ninja-build chromium libfreetype-dev libpng-dev fonts-dejavu-core fonts-dejavu-extra libcurl4-openssl-dev libcairo2-dev pkg-config poppler-utils strace)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y "${missing[@]}"
fi

# A decimal-comma locale lets the tests show that numbers ignore the C locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd localedef -i de_DE -f UTF-8 de_DE.UTF-8 2>/dev/null || echo "note: de_DE.UTF-8 not generated; locale tests will skip"
fi
