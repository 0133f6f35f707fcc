# SPDX-License-Identifier: MIT
# Where the Windows scripts find the checkout and keep what they make; each
# script sources this. TAVIMOR_WINDOWS_CACHE and TAVIMOR_WINDOWS_BUILD move them.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cache="${TAVIMOR_WINDOWS_CACHE:-$HOME/.cache/tavimor-windows}"
build="${TAVIMOR_WINDOWS_BUILD:-$root/build-windows}"
