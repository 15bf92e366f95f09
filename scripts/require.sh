# Sourced by the scripts: require COMMAND PACKAGE [COMMAND PACKAGE ...] stops
# the script at once, naming the Debian package to install, when a command it
# calls is missing (scripts/install-deps installs them all).
require() {
  while [ $# -ge 2 ]; do
    if ! command -v "$1" >/dev/null 2>&1; then
      echo "$(basename "$0"): the command $1 is missing; install the Debian package $2" \
        "(scripts/install-deps does)" >&2
      exit 1
    fi
    shift 2
  done
}
