# Third-party libraries of the Windows cross build, from the prefix that scripts/windows-deps.sh fills
# (TOLVANE_WIN_DEPS). Until a library is built there, its dep:: target is empty.
foreach(dep curl openssl icu imgui httplib)
  if(NOT TARGET dep_${dep})
    add_library(dep_${dep} INTERFACE)
    add_library(dep::${dep} ALIAS dep_${dep})
  endif()
endforeach()
