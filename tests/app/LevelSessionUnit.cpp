// The level session is app code, not a library: the whole-level tests compile it in here.
#include "app/LevelSession.cpp"
#include "app/Steering.cpp"
#include "app/SteeringRank.cpp"
#include "app/PanelChoice.cpp"
#include "app/Bot.cpp"
