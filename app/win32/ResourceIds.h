// The ids that the resource script (ScoreQuery.rc.in) and the code share.
// Plain #defines: windres reads this file too, through the C preprocessor.
#pragma once

// The program's icon: the first icon group, which Explorer shows, and the
// windows' own.
#define IDI_SCORE_QUERY 1
