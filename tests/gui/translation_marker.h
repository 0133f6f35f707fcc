// SPDX-License-Identifier: MIT
// A translator that marks every text asked for under "MainWindow", so a text
// that bypasses translation or uses another context shows unmarked.
#pragma once

#include <QString>
#include <QTranslator>

class marking_translator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "MainWindow") != 0 || *source == '\0') return QString();
        return "#" + QString::fromUtf8(source);
    }
    bool isEmpty() const override { return false; }
};
