# Sourced by the scripts that build libcurl from Debian's curl source package (linux-deps.sh for
# the Linux build, windows-deps.sh for the Windows cross build): one recipe, with the options of
# each system added by its caller.
#
# The library holds only what the program uses: HTTP and HTTPS, gzip and deflate through zlib, as
# a static library without the curl tool. No other protocol (FTP, LDAP, RTMP, SSH, ...), no IDN or
# public-suffix list, no brotli or zstd, no HTTP/2.
#
# curl_build <cmake-build-function> <source-dir> <prefix> <log> <options of the system...>
curl_build() {
  local build=$1 src=$2 prefix=$3 log=$4; shift 4
  "$build" "$src" "$prefix" "$log" \
    -DHTTP_ONLY=ON -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON \
    -DCURL_ZLIB=ON -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF \
    -DUSE_NGHTTP2=OFF -DCURL_USE_GSSAPI=OFF -DUSE_LIBRTMP=OFF \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF "$@"
}
