// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
//
// A status-bar message that may be longer than the bar: the whole text when
// it fits beside the bar's permanent widgets, else a short summary. Either
// way, while the message shows, the bar's tooltip holds every line of its
// details and a click on the bar shows them in an information box, so that
// nothing of it is lost to the window's width. A menu entry given to
// attach_status_details_action shows the same box from the keyboard.
#pragma once

#include <QString>
#include <QStringList>

class QAction;
class QStatusBar;

// Shows `whole` in `bar` if its width fits the room for messages there, else
// `summary`; `details`, one per line, in the tooltip and behind a click until
// another message replaces it.
void show_status_details(QStatusBar* bar, const QString& whole, const QString& summary, const QStringList& details);

// The width, in pixels, a temporary message of `bar` may take without being
// cut: from its left edge to its leftmost visible permanent widget.
int status_message_room(const QStatusBar* bar);

// Makes `action` show the details of the message `bar` shows: enabled only
// while that message has details, it opens the box a click on the bar opens.
void attach_status_details_action(QStatusBar* bar, QAction* action);
