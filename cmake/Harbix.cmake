# harbix_core_folder(NAME deps...): the logic of src/NAME as static library hx_NAME,
# linked to Qt Core and to what the folder itself uses (the folders below it, and only
# where needed Qt Gui, Qt Network, zlib, OpenSSL). Code that differs by operating system
# sits in src/NAME/platform/: its headers, and of its sources only those of this
# platform (*_win.cpp on Windows, *_posix.cpp elsewhere).
function(harbix_core_folder name)
  if(WIN32)
    set(platform_suffix win)
  else()
    set(platform_suffix posix)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp ${CMAKE_SOURCE_DIR}/src/${name}/*.h
    ${CMAKE_SOURCE_DIR}/src/${name}/platform/*.h ${CMAKE_SOURCE_DIR}/src/${name}/platform/*_${platform_suffix}.cpp)
  add_library(hx_${name} STATIC ${CMAKE_SOURCE_DIR}/cmake/folder_anchor.cpp ${srcs})
  target_include_directories(hx_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(hx_${name} PUBLIC Qt6::Core ${ARGN})
endfunction()

# Environment every test runs in.
function(harbix_test_env test)
  set_tests_properties(${test} PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;HARBIX_LOOPBACK_ONLY=1;HARBIX_CREDENTIAL_STORE=memory;HARBIX_APPDATA=${CMAKE_BINARY_DIR}/test-appdata/${test};HARBIX_PROGRAM_DIR=${CMAKE_BINARY_DIR}/bin;HARBIX_BIN_DIR=${CMAKE_BINARY_DIR}/bin;HARBIX_SOURCE_DIR=${CMAKE_SOURCE_DIR};HARBIX_BUILD_DIR=${CMAKE_BINARY_DIR};HARBIX_TRANSLATION_LOG=${CMAKE_BINARY_DIR}/translation-log;QT_LOGGING_RULES=qt.qpa.*=false")
endfunction()
