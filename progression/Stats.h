#pragma once
// Stats: one upgradable stat of the player (attack, defence, coin income). The value and the
// price of the next upgrade follow from the level alone, so only the level is stored.

// Which stat; the numbers are the menu's "last upgraded stat" code (0 is none).
enum class StatKind : int { Attack = 1, Defence = 2, CoinHavest = 3 };

struct Stats {
  int value = 10;         // the stat's effect
  int level = 1;          // the upgrade level, from 1
  int goldRequire = 100;  // the price of the next upgrade, gold

  // Highest level whose price still fits an int (200 * level); stored levels above it are
  // read as this level rather than wrapping the price negative.
  static constexpr int MAX_LEVEL = 2'147'483'647 / 200;

  // The stat at level L: attack 10L + 25, defence 70L + 100, coin income 10L + 50; every
  // upgrade costs 200L. A level outside [1, MAX_LEVEL] is brought into it.
  static Stats at(StatKind kind, int level);
};
