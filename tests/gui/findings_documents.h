// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
//
// Documents with many findings, for the tests and benches of the findings
// box: a document the filler wrote with `count` empty elements the template
// does not know added at the end of its root, each one finding of the reader.
// Their names repeat every thousand, below the reader's bound on distinct names.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include "instrument_core/filler.h"
#include "instrument_core/record.h"
#include "instrument_core/template.h"

// The filled document of `record` with `count` elements <extra_0/>, <extra_1/>, ...
// <extra_999/>, <extra_0/>, ... before the root's end tag.
inline QByteArray with_unknown_elements(const tavimor::InstrumentRecord& record, int count) {
    QByteArray document = QByteArray::fromStdString(tavimor::xml_parse_and_fill(tavimor::instrument_template, record));
    QByteArray extra;
    extra.reserve(count * 14);
    for (int i = 0; i < count; ++i) extra += "<extra_" + QByteArray::number(i % 1000) + "/>";
    const int root_end = document.lastIndexOf("</");
    if (root_end <= 0) qFatal("no end tag in the filled document");
    document.insert(root_end, extra);
    return document;
}
