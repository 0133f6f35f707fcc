// SPDX-License-Identifier: MIT
// The colours the form paints each colour role in; the spreadsheet template
// paints its header cells in the same ones.
#pragma once

#include "instrument_core/record.h"

namespace tavimor {

// One colour as its three 0-255 components.
struct rgb_color {
    int red;
    int green;
    int blue;
};

// A colour role: its name, the border and background colours it paints and
// what it asks of the user, in a word.
struct role_colors {
    color_role role;
    const char* name;
    rgb_color border;
    rgb_color background;
    const char* need;
};

// The named roles; any name not listed here paints as "yellow".
inline constexpr role_colors color_roles[] = {
    {color_role::mandatory, "red", {251, 157, 111}, {255, 250, 245}, QT_TRANSLATE_NOOP("MainWindow", "mandatory")},
    {color_role::recommended, "yellow", {240, 200, 41}, {253, 253, 241},
     QT_TRANSLATE_NOOP("MainWindow", "recommended")},
    {color_role::optional, "green", {86, 231, 200}, {249, 255, 254}, QT_TRANSLATE_NOOP("MainWindow", "optional")},
    {color_role::inactive, "gray", {190, 190, 190}, {240, 240, 240}, QT_TRANSLATE_NOOP("MainWindow", "optional")},
};

// The colours of a role.
constexpr const role_colors& colors_of(color_role role) {
    for (const role_colors& entry : color_roles)
        if (entry.role == role) return entry;
    return color_roles[1];
}

// The name the form gives a role ("red", "yellow", "green" or "gray").
constexpr const char* role_name(color_role role) { return colors_of(role).name; }

}  // namespace tavimor
