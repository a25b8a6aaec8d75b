#pragma once

namespace marlwick {

// Where the program's standard output and standard error can be read.
enum class ConsoleReach {
  kOwn,       // its own terminal, console, file or pipe
  kBorrowed,  // the console of the program that started it, joined by ReachConsole
  kNone,      // nowhere: a Windows program started from the desktop; messages need a box
};

// Makes standard output and standard error reach the user where that is possible: a program
// built for the Windows desktop has no console of its own and joins the console it was
// started from, if any. Call once, first of all.
ConsoleReach ReachConsole();

// Leaves a console joined by ReachConsole, so that closing it no longer reaches this program
// (a window that stays open long after the command that started it).
void LeaveBorrowedConsole(ConsoleReach reach);

}  // namespace marlwick
