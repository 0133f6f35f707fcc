// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
#include "instrument_GUI/notice_bar.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// Builds a framed strip in the caller's layout that stays hidden until say() gets text, its own
// row holding the label first and any buttons after it.
notice_bar::notice_bar(QWidget* parent, QBoxLayout* layout, int index, const QString& text_name) : QFrame(parent) {
    setObjectName(text_name + QLatin1String("_bar"));
    // Dark red on pale red, framed: readable under light and dark palettes alike.
    setStyleSheet(QStringLiteral("notice_bar { background: #fff0f0; border: 1px solid #7a0000; }"
                                 "notice_bar QLabel { color: #7a0000; background: transparent; border: none; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    text_ = new QLabel(this);
    text_->setObjectName(text_name);
    // Markup in a message, such as <b>, is shown as typed, not interpreted.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->hide();
    // Stretch 1 gives the label the spare width; buttons, added with stretch 0, stay at the end.
    row->addWidget(text_, 1);
    hide();
    layout->insertWidget(index, this);
}

void notice_bar::say(const QString& text) {
    text_->setText(text);
    text_->setVisible(!text.isEmpty());
    setVisible(!text.isEmpty());
}

QPushButton* notice_bar::add_button(const QString& text) {
    auto* button = new QPushButton(text, this);
    // The row made in the constructor, not the layout the bar sits in.
    layout()->addWidget(button);
    return button;
}
