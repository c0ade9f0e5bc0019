# The RealDisplayTest tests again under a virtual X server (they skip themselves in the headless run).
target_link_libraries(${exe} PRIVATE X11)
find_program(SV_XVFB_RUN xvfb-run)
if(SV_XVFB_RUN)
  add_test(NAME ${exe}_xvfb
    COMMAND ${SV_XVFB_RUN} -a env -u SDL_VIDEODRIVER $<TARGET_FILE:${exe}> --gtest_filter=RealDisplayTest.*
    WORKING_DIRECTORY ${work})
  set_tests_properties(${exe}_xvfb PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:fast_unwind_on_malloc=0"
    TIMEOUT 120)
endif()
