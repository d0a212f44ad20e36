#!/usr/bin/env bash
# install_missing, which every tool calls first, waits for another package
# manager to let go of the package lists and of dpkg's lock instead of failing
# at once, and says that it waits; what is installed already takes no lock at
# all. The locks are those of a private apt state, which holdlock takes the
# way apt-get and dpkg do, so the test needs no network and changes nothing
# on the machine: the update reads an empty sources list, and the install
# asks for a package that no list holds, which apt-get finds missing only
# once it has the lock.
#
#   test_aptlockwait.sh HOLDLOCK
set -euo pipefail
holdlock=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/lib.sh"

skip() {
    echo "Skipped: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "not root, so install_missing would call apt-get through sudo, which drops the" \
    "private apt configuration (APT_CONFIG) that keeps this test off the machine's own locks; CI runs it as root"
command -v apt-get >/dev/null && command -v apt-config >/dev/null && command -v dpkg-query >/dev/null ||
    skip "no apt-get and dpkg here"

scratch=$(mktemp -d)
out=$scratch/out
pid=
cleanup() {
    # The end of its input lets the holder go, and with it whatever still waits.
    [ -z "${HOLDER_PID:-}" ] || { exec {HOLDER[1]}>&-; wait "$HOLDER_PID" || true; }
    [ -z "$pid" ] || wait "$pid" || true
    rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/lists/partial" "$scratch/dpkg" "$scratch/cache/archives/partial"
: >"$scratch/dpkg/status"
cat >"$scratch/apt.conf" <<CONF
Dir::State::lists "$scratch/lists/";
Dir::State::status "$scratch/dpkg/status";
Dir::Cache "$scratch/cache/";
Dir::Etc::sourcelist "/dev/null";
Dir::Etc::sourceparts "/dev/null";
CONF
export APT_CONFIG=$scratch/apt.conf LC_ALL=C
lists_lock=$scratch/lists/lock
frontend_lock=$scratch/dpkg/lock-frontend

coproc HOLDER { exec "$holdlock" "$lists_lock" "$frontend_lock"; }
read -r -t 30 -u "${HOLDER[0]}" held && [ "$held" = held ] || fail "holdlock took no lock"

# Whatever waited would say so, or fail for the lock once this short wait is over.
out_installed=$(QUORVIN_APT_LOCK_WAIT=2 install_missing dpkg 2>&1) ||
    fail "install_missing failed on a package that is installed: $out_installed"
[ -z "$out_installed" ] || fail "install_missing went to apt for a package that is installed: $out_installed"
echo "An installed package: install_missing took no lock"

# until_said TEXT — waits until install_missing's output holds TEXT, and fails
# when it ends or a minute passes without it.
until_said() {
    local deadline=$((SECONDS + 60))
    until grep -qF -- "$1" "$out"; do
        if ! kill -0 "$pid" 2>/dev/null; then
            grep -qF -- "$1" "$out" && return 0
            fail "install_missing ended without saying \"$1\"; it said:"$'\n'"$(cat "$out")"
        fi
        [ "$SECONDS" -lt "$deadline" ] || fail "install_missing did not say \"$1\" within a minute; it said:"$'\n'"$(cat "$out")"
        sleep 0.1
    done
}

absent=quorvin-test-absent-package
install_missing "$absent" >"$out" 2>&1 &
pid=$!
until_said "to let go of $lists_lock"
echo >&"${HOLDER[1]}"
until_said "Waiting for cache lock: Could not get lock $frontend_lock"
echo >&"${HOLDER[1]}"
status=0
wait "$pid" || status=$?
pid=
cat "$out"
# Past both locks, apt-get looked for the package and could not find it.
grep -q "^E: Unable to locate package $absent\$" "$out" && [ "$status" -ne 0 ] ||
    fail "install_missing did not go on to apt-get's search once the locks were free (status $status)"
! grep -q "Could not get lock" <(grep '^E:' "$out") || fail "apt-get failed for a lock"
echo "A missing package: install_missing waited for the package lists and for dpkg's lock, and said so"
