// The generic enemy shot patterns that only the pattern dispatcher calls (the shared ones that the
// stages call too are declared in play.h). Each takes its block and the values its ids stand for.
#pragma once

void ShotPattern106(int block, int direction);
void ShotPattern110(int block, int variant);
void ShotPattern132(int block, int n, int spread, int mode);
void ShotPattern134(int block, int variant);
void ShotPattern135(int block);
void ShotPattern141(int block, int variant);
void ShotPattern303(int block);
void ShotPattern304(int block, int sourceSlot);

// A value by Difficulty 1..4 (below 1 counts as 1, above 4 as 4).
inline int ByDifficulty(int d, int v1, int v2, int v3, int v4) {
    return d <= 1 ? v1 : d == 2 ? v2 : d == 3 ? v3 : v4;
}
