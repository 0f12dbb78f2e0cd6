# Sourced by the benchmark scripts. median_figures FILE: FILE holds one "seconds kilobytes" line
# per run (as /usr/bin/time -a -o FILE -f '%e %M' appends them); prints the medians as
# "SECONDS s, MB MB".
median_figures() {
    local n t m
    n="$(wc -l < "$1")"
    t="$(cut -d' ' -f1 "$1" | sort -g | sed -n "$(( (n + 1) / 2 ))p")"
    m="$(cut -d' ' -f2 "$1" | sort -g | sed -n "$(( (n + 1) / 2 ))p")"
    echo "$t s, $(( m / 1024 )) MB"
}
