# Sourced by the build scripts. ccache (cmake/ccache.cmake) keeps its cache outside the tree, in
# one directory for every clone on the machine: a fresh clone, CI's included, reuses what earlier
# builds stored. CCACHE_DIR, when set, wins.
if [ -z "${CCACHE_DIR:-}" ]; then
  export CCACHE_DIR="${XDG_CACHE_HOME:-${HOME:-/var/tmp}/.cache}/ccache"
fi
