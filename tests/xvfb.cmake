# Included from a test folder's tests.cmake (inside sv_add_test_folder, where exe and work are set):
# runs the tests that match xvfb_filter again under a virtual X server. Those tests skip themselves
# in the headless run and use the real display here.
find_program(SV_XVFB_RUN xvfb-run)
if(SV_XVFB_RUN)
  # "-a" looks for a free display from the start number on; other programs on the machine may run
  # xvfb-run at the same time, so each run starts its search at a number of its own. "-noreset":
  # the server must not reset (refusing connections for a moment) when a test closes its last one.
  add_test(NAME ${exe}_xvfb
    COMMAND sh -c "exec \"$0\" -a -n $(( $$ % 900 + 100 )) -s \"-screen 0 1280x1024x24 -noreset\" env -u SDL_VIDEODRIVER \"$1\" --gtest_filter=\"$2\""
            ${SV_XVFB_RUN} $<TARGET_FILE:${exe}> ${xvfb_filter}
    WORKING_DIRECTORY ${work})
  set_tests_properties(${exe}_xvfb PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp"
    TIMEOUT 120
    # Two "xvfb-run -a" started together may pick the same display number.
    RESOURCE_LOCK xvfb)
endif()
