# The mixer, on its manual clock and on SDL's device thread: time-related throughout.
set(timing_tests "*")
