#!/usr/bin/env bash
# FTP throughput of the program's chunked transfers (UploadBuf/DownLoadBuf) against the curl
# command line, both in active mode on one vsftpd served on 127.0.0.1; exit status 1 when a ratio
# misses its target.
#   bench/ftp/run.sh <builddir>      (FTP_BENCH_MIB sets the file size, 100 by default)
set -euo pipefail
build=$(cd "${1:-build/bench}" && pwd)
driver="$build/bin/ftp_bench"
mib=${FTP_BENCH_MIB:-100}
rounds=5
[ -x "$driver" ] || { echo "ftp_bench not built in $build (configure with -DORDIVO_BENCH=ON)"; exit 1; }
command -v curl >/dev/null || { echo "curl missing"; exit 1; }

work=$(mktemp -d)
server_pid=
cleanup() {
    local rc=$?
    # The stopped server's own status must not become the script's.
    { [ -n "$server_pid" ] && kill "$server_pid" && wait "$server_pid"; } 2>/dev/null || true
    rm -rf "$work"
    exit $rc
}
trap cleanup EXIT

mkdir -p "$work/root" "$work/empty" "$work/local"
chmod 777 "$work/root"
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat > "$work/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$port
background=NO
seccomp_sandbox=NO
run_as_launching_user=YES
anonymous_enable=YES
local_enable=NO
no_anon_password=YES
anon_root=$work/root
secure_chroot_dir=$work/empty
allow_writeable_chroot=YES
write_enable=YES
anon_upload_enable=YES
anon_other_write_enable=YES
anon_umask=022
port_enable=YES
connect_from_port_20=NO
xferlog_enable=NO
CONF
# In a session of its own: vsftpd signals its whole process group when it stops.
setsid /usr/sbin/vsftpd "$work/vsftpd.conf" >"$work/vsftpd.log" 2>&1 &
server_pid=$!
for _ in $(seq 50); do
    curl -s --max-time 1 "ftp://127.0.0.1:$port/" >/dev/null 2>&1 && break
    sleep 0.1
done

src="$work/local/src.bin"
head -c "$((mib * 1024 * 1024))" /dev/urandom > "$src"

# Both clients work in the login folder, the served folder. Like with like: every transfer of
# either client is one process that connects, logs in, transfers and ends, timed whole; the rounds
# interleave the two clients, so a change in the machine's load falls on both alike.
url="ftp://127.0.0.1:$port"
rate() { awk -v mib="$mib" -v s="$1" 'BEGIN { printf "%.1f", mib / s }'; }
seconds() { local t0 t1; t0=$(date +%s.%N); "$@" >/dev/null; t1=$(date +%s.%N); awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ours() { "$driver" --port "$port" --file "$src" --remote ordivo_up.bin --only "$1"; }

: > "$work/curl_up" ; : > "$work/curl_down" ; : > "$work/ours_up" ; : > "$work/ours_down"
for _ in $(seq $rounds); do
    rate "$(seconds curl -s -S --ftp-port - -T "$src" "$url/curl_up.bin")" >> "$work/curl_up"; echo >> "$work/curl_up"
    cmp -s "$src" "$work/root/curl_up.bin" || { echo "curl upload differs  ** failed"; exit 1; }
    rate "$(seconds ours up)" >> "$work/ours_up"; echo >> "$work/ours_up"
    cmp -s "$src" "$work/root/ordivo_up.bin" || { echo "uploaded copy differs  ** failed"; exit 1; }
    rm -f "$work/local/curl_down.bin" "$src.down"
    rate "$(seconds curl -s -S --ftp-port - -o "$work/local/curl_down.bin" "$url/curl_up.bin")" >> "$work/curl_down"; echo >> "$work/curl_down"
    cmp -s "$src" "$work/local/curl_down.bin" || { echo "curl download differs  ** failed"; exit 1; }
    rate "$(seconds ours down)" >> "$work/ours_down"; echo >> "$work/ours_down"
    cmp -s "$src" "$src.down" || { echo "downloaded copy differs  ** failed"; exit 1; }
done
curl_up=$(median < "$work/curl_up"); curl_down=$(median < "$work/curl_down")
ours_up=$(median < "$work/ours_up"); ours_down=$(median < "$work/ours_down")

status=0
report() {
    local what=$1 ours=$2 theirs=$3 ratio mark=""
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')
    awk -v r="$ratio" 'BEGIN { exit !(r >= 0.8) }' || { status=1; mark="  ** over target"; }
    printf '%-9s UploadBuf/DownLoadBuf %8s MiB/s   curl %8s MiB/s   ratio %s (target >= 0.80)%s\n' \
        "$what" "$ours" "$theirs" "$ratio" "$mark"
}
echo "FTP over loopback, ${mib} MiB, median of $rounds interleaved rounds, one process and one login per transfer, vsftpd, active mode"
report upload "$ours_up" "$curl_up"
report download "$ours_down" "$curl_down"
exit $status
