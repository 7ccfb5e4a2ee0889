# The browser build (emscripten), included by the top-level CMakeLists.txt: stands in for the desktop's system libraries with the browser's
# own (WebGL, OpenAL over Web Audio), compiles pugixml from its Debian source, and lends the
# header-only libraries from the host. Configure with
#   emcmake cmake -S . -B build-web -G Ninja -DSUITSTORM_PUGIXML_SOURCE=<unpacked pugixml>/src
# (tools/setup.sh --web does all of it).
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "cmake/Web.cmake is for the emscripten toolchain")
endif()

set(SUITSTORM_TESTS OFF CACHE BOOL "" FORCE)
set(SUITSTORM_BENCH OFF CACHE BOOL "" FORCE)

# C++ exceptions are caught in the game (a routine's failure, an unreadable file), so they must
# work here too; emscripten leaves catching off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Headers the browser's C++ library lacks under their standard names.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/compat)

# nlohmann and stb are header-only: the host's copies, through a folder that holds only them (all
# of /usr/include would bring glibc's headers in front of emscripten's). The key codes come from
# emscripten's own SDL headers, under the name the desktop uses.
set(web_inc ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${web_inc})
foreach(pair "nlohmann=/usr/include/nlohmann" "stb=/usr/include/stb"
             "SDL2=${EMSCRIPTEN_ROOT_PATH}/system/include/SDL")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 link)
  list(GET pair 1 target)
  if(NOT EXISTS ${target})
    message(FATAL_ERROR "the browser build needs ${target} (tools/setup.sh --web installs it)")
  endif()
  file(CREATE_LINK ${target} ${web_inc}/${link} SYMBOLIC)
endforeach()

function(suitstorm_web_interface name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_link_libraries(${name} INTERFACE ${ARGN})
endfunction()
suitstorm_web_interface(nlohmann_json::nlohmann_json)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${web_inc})
add_library(suitstorm_stb STATIC ${CMAKE_SOURCE_DIR}/web/compat/stb_web.c)
target_include_directories(suitstorm_stb SYSTEM PUBLIC ${web_inc})
target_compile_options(suitstorm_stb PRIVATE -w)
suitstorm_web_interface(PkgConfig::STB suitstorm_stb)
suitstorm_web_interface(PkgConfig::SDL2)  # key codes only: the headers above
target_include_directories(PkgConfig::SDL2 SYSTEM INTERFACE ${web_inc})
suitstorm_web_interface(Threads::Threads)  # no threads in the browser
suitstorm_web_interface(PkgConfig::FONTCONFIG)  # the font ships in the data instead
suitstorm_web_interface(PkgConfig::GLES "-lGL" "-sMAX_WEBGL_VERSION=1")
suitstorm_web_interface(PkgConfig::OPENAL "-lopenal")

# The same parser and version (Debian's 1.13) as the desktop's, compiled for the browser.
set(SUITSTORM_PUGIXML_SOURCE "" CACHE PATH "pugixml's src/ folder (pugixml.cpp, pugixml.hpp)")
if(NOT EXISTS "${SUITSTORM_PUGIXML_SOURCE}/pugixml.cpp")
  message(FATAL_ERROR "the browser build needs pugixml's source: set SUITSTORM_PUGIXML_SOURCE "
                      "(tools/setup.sh --web fetches Debian's source package)")
endif()
add_library(suitstorm_pugixml STATIC ${SUITSTORM_PUGIXML_SOURCE}/pugixml.cpp)
target_include_directories(suitstorm_pugixml SYSTEM PUBLIC ${SUITSTORM_PUGIXML_SOURCE})
target_compile_options(suitstorm_pugixml PRIVATE -w)
add_library(pugixml::pugixml ALIAS suitstorm_pugixml)

# The desktop back end's files stay out; suitstorm_library drops what matches.
set(SUITSTORM_EXCLUDE_SOURCES "/engine/platform/App\\.cpp$")

