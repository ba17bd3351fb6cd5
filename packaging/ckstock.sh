#!/bin/sh
# Starts the stock-keeping client in the user's data folder: it keeps its
# screen layouts in store/ under the working folder, and the program's own
# folder is not writable (login.ini and report/ go to ~/.config/ck-stock).
dir="${XDG_DATA_HOME:-$HOME/.local/share}/ck-stock"
mkdir -p "$dir" && cd "$dir" || exit 1
exec "$(dirname "$(readlink -f "$0")")/../lib/ckstock/ckstock" "$@"
