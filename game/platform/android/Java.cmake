# The Java half of the Android services, for a desktop build: finds a JDK and compiles the game's
# glue classes (java/) against the stand-in of the platform library (tests/game/platform/android/java/)
# into android/ beside the program. Without a JDK nothing is built and SUITSTORM_JNI_FOUND is off.
#   SUITSTORM_JNI_FOUND        jni.h and javac are there
#   SUITSTORM_JNI_INCLUDE_DIRS where jni.h and jni_md.h are
#   SUITSTORM_LIBJVM           the libjvm.so to open when $JAVA_HOME says nothing
#   SUITSTORM_ANDROID_CLASSPATH the two jars, ':'-separated
set(SUITSTORM_JNI_FOUND OFF CACHE INTERNAL "")
set(SUITSTORM_ANDROID_CLASSPATH "" CACHE INTERNAL "")
find_package(Java 17 COMPONENTS Development QUIET)
if(Java_JAVAC_EXECUTABLE AND Java_JAR_EXECUTABLE)
  get_filename_component(javac_real ${Java_JAVAC_EXECUTABLE} REALPATH)
  get_filename_component(jdk_home ${javac_real} DIRECTORY)
  get_filename_component(jdk_home ${jdk_home} DIRECTORY)
  find_path(SUITSTORM_JNI_H jni.h HINTS ${jdk_home}/include NO_DEFAULT_PATH)
  find_path(SUITSTORM_JNI_MD_H jni_md.h HINTS ${jdk_home}/include/linux NO_DEFAULT_PATH)
  find_file(SUITSTORM_LIBJVM libjvm.so HINTS ${jdk_home}/lib/server NO_DEFAULT_PATH)
  if(SUITSTORM_JNI_H AND SUITSTORM_JNI_MD_H AND SUITSTORM_LIBJVM)
    set(SUITSTORM_JNI_FOUND ON CACHE INTERNAL "")
    set(SUITSTORM_JNI_INCLUDE_DIRS ${SUITSTORM_JNI_H} ${SUITSTORM_JNI_MD_H} CACHE INTERNAL "")
  endif()
endif()
if(NOT SUITSTORM_JNI_FOUND)
  message(STATUS "No JDK (javac, jni.h, libjvm.so): the Android services' JVM tests will report themselves skipped")
  return()
endif()

set(android_out ${CMAKE_BINARY_DIR}/android)
file(GLOB_RECURSE double_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/game/platform/android/java/*.java)
file(GLOB_RECURSE glue_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/platform/android/java/*.java)
set(double_jar ${android_out}/plexory-double.jar)
set(glue_jar ${android_out}/suitstorm-android-glue.jar)
add_custom_command(OUTPUT ${double_jar}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${android_out}/double
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror --release 11 -d ${android_out}/double ${double_srcs}
  COMMAND ${Java_JAR_EXECUTABLE} cf ${double_jar} -C ${android_out}/double .
  DEPENDS ${double_srcs}
  COMMENT "Compiling the Java stand-in of the Android platform library"
  VERBATIM)
add_custom_command(OUTPUT ${glue_jar}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${android_out}/glue
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror --release 11 -cp ${double_jar} -d ${android_out}/glue ${glue_srcs}
  COMMAND ${Java_JAR_EXECUTABLE} cf ${glue_jar} -C ${android_out}/glue .
  DEPENDS ${glue_srcs} ${double_jar}
  COMMENT "Compiling the game's Android Java glue"
  VERBATIM)
add_custom_target(suitstorm_android_jars DEPENDS ${double_jar} ${glue_jar})
set(SUITSTORM_ANDROID_CLASSPATH "${glue_jar}:${double_jar}" CACHE INTERNAL "")
