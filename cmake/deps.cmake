# Third-party libraries as imported targets named dep::<name>. On Linux they come from Debian's
# packages through pkg-config; the Windows cross build finds them in its dependency prefix.
find_package(PkgConfig REQUIRED)

if(NOT WIN32)
  if(DEFINED ENV{TOLVANE_CACHE})
    set(tolvane_cache_dir $ENV{TOLVANE_CACHE})
  else()
    set(tolvane_cache_dir $ENV{HOME}/.cache/tolvane)
  endif()
  # libcurl with HTTP(S) alone, static, built from Debian's curl source package by
  # scripts/linux-deps.sh (through scripts/setup.sh), which names its prefix in curl.prefix.
  set(TOLVANE_CURL_DIR "" CACHE PATH "Prefix of the static libcurl (empty: the one scripts/setup.sh built)")
  set(curl_dir ${TOLVANE_CURL_DIR})
  if(NOT curl_dir)
    set(curl_prefix_file ${tolvane_cache_dir}/linux/curl.prefix)
    if(NOT EXISTS ${curl_prefix_file})
      message(FATAL_ERROR "${curl_prefix_file} is missing: run scripts/setup.sh")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${curl_prefix_file})
    file(STRINGS ${curl_prefix_file} curl_dir LIMIT_COUNT 1)
  endif()
  # Looked for afresh each time: a new curl version is a new prefix.
  unset(CURL_DIR CACHE)
  find_package(CURL 7.88 CONFIG REQUIRED PATHS ${curl_dir} NO_DEFAULT_PATH)
  pkg_check_modules(DEP_SSL REQUIRED IMPORTED_TARGET openssl)
  pkg_check_modules(DEP_ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
  pkg_check_modules(DEP_GLFW REQUIRED IMPORTED_TARGET glfw3)
  pkg_check_modules(DEP_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
  pkg_check_modules(DEP_IMGUI REQUIRED IMPORTED_TARGET imgui)
  find_package(OpenGL REQUIRED)
  # Linux font discovery: which installed files hold a family.
  pkg_check_modules(DEP_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
  add_library(dep::fontconfig ALIAS PkgConfig::DEP_FONTCONFIG)
  # The desktop's session bus (tray, notifications, file manager, settings portal) through sd-bus.
  pkg_check_modules(DEP_SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
  add_library(dep::systemd ALIAS PkgConfig::DEP_SYSTEMD)
  # The PNG decoder and encoder, header-only: their implementation is compiled where it is used.
  add_library(dep_stb INTERFACE)
  target_include_directories(dep_stb SYSTEM INTERFACE /usr/include/stb)
  add_library(dep::stb ALIAS dep_stb)

  add_library(dep::curl ALIAS CURL::libcurl)
  add_library(dep::openssl ALIAS PkgConfig::DEP_SSL)
  add_library(dep::icu ALIAS PkgConfig::DEP_ICU)
  # Dear ImGui alone. libimgui.a also holds the GLFW and OpenGL 3 back-ends and imgui_freetype;
  # whoever uses a back-end links dep::glfw and dep::opengl too, so that text layout and the view
  # models build and test without a window or a GPU.
  add_library(dep_imgui INTERFACE)
  target_link_libraries(dep_imgui INTERFACE PkgConfig::DEP_IMGUI)
  add_library(dep::imgui ALIAS dep_imgui)
  add_library(dep::glfw ALIAS PkgConfig::DEP_GLFW)
  # The OpenGL 3 back-end finds its functions at run time (dlopen).
  add_library(dep_opengl INTERFACE)
  target_link_libraries(dep_opengl INTERFACE OpenGL::GL ${CMAKE_DL_LIBS})
  add_library(dep::opengl ALIAS dep_opengl)
  # The text engine: FreeType rasterises glyphs, HarfBuzz shapes runs.
  pkg_check_modules(DEP_HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
  add_library(dep::freetype ALIAS PkgConfig::DEP_FREETYPE)
  add_library(dep::harfbuzz ALIAS PkgConfig::DEP_HARFBUZZ)
  # PNG and JPEG pictures.
  pkg_check_modules(DEP_PNG REQUIRED IMPORTED_TARGET GLOBAL libpng)
  add_library(dep::png ALIAS PkgConfig::DEP_PNG)
  pkg_check_modules(DEP_JPEG REQUIRED IMPORTED_TARGET GLOBAL libjpeg)
  add_library(dep::jpeg ALIAS PkgConfig::DEP_JPEG)
  # SVG pictures through NanoSVG's two headers (their implementation is compiled where it is used),
  # taken from Debian's wxwidgets3.2 source package by scripts/setup.sh, as the Windows build takes them.
  set(TOLVANE_NANOSVG_DIR ${tolvane_cache_dir}/nanosvg/v1 CACHE PATH "Folder of the NanoSVG headers (made by scripts/setup.sh)")
  if(NOT EXISTS ${TOLVANE_NANOSVG_DIR}/include/nanosvg/nanosvgrast.h)
    message(FATAL_ERROR "${TOLVANE_NANOSVG_DIR}/include/nanosvg is missing: run scripts/setup.sh")
  endif()
  add_library(dep_nanosvg INTERFACE)
  target_include_directories(dep_nanosvg SYSTEM INTERFACE ${TOLVANE_NANOSVG_DIR}/include/nanosvg)
  add_library(dep::nanosvg ALIAS dep_nanosvg)
  set(TOLVANE_NANOSVG_LICENCE ${TOLVANE_NANOSVG_DIR}/share/doc/nanosvg/LICENSE.txt)
  if(TOLVANE_TESTS)
    pkg_check_modules(DEP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
    add_library(dep::httplib ALIAS PkgConfig::DEP_HTTPLIB)
    # A real screen-reader client for the accessibility tests, never linked into the program.
    pkg_check_modules(DEP_ATSPI REQUIRED IMPORTED_TARGET atspi-2 gobject-2.0)
    add_library(dep::atspi ALIAS PkgConfig::DEP_ATSPI)
  endif()
else()
  include(${CMAKE_CURRENT_LIST_DIR}/deps-win32.cmake)
endif()
