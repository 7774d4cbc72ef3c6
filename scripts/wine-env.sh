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

# Under Wine the window's OpenGL is the host's Mesa, whose heap is the host's glibc, which a Windows
# program cannot tune: give it the thresholds the Linux program sets for itself
# (platform/src/frame_heap_linux.cpp). Without them glibc trims and maps again the driver's
# per-frame buffers each frame (about 780 page faults a frame, a whole frame of 512 apps 16-24 ms
# under llvmpipe instead of 0.6-1.6 ms).
export GLIBC_TUNABLES=${GLIBC_TUNABLES:-glibc.malloc.mmap_threshold=16777216:glibc.malloc.trim_threshold=33554432}
