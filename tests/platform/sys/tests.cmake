# Time-related: the clocks, Sleep, the threads and their events and critical sections.
set(timing_tests "Clock.*:Event.*:Thread.*:CriticalSection.*:SystemInfo.*")
