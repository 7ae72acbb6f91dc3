# Sourced by the scripts: --help prints the comment block at the top of the script that
# sourced this file; a script that takes no arguments refuses every other one.

script_help() {
    sed -n '2,/^[^#]/{/^#/{s/^# \{0,1\}//;p}}' "$0"
}

usage_error() {
    echo "$(basename "$0"): $* (see $(basename "$0") --help)" >&2
    exit 2
}

no_arguments() {
    (($# == 0)) && return 0
    if [[ "$1" == --help && $# == 1 ]]; then
        script_help
        exit 0
    fi
    usage_error "unknown argument: $1"
}
