// Every line of dialogue and narration the game shows, in English, keyed by scene and step.
#include "game/content/story/words.h"

#include <cstring>

#include "library/redivuv.h"

namespace {

struct WordsRow {
    const char* key;
    const char* text; // UTF-8
};

const WordsRow kWords[] = {
    // --- Story dialogue, by character, stage and step ---

    // --- Ending narration, by character and page ---

    {nullptr, nullptr},
};

} // namespace

const char* StoryWords(const char* key) {
    for (const WordsRow* r = kWords; r->key; ++r)
        if (std::strcmp(r->key, key) == 0) return SJ(r->text);
    return "";
}
