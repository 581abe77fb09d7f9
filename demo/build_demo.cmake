# Builds the demo game into GAME:
#   cmake -DENGINE=... -DASSETS=<make_demo_assets> -DSOURCE=... -DSTAGE=... -DGAME=... [-DTONES=ON] -P build_demo.cmake
# TONES: the voices are generated tones even when espeak-ng is installed.
foreach(v ENGINE ASSETS SOURCE STAGE GAME)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "build_demo: ${v} is not set")
  endif()
endforeach()

find_program(ICONV iconv REQUIRED)
# FFmpeg is a set-up package (scripts/setup.sh): every build makes the same demo, movie included.
find_program(FFMPEG ffmpeg REQUIRED)

# UTF-8 text -> Shift-JIS (code page 932) with CR LF line ends, as the game's own files are kept.
function(to_sjis in out)
  file(READ ${in} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${out}.utf8 "${text}")
  execute_process(COMMAND ${ICONV} -f UTF-8 -t CP932 ${out}.utf8 OUTPUT_FILE ${out} RESULT_VARIABLE r)
  file(REMOVE ${out}.utf8)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "build_demo: ${in} has text that Shift-JIS cannot hold")
  endif()
endfunction()

file(REMOVE_RECURSE ${STAGE})
foreach(d cg voice bgm movie)
  file(MAKE_DIRECTORY ${STAGE}/${d} ${GAME}/${d})
endforeach()
to_sjis(${SOURCE}/scenario.txt ${STAGE}/rusk_sce.txt)
if(EXISTS ${SOURCE}/define.txt)
  to_sjis(${SOURCE}/define.txt ${STAGE}/rusk_define.txt)
endif()
file(COPY ${ENGINE} DESTINATION ${STAGE})

# The voices: each reading of voices.txt spoken by espeak-ng into spoken/<name>.wav of the stage,
# which make_demo_assets turns into the pack's entries. Without espeak-ng, or with TONES set, every
# voice keeps its generated tones. A voiced line of the scenario without a reading keeps its tones
# too, with a warning.
file(MAKE_DIRECTORY ${STAGE}/spoken)
if(NOT TONES)
  find_program(ESPEAK espeak-ng)
endif()
set(readings "")
if(EXISTS ${SOURCE}/voices.txt)
  file(STRINGS ${SOURCE}/voices.txt lines ENCODING UTF-8)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*//" OR line MATCHES "^[ \t]*$")
      continue()
    endif()
    if(NOT line MATCHES "^([A-Za-z0-9_]+)[ \t]+([^ \t]+)[ \t]+(.+)$")
      message(FATAL_ERROR "build_demo: voices.txt: not <name> <speaker> <reading>: ${line}")
    endif()
    set(name ${CMAKE_MATCH_1})
    set(speaker ${CMAKE_MATCH_2})
    set(reading ${CMAKE_MATCH_3})
    list(APPEND readings ${name})
    if(ESPEAK)
      execute_process(
        COMMAND ${ESPEAK} -v ${speaker} -s 160 -w ${STAGE}/spoken/${name}.wav ${reading}
        RESULT_VARIABLE r ERROR_VARIABLE err)
      if(NOT r EQUAL 0)
        message(WARNING "build_demo: espeak-ng could not speak ${name} (exit ${r}): ${err}; it keeps its tones")
        file(REMOVE ${STAGE}/spoken/${name}.wav)
      endif()
    endif()
  endforeach()
endif()
# A voiced line starts with its voice: eight letters or digits, then the speaker's name or the text.
set(any "[A-Za-z0-9_]")
file(STRINGS ${SOURCE}/scenario.txt lines ENCODING UTF-8)
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*(${any}${any}${any}${any}${any}${any}${any}${any})[^ -~]")
    list(FIND readings ${CMAKE_MATCH_1} at)
    if(at EQUAL -1)
      message(WARNING "build_demo: the voice ${CMAKE_MATCH_1} has no reading in voices.txt; it keeps its tones")
    endif()
  endif()
endforeach()

# The pictures and sounds go in before the compile, which checks the names the scenario uses and
# reports files it does not use.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${ASSETS} ${STAGE} ${STAGE}/opening.rgb ${STAGE}/opening.wav
  RESULT_VARIABLE r ERROR_VARIABLE err)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "build_demo: the demo's assets were not generated (exit ${r}):\n${err}")
endif()
# The opening movie: the generated frames in MPEG-1 with the generated tune in MP2, as an MPEG
# program stream.
execute_process(
  COMMAND ${FFMPEG} -nostdin -loglevel error -y -f rawvideo -pix_fmt rgb24 -s 320x240 -r 25
          -i ${STAGE}/opening.rgb -i ${STAGE}/opening.wav
          -c:v mpeg1video -q:v 4 -c:a mp2 -b:a 128k -f mpeg ${STAGE}/movie/opening.mpg
  RESULT_VARIABLE r ERROR_VARIABLE err)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "build_demo: the opening movie was not made (exit ${r}):\n${err}")
endif()
file(REMOVE ${STAGE}/opening.rgb ${STAGE}/opening.wav)
get_filename_component(engine_name ${ENGINE} NAME)

# Launch 2 compiles the define file and the scenario and ends. Its single-instance lock lives in the
# stage folder, so that a game running on this machine (or another build) does not stop the compile.
file(MAKE_DIRECTORY ${STAGE}/.run)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env VELMORA_HEADLESS=- ASAN_OPTIONS=detect_leaks=0 XDG_RUNTIME_DIR=${STAGE}/.run
          ./${engine_name} 2
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
# The pack's sounds that only the screens play (the configuration screen's tests, the menu
# effects) are reported as not used by the scenario; every other line of the log is a fault.
if(EXISTS ${STAGE}/compile.log)
  execute_process(COMMAND ${ICONV} -f CP932 -t UTF-8 ${STAGE}/compile.log OUTPUT_VARIABLE log)
  string(REPLACE "\r" "" rest "${log}")
  string(REGEX REPLACE "PACK\\. wavファイル「[^」\n]*」は、スクリプト内で使用されていません。" "" rest "${rest}")
  string(REGEX REPLACE "\\*\\*\\* [^\n]* \\*\\*\\*" "" rest "${rest}")
  string(STRIP "${rest}" rest)
  if(NOT rest STREQUAL "")
    message(FATAL_ERROR "build_demo: the demo scenario did not compile cleanly:\n${log}\n${err}")
  endif()
endif()
if(NOT EXISTS ${STAGE}/rusk_sce.dat)
  message(FATAL_ERROR "build_demo: no rusk_sce.dat was written (exit ${r}):\n${out}\n${err}")
endif()

foreach(d cg voice bgm movie)
  file(REMOVE_RECURSE ${GAME}/${d})
  file(COPY ${STAGE}/${d} DESTINATION ${GAME})
endforeach()
# The Shift-JIS sources go beside the compiled files, so that a writer can edit them in the game
# folder and recompile there (launch 3).
foreach(f rusk_sce.dat modebug.bin rusk_define.dat rusk_sce.txt rusk_define.txt)
  if(EXISTS ${STAGE}/${f})
    file(COPY ${STAGE}/${f} DESTINATION ${GAME})
  endif()
endforeach()
to_sjis(${SOURCE}/fonttype.txt ${GAME}/fonttype.txt)
