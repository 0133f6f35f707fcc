// SPDX-License-Identifier: MIT
// The form's settings: an INI file named after the program, in the user's
// configuration folder (~/.config/tavimor/tavimor.ini on Linux). The recent
// files (recent_files.h) and the side panels' layout (main_window.h) live in it.
#pragma once

#include <QSettings>

class form_settings : public QSettings {
public:
    form_settings()
        : QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("tavimor"), QStringLiteral("tavimor")) {}
};