# What of data/ only a match needs (its world sheets, its interface sheet, its sounds): packed
# apart into suitstorm-match.data, which the page fetches while the home screen shows, so the
# first download holds only what the launch and home screens read. Anything not named here is in
# the first download. Entries are files or folders under data/; one that is missing stops the build.
set(SUITSTORM_WEB_MATCH_DATA Game UI/gameui.png UI/gameui.xml
  Audio/bg1.ogg Audio/battle_anim.ogg Audio/cont_down.ogg Audio/fail.ogg Audio/fall_in_hole.ogg
  Audio/fight1.ogg Audio/fight2.ogg Audio/kille_hero.ogg Audio/pickup.ogg Audio/timeout.ogg
  Audio/walk.ogg Audio/win.ogg
  # The home backdrop for a landscape canvas, which the page's portrait column never is.
  UI/home_bg_wide.png)
# The page's own pictures (the loading screen is the launch screen: its backdrop and logo; the
# icons): served beside the page, the game reads the page's copies of the first two.
set(SUITSTORM_WEB_PAGE_PICTURES UI/home_bg.png UI/logo.png Web/icon_180.png Web/icon_192.png Web/icon_512.png)
find_program(SUITSTORM_NODE node REQUIRED)

# suitstorm_web_program(TARGET): links the program as suitstorm.js + .wasm + .data beside the page,
# with the match's package and the page's files.
function(suitstorm_web_program target)
  file(GLOB hooks CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.cpp)
  target_sources(${target} PRIVATE ${hooks})
  set(font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "the browser build ships ${font} (package fonts-dejavu-core)")
  endif()
  set(apart)
  foreach(entry ${SUITSTORM_WEB_MATCH_DATA} ${SUITSTORM_WEB_PAGE_PICTURES} Web)
    list(APPEND apart "SHELL:--exclude-file */data/${entry}")
  endforeach()
  target_link_options(${target} PRIVATE ${apart}
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
    "SHELL:--preload-file ${font}@/fonts/DejaVuSans.ttf"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
    -lidbfs.js -sFORCE_FILESYSTEM=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sENVIRONMENT=web,node -sEXIT_RUNTIME=0 -sINVOKE_RUN=1
    "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','ccall','UTF8ToString']"
    "-sEXPORTED_FUNCTIONS=['_main','_htons','_ntohs']")
  # The data file is written by the link: a changed, added or removed file of data/ relinks.
  file(GLOB_RECURSE shipped CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js ${shipped})
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  # The match's package, remade when one of its files changes.
  set(match_files)
  foreach(entry ${SUITSTORM_WEB_MATCH_DATA})
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/data/${entry})
      file(GLOB_RECURSE in CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/${entry}/*)
      list(APPEND match_files ${in})
    else()
      list(APPEND match_files ${CMAKE_SOURCE_DIR}/data/${entry})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/suitstorm-match.data
    COMMAND ${SUITSTORM_NODE} ${CMAKE_SOURCE_DIR}/web/pack.mjs ${CMAKE_BINARY_DIR}/suitstorm-match.data
            ${CMAKE_SOURCE_DIR}/data ${SUITSTORM_WEB_MATCH_DATA}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/pack.mjs ${match_files} VERBATIM)
  # The page, its worker, manifest and pictures beside the program, as served: copied whenever
  # one changes, whether or not the program is relinked.
  set(page_files)
  foreach(f index.html sw.js manifest.webmanifest)
    list(APPEND page_files ${CMAKE_SOURCE_DIR}/web/${f})
  endforeach()
  foreach(f ${SUITSTORM_WEB_PAGE_PICTURES})
    list(APPEND page_files ${CMAKE_SOURCE_DIR}/data/${f})
  endforeach()
  set(page_copies)
  foreach(f ${page_files})
    get_filename_component(name ${f} NAME)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${f} ${CMAKE_BINARY_DIR}/${name} DEPENDS ${f} VERBATIM)
    list(APPEND page_copies ${CMAKE_BINARY_DIR}/${name})
  endforeach()
  add_custom_target(${target}_page DEPENDS ${CMAKE_BINARY_DIR}/suitstorm-match.data ${page_copies})
  add_dependencies(${target} ${target}_page)
endfunction()
