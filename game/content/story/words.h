// The game's own words: story dialogue and ending narration, kept in UTF-8 in one table and handed
// out as Shift-JIS.
#pragma once

// The Shift-JIS text of a line by its key (for example "s1.p1.010"), converted once; "" when the key
// has no line.
const char* StoryWords(const char* key);
