# Included from a test folder's tests.cmake (inside sv_add_test_folder, where exe and work are set):
# runs the tests that match xvfb_filter again under a virtual X server. Those tests skip themselves
# in the headless run and use the real display here.
find_program(SV_XVFB_RUN xvfb-run)
if(SV_XVFB_RUN)
  add_test(NAME ${exe}_xvfb
    COMMAND ${SV_XVFB_RUN} -a env -u SDL_VIDEODRIVER $<TARGET_FILE:${exe}> --gtest_filter=${xvfb_filter}
    WORKING_DIRECTORY ${work})
  set_tests_properties(${exe}_xvfb PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:fast_unwind_on_malloc=0"
    TIMEOUT 120
    # Two "xvfb-run -a" started together may pick the same display number.
    RESOURCE_LOCK xvfb)
endif()
