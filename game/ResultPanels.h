#pragma once
// The screens between runs, authored in code like the rest of the HUD (game/HudStyle): the end
// panel, the lose panel, the bonus gift, the surprise gift and the chest room, each a full-screen
// object under the safe area that blocks taps to the game below it. Also the menu's upgrade
// buttons: their display from PlayerStats and their taps into it.
class UIController;
class PlayerStats;
namespace pf {
class GameObject;
}

// Creates the panels and sets the controller's references (winPanel, losePanel, ... and the
// button lists). Called before the controller wakes, which wires the buttons.
void addResultPanels(pf::GameObject& safe, UIController& ui);
// The upgrade buttons under menu ("GroupBtUpdate/UpgradeATK" ...) tap into stats; stats draws
// them: level, price or FREE with the video icon for the offered stat, grey when short of gold.
void installUpgradeButtons(pf::GameObject& menu, PlayerStats& stats, UIController& ui);
