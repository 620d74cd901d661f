#pragma once
// The game-flow states held by GameMaster. The numbers are fixed: other code stores and
// compares them as integers.

enum class GAME_STATES : int { MENU = 0, INGAME = 1, ENDGAME = 2 };

// Sub-state while running. Nothing enters TURNING today: the track runs straight along +z.
enum class INGAME_STATES : int { USUAL_BEHAVIOR = 0, TURNING = 1 };

// Sub-state at the end of a level, written by the end battle, the final bonus and the HUD.
enum class ENDGAME_STATES : int { PRE_BATTLE = 0, DEPLOYMENT_STARTED = 1, FIGHTING = 2, NONE = 3 };
