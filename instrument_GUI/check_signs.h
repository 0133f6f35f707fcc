// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
// The sign of each kind of check entry, shared by the checks list and the
// tab markers so that both show one kind the same way.
#pragma once

#include <QIcon>

#include "instrument_GUI/form_checks.h"

// The sign of a kind, drawn at 100 % and 200 % (a theme's icons cost a
// search of the desktop's icon theme at start): a red disc with a white bar
// for a stop, a blue disc with a question mark for a question, a green disc
// with a tick when ready, a gray disc with an "i" for a note, an amber
// triangle with an exclamation mark where the database may refuse a value.
QIcon check_sign(check_kind kind);

// A transparent icon of a sign's size: the room of a sign not shown.
QIcon blank_sign();
