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

# suitstorm_web_program(TARGET): links the program as suitstorm.js + .wasm + .data beside the page.
function(suitstorm_web_program target)
  file(GLOB hooks CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.cpp)
  target_sources(${target} PRIVATE ${hooks})
  set(font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "the browser build ships ${font} (package fonts-dejavu-core)")
  endif()
  target_link_options(${target} PRIVATE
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
  # The page and its icon beside the program, as served.
  foreach(f index.html icon.svg sw.js manifest.webmanifest)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/${f} $<TARGET_FILE_DIR:${target}>/${f})
  endforeach()
endfunction()
