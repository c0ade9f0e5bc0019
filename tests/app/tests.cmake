# The program's own tests start the built game as a child process, in a folder with the generated
# data (the harness names it); the RealDisplay tests run again under a virtual X server.
target_link_libraries(${exe} PRIVATE game_harness)
add_dependencies(${exe} sorvantel)
target_compile_definitions(${exe} PRIVATE SV_GAME_EXE="$<TARGET_FILE:sorvantel>")
set(xvfb_filter "*RealDisplay*")
include(${PROJECT_SOURCE_DIR}/tests/xvfb.cmake)
