# Installs the build into a staging folder and checks that each file a desktop needs is
# where it looks for it, and that the bundle carries the configured values.
#   cmake -DBUILD_DIR=... -DSTAGE=... -DAPP_ID=... -DDATADIR=share -DBINDIR=bin -DLIBDIR=lib
#         -DHAS_APP=0|1 -DHAS_WEBKIT_MODULE=0|1 -DHAS_HTTP_MODULE=0|1 -DSTORE_HOST=...
#         -DVERSION=... -DBUILD=...
#         -P check_install.cmake
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(failures "")
macro(expect_file path)
  if(NOT EXISTS ${STAGE}/${path})
    list(APPEND failures "missing ${path}")
  endif()
endmacro()

expect_file(${DATADIR}/applications/${APP_ID}.desktop)
expect_file(${DATADIR}/metainfo/${APP_ID}.metainfo.xml)
expect_file(${DATADIR}/icons/hicolor/scalable/apps/${APP_ID}.svg)
if(HAS_APP)
  expect_file(${BINDIR}/veranto)
  foreach(size 16 32 48 64 128 256)
    expect_file(${DATADIR}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
  endforeach()
  expect_file(${DATADIR}/veranto/bundle.json)
  if(EXISTS ${STAGE}/${DATADIR}/veranto/bundle.json)
    file(READ ${STAGE}/${DATADIR}/veranto/bundle.json bundle)
    foreach(pair "StoreHost=${STORE_HOST}" "CFBundleShortVersionString=${VERSION}"
                 "CFBundleVersion=${BUILD}")
      string(REPLACE "=" ";" kv "${pair}")
      list(GET kv 0 key)
      list(GET kv 1 want)
      string(JSON got ERROR_VARIABLE error GET "${bundle}" ${key})
      if(error OR NOT got STREQUAL want)
        list(APPEND failures "bundle.json ${key} is '${got}', want '${want}'")
      endif()
    endforeach()
  endif()
endif()
if(HAS_WEBKIT_MODULE)
  file(GLOB module ${STAGE}/${LIBDIR}/veranto/*.so)
  if(NOT module)
    list(APPEND failures "missing the WebKit module in ${LIBDIR}/veranto")
  endif()
endif()

if(HAS_HTTP_MODULE)
  expect_file(${LIBDIR}/veranto/libveranto_soup.so)
endif()

# The desktop entry must hand opened links to the app and name the icon installed above.
file(READ ${STAGE}/${DATADIR}/applications/${APP_ID}.desktop entry)
if(NOT entry MATCHES "\nExec=veranto %u\n")
  list(APPEND failures "the desktop entry's Exec does not pass %u")
endif()
if(NOT entry MATCHES "\nIcon=${APP_ID}\n")
  list(APPEND failures "the desktop entry's Icon is not ${APP_ID}")
endif()

if(failures)
  string(REPLACE ";" "\n  " text "${failures}")
  message(FATAL_ERROR "install layout:\n  ${text}")
endif()
