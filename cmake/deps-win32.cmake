# Third-party libraries of the Windows cross build: static builds made from Debian's source
# packages by scripts/windows-deps.sh, one prefix per package, listed in TOLVANE_WIN_DEPS (the
# settings file that script writes sets it; pass it with -C). Header-only libraries come from
# their Debian headers.
if(NOT TOLVANE_WIN_DEPS)
  message(FATAL_ERROR "TOLVANE_WIN_DEPS is not set: configure with -C and the settings file that "
                      "scripts/windows-deps.sh writes (scripts/test-windows.sh does both).")
endif()

# tolvane_win_library(<dep-name> HEADER <file> [INCLUDE_SUFFIX <dir>] [LIBS <names...>]
#                     [SYSTEM_LIBS <names...>] [DEFINES <defs...>] [DEPS <targets...>])
# Declares dep::<dep-name> from the prefix that holds HEADER (under include/<INCLUDE_SUFFIX>) and
# the static LIBS (in link order), with the Windows libraries they call.
function(tolvane_win_library name)
  cmake_parse_arguments(ARG "" "HEADER;INCLUDE_SUFFIX" "LIBS;SYSTEM_LIBS;DEFINES;DEPS" ${ARGN})
  set(suffix include)
  if(ARG_INCLUDE_SUFFIX)
    set(suffix include/${ARG_INCLUDE_SUFFIX})
  endif()
  # Not cached: a new package version is a new prefix in TOLVANE_WIN_DEPS.
  find_path(TOLVANE_WIN_${name}_INCLUDE ${ARG_HEADER} PATHS ${TOLVANE_WIN_DEPS} PATH_SUFFIXES ${suffix}
            NO_DEFAULT_PATH NO_CACHE REQUIRED)
  set(libs)
  foreach(lib IN LISTS ARG_LIBS)
    find_library(TOLVANE_WIN_${name}_${lib} NAMES lib${lib}.a PATHS ${TOLVANE_WIN_DEPS} PATH_SUFFIXES lib
                 NO_DEFAULT_PATH NO_CACHE REQUIRED)
    list(APPEND libs ${TOLVANE_WIN_${name}_${lib}})
  endforeach()
  # Imported, so that their headers count as system headers: their warnings are not ours.
  add_library(dep_${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(dep_${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${TOLVANE_WIN_${name}_INCLUDE}"
    INTERFACE_LINK_LIBRARIES "${libs};${ARG_DEPS};${ARG_SYSTEM_LIBS}"
    INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}")
  add_library(dep::${name} ALIAS dep_${name})
endfunction()

tolvane_win_library(zlib HEADER zlib.h LIBS z)
tolvane_win_library(openssl HEADER openssl/ssl.h LIBS ssl crypto SYSTEM_LIBS ws2_32 gdi32 crypt32 advapi32 user32)
# TLS through Schannel, the system's own: it uses the Windows certificate store. zlib is named
# right after curl too: where another library pulls zlib in first, CMake would otherwise leave it
# before curl on the static link line.
tolvane_win_library(curl HEADER curl/curl.h LIBS curl z DEFINES CURL_STATICLIB DEPS dep::zlib
                    SYSTEM_LIBS ws2_32 winmm crypt32 bcrypt advapi32 shell32 user32)
tolvane_win_library(glfw HEADER GLFW/glfw3.h LIBS glfw3 SYSTEM_LIBS gdi32 user32 shell32)
# Same header layout as Debian's libimgui-dev (include/imgui, include/imgui/backends). Dear ImGui
# alone: its GLFW and OpenGL 3 back-ends need dep::glfw and dep::opengl besides.
tolvane_win_library(imgui HEADER imgui.h INCLUDE_SUFFIX imgui LIBS imgui SYSTEM_LIBS imm32 gdi32 user32)
add_library(dep_opengl INTERFACE IMPORTED GLOBAL)
set_target_properties(dep_opengl PROPERTIES INTERFACE_LINK_LIBRARIES opengl32)
add_library(dep::opengl ALIAS dep_opengl)
if(TOLVANE_TESTS)
  # The single-header form, with its implementation inline: TLS through OpenSSL, gzip through zlib.
  tolvane_win_library(httplib HEADER httplib.h DEFINES CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_ZLIB_SUPPORT
                      DEPS dep::openssl dep::zlib SYSTEM_LIBS ws2_32 crypt32)
endif()

# The text engine: FreeType rasterises glyphs, HarfBuzz shapes runs (reading the font bytes itself).
tolvane_win_library(freetype HEADER ft2build.h INCLUDE_SUFFIX freetype2 LIBS freetype DEPS dep::zlib)
tolvane_win_library(harfbuzz HEADER hb.h INCLUDE_SUFFIX harfbuzz LIBS harfbuzz)

# PNG and JPEG pictures: libpng over zlib (named right after it, as for curl), and libjpeg-turbo's libjpeg.
tolvane_win_library(png HEADER png.h LIBS png16 z DEPS dep::zlib)
tolvane_win_library(jpeg HEADER jpeglib.h LIBS jpeg)

# ICU's common library with stub data: case mapping, character properties, bidi classes and NFC
# are compiled into the library, so the data archive is not needed.
tolvane_win_library(icu HEADER unicode/uchar.h LIBS icuuc icudata DEFINES U_STATIC_IMPLEMENTATION)

# nlohmann-json from Debian's headers, seen through a folder that holds nothing else: the cross
# compiler must not find the rest of /usr/include.
set(TOLVANE_WIN_HEADERS ${CMAKE_BINARY_DIR}/win-headers)
file(MAKE_DIRECTORY ${TOLVANE_WIN_HEADERS})
if(NOT EXISTS ${TOLVANE_WIN_HEADERS}/nlohmann)
  file(CREATE_LINK /usr/include/nlohmann ${TOLVANE_WIN_HEADERS}/nlohmann SYMBOLIC)
endif()
add_library(nlohmann_json_headers INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json_headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${TOLVANE_WIN_HEADERS})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json_headers)

# The stb PNG decoder and encoder from Debian's headers, the same way; their implementation is
# compiled where it is used.
set(TOLVANE_WIN_STB_HEADERS ${CMAKE_BINARY_DIR}/win-headers-stb)
file(MAKE_DIRECTORY ${TOLVANE_WIN_STB_HEADERS})
foreach(header stb_image.h stb_image_write.h)
  if(NOT EXISTS ${TOLVANE_WIN_STB_HEADERS}/${header})
    file(CREATE_LINK /usr/include/stb/${header} ${TOLVANE_WIN_STB_HEADERS}/${header} SYMBOLIC)
  endif()
endforeach()
add_library(dep_stb INTERFACE IMPORTED GLOBAL)
set_target_properties(dep_stb PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${TOLVANE_WIN_STB_HEADERS})
add_library(dep::stb ALIAS dep_stb)
# SVG pictures through NanoSVG's two headers (their implementation is compiled where it is used).
tolvane_win_library(nanosvg HEADER nanosvg.h INCLUDE_SUFFIX nanosvg)
get_target_property(nanosvg_include dep_nanosvg INTERFACE_INCLUDE_DIRECTORIES)
get_filename_component(TOLVANE_NANOSVG_LICENCE ${nanosvg_include}/../../share/doc/nanosvg/LICENSE.txt ABSOLUTE)
