# Sourced by the scripts that run Windows programs: where Wine is and how it runs here.
# Quiet, no Mono or Gecko installers to offer, no menu entries made on the Linux desktop, and no
# debugger started for a crash: the crashed test then fails at once instead of waiting on winedbg
# until its time-out (which also held up the other programs of the prefix).
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d}
export WINEARCH=win64

# Debian's wine64 package keeps its loader and server out of PATH.
wine_loader=$(command -v wine64 || echo /usr/lib/wine/wine64)
wine_server=$(dirname "$wine_loader")/wineserver64
[ -x "$wine_server" ] || wine_server=$(dirname "$wine_loader")/wineserver
