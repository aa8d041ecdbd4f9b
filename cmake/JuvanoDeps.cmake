# Third-party libraries, all from Debian's packages (see scripts/setup).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# wx-config knows the right flags for each set of wx libraries; one imported
# target per layer keeps the framework on wx base while windows get the GUI.
find_program(WX_CONFIG wx-config REQUIRED)
function(juvano_wx_target name libs)
  execute_process(COMMAND ${WX_CONFIG} --cxxflags ${libs}
                  OUTPUT_VARIABLE cflags OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${WX_CONFIG} --libs ${libs}
                  OUTPUT_VARIABLE ldflags OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(cflags UNIX_COMMAND "${cflags}")
  separate_arguments(ldflags UNIX_COMMAND "${ldflags}")
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(incs "")
  set(defs "")
  set(opts "")
  foreach(f IN LISTS cflags)
    if(f MATCHES "^-I(.*)")
      list(APPEND incs ${CMAKE_MATCH_1})
    elseif(f MATCHES "^-DwxUSE_GUI=0$")
      # wx-config marks base-only builds with wxUSE_GUI=0; as a usage requirement it would
      # reach the window layers that link the framework, so it is left out.
    elseif(f MATCHES "^-D(.*)")
      list(APPEND defs ${CMAKE_MATCH_1})
    else()
      list(APPEND opts ${f})
    endif()
  endforeach()
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${incs}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${incs}"
    INTERFACE_COMPILE_DEFINITIONS "${defs}"
    INTERFACE_COMPILE_OPTIONS "${opts}"
    INTERFACE_LINK_LIBRARIES "${ldflags}")
endfunction()
juvano_wx_target(wx::base "base")
juvano_wx_target(wx::net "net,base")
juvano_wx_target(wx::gui "std,stc,xrc,html,net,adv,xml,aui")

pkg_check_modules(WXSQLITE3 REQUIRED IMPORTED_TARGET GLOBAL wxsqlite3-3.2)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET GLOBAL sqlite3)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET GLOBAL tinyxml2)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET GLOBAL fftw3f)
find_library(HPDF_LIBRARY hpdf REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_program(SQLITE3_EXE sqlite3 REQUIRED)
