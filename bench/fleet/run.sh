#!/usr/bin/env bash
# fleet-24: 24 separate `ordivo --update Ordini` runs started together against one vsftpd, end to
# end (the laptops' clocks run 30 times as fast, so the minutes of the package names pass quickly).
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
/usr/bin/python3 "$here/../../tests/app/fleet.py" --build "$build" --source "$here/../.." --server vsftpd --runs 24 | grep '^fleet-'
