// SPDX-License-Identifier: MIT
// Keys that reach across the form, whatever field has the keyboard:
// - Ctrl+Tab and Ctrl+Shift+Tab show the next and previous page from any
//   field (lists and year boxes, which keep other keys to themselves,
//   included) and put the keyboard on the tab bar, where Tab enters the page;
// - a closed list takes a blank into its type-ahead while an entry's first
//   letters are being typed ("Ar+ laser"), instead of opening its popup;
// - a year box clicked into selects its year, as Tab already does, so that
//   typing "2015" replaces it.
#pragma once

class QTabWidget;

// Installs those keys on the form of `tabs` and on the lists and year boxes
// of its pages; owned by `tabs`.
void add_keyboard_paths(QTabWidget* tabs);
