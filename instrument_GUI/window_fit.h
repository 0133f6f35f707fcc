// SPDX-License-Identifier: MIT
// Fitting the form to small screens: pages that scroll, and a window that
// opens inside the screen's available area. The header, the legend and the
// Generate button stay outside the pages, so they stay visible.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QTabWidget;
class QWidget;

// Puts every page of `tabs` into a scroll area of its own, at the same index
// and under the same tab text, so that a page scrolls when the window is
// smaller than its content. A field that takes the focus is scrolled into
// view, and the wheel over a list or spin box without the focus scrolls the
// page instead of changing the value.
void make_pages_scroll(QTabWidget* tabs);

// Room left for the window manager's title bar and borders, which are not
// known before the window is shown.
inline constexpr QMargins frame_allowance{8, 32, 8, 8};

// Size and placement of a window that wants the client size `wanted`.
struct window_fit {
    QSize size;
    // Where the frame's top-left corner goes, when the window had to shrink;
    // otherwise the window system places the window as usual.
    std::optional<QPoint> frame_position;
};

// Fits a window of client size `wanted`, with `frame` around it, into
// `available`: unchanged when it fits, else shrunk to fit and centred there.
window_fit fit_in_area(QSize wanted, QMargins frame, const QRect& available);

// The width a side panel opens with: `wanted`, as far as a screen
// `available` wide (frame_allowance included) leaves room beside the rest of
// the window, `beside` wide; never narrower than it is now, `now`.
int panel_width(int wanted, int now, int beside, int available);

// Opens `window` no larger than the available area of its screen (the screen
// without task bars and docks); a window that had to shrink is centred there.
void fit_to_screen(QWidget* window);
