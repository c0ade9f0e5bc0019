# Time-related: the vertical blank's 60 Hz schedule.
set(timing_tests "DisplayVerticalBlank.*")
