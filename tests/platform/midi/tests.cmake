# Music played on the mixer's clock: time-related throughout.
set(timing_tests "*")
