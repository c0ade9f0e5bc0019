// The story dialogue players of both characters.
#include "game/content/content.h"

// Not yet written: the dialogue ends at once.
int StoryDialoguePlayer1() { return 0; }
int StoryDialoguePlayer2() { return 0; }
