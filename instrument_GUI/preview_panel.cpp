#include "instrument_GUI/preview_panel.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

#include "instrument_GUI/form_access.h"
#include "instrument_GUI/form_state.h"
#include "instrument_core/document_places.h"
#include "instrument_core/filler.h"

namespace {

using tavimor::InstrumentRecord;
using tavimor::record_value;

constexpr const char* stops_text = QT_TRANSLATE_NOOP("MainWindow", "Generate stops: %1");
constexpr const char* more_stops_text = QT_TRANSLATE_NOOP("MainWindow", "(and %1 more in the checks list)");
constexpr const char* no_document_text = QT_TRANSLATE_NOOP("MainWindow", "No document: %1");

QTextCharFormat look_of(const QColor& colour, bool bold = false, const QColor& background = QColor()) {
    QTextCharFormat chosen;
    chosen.setForeground(colour);
    if (bold) chosen.setFontWeight(QFont::Bold);
    if (background.isValid()) chosen.setBackground(background);
    return chosen;
}

// XML colouring, line by line: tags, attributes and their values, comments
// and CDATA sections (which may span lines), and, marked for review, every
// identifier the filler built with its " %%% TO VERIFY " comment.
class xml_highlighter : public QSyntaxHighlighter {
public:
    explicit xml_highlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

protected:
    void highlightBlock(const QString& text) override {
        int from = 0;
        if (previousBlockState() == in_comment) from = close(text, 0, QStringLiteral("-->"), in_comment, comment_);
        else if (previousBlockState() == in_cdata) from = close(text, 0, QStringLiteral("]]>"), in_cdata, cdata_);
        if (from < 0) return;
        setCurrentBlockState(plain);
        while (from < text.size()) {
            const int open = text.indexOf(QLatin1Char('<'), from);
            if (open < 0) break;
            if (text.midRef(open, 4) == QLatin1String("<!--")) {
                from = close(text, open, QStringLiteral("-->"), in_comment, comment_);
                if (from < 0) return;
                if (text.midRef(open, from - open).contains(review_)) mark_identifier(text, open);
            } else if (text.midRef(open, 9) == QLatin1String("<![CDATA[")) {
                from = close(text, open, QStringLiteral("]]>"), in_cdata, cdata_);
                if (from < 0) return;
            } else {
                from = tag(text, open);
            }
        }
    }

private:
    enum block_state { plain = 0, in_comment = 1, in_cdata = 2 };

    // Formats from `start` up to and including `end_mark`; returns the index
    // after it, or -1 when the construct goes on in the next line.
    int close(const QString& text, int start, const QString& end_mark, block_state state,
              const QTextCharFormat& look) {
        const int end = text.indexOf(end_mark, start);
        if (end < 0) {
            setFormat(start, text.size() - start, look);
            setCurrentBlockState(state);
            return -1;
        }
        const int after = end + end_mark.size();
        setFormat(start, after - start, look);
        return after;
    }

    // A start or end tag with its attributes; returns the index after it.
    int tag(const QString& text, int open) {
        int end = text.indexOf(QLatin1Char('>'), open);
        end = end < 0 ? text.size() : end + 1;
        setFormat(open, end - open, tag_);
        auto attributes = attribute_pattern().globalMatch(text.mid(open, end - open));
        while (attributes.hasNext()) {
            const QRegularExpressionMatch found = attributes.next();
            setFormat(open + found.capturedStart(1), found.capturedLength(1), attribute_);
            setFormat(open + found.capturedStart(2), found.capturedLength(2), value_);
        }
        return end;
    }

    // The identifier in front of a review comment at `comment`, back to the
    // tag that opens its element, and the comment itself.
    void mark_identifier(const QString& text, int comment) {
        const int start = text.lastIndexOf(QLatin1Char('>'), comment) + 1;
        if (start > 0) setFormat(start, comment - start, identifier_);
        const int end = text.indexOf(QStringLiteral("-->"), comment);
        setFormat(comment, (end < 0 ? text.size() : end + 3) - comment, review_comment_);
    }

    static const QRegularExpression& attribute_pattern() {
        static const QRegularExpression pattern(QStringLiteral("([\\w:.-]+)\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
        return pattern;
    }

    const QString review_ = QString::fromUtf8(tavimor::review_comment.data(), int(tavimor::review_comment.size()));
    const QTextCharFormat tag_ = look_of(QColor(20, 60, 160));
    const QTextCharFormat attribute_ = look_of(QColor(140, 40, 130));
    const QTextCharFormat value_ = look_of(QColor(160, 70, 0));
    const QTextCharFormat comment_ = look_of(QColor(95, 105, 95));
    const QTextCharFormat cdata_ = look_of(QColor(0, 110, 110));
    const QTextCharFormat identifier_ = look_of(QColor(120, 0, 0), true, QColor(255, 236, 150));
    const QTextCharFormat review_comment_ = look_of(QColor(150, 60, 0), true, QColor(255, 236, 150));
};

// The opening tags to pass, in order, to reach the element that holds
// `value` in a document; the last one opens that element. The places come
// from the filler's own tables where it has them.
QStringList path_to(record_value value) {
    const auto tag = [](std::string_view name) {
        return QLatin1Char('<') + QString::fromLatin1(name.data(), int(name.size())) + QLatin1Char('>');
    };
    const auto repeated = [](QStringList path, const QString& item, std::size_t times) {
        for (std::size_t i = 0; i < times; ++i) path << item;
        return path;
    };
    // The laboratories hold comments of their own: the instrument's come after them.
    if (value == &InstrumentRecord::comments) return {QStringLiteral("</laboratories>"), QStringLiteral("<comments>")};
    for (const tavimor::value_element& element : tavimor::value_elements)
        if (element.value == value) return {tag(element.name)};
    for (const tavimor::value_list_place& place : tavimor::value_list_places)
        for (std::size_t i = 0; i < place.capacity; ++i)
            if (place.values[i] == value) return repeated({tag(place.block)}, tag(place.item), i + 1);
    for (const tavimor::pair_place& place : tavimor::pair_places)
        for (std::size_t i = 0; i < place.capacity; ++i) {
            const tavimor::value_pair& pair = place.pairs[i];
            if (pair.first != value && pair.second != value) continue;
            return repeated({tag(place.block)}, tag(place.item), i + 1)
                   << tag(pair.first == value ? place.first : place.second);
        }
    const QString current = QStringLiteral("<laboratory current=\"true\">");
    const QString previous = QStringLiteral("<laboratory current=\"false\">");
    if (value == &InstrumentRecord::lab_current_acronym) return {current, QStringLiteral("<uid>")};
    if (value == &InstrumentRecord::lab_current_comment) return {current, QStringLiteral("<comments>")};
    for (std::size_t i = 0; i < tavimor::lab_previous_pairs.size(); ++i) {
        const tavimor::value_pair& pair = tavimor::lab_previous_pairs[i];
        if (pair.first == value || pair.second == value)
            return repeated({}, previous, i + 1)
                   << (pair.first == value ? QStringLiteral("<uid>") : QStringLiteral("<comments>"));
    }
    for (std::size_t i = 0; i < tavimor::publication_pairs.size(); ++i) {
        const tavimor::value_pair& pair = tavimor::publication_pairs[i];
        if (pair.first == value || pair.second == value)
            return repeated({QStringLiteral("<publications>")}, QStringLiteral("<publication_uid>"), i + 1);
    }
    return {};
}

// Where the element reached by `path` starts and ends in `text`: a step that
// is not found (a block the record leaves out) ends the walk at the last one
// found. {-1, -1} when not even the first is there.
std::pair<int, int> element_in(const QString& text, const QStringList& path) {
    int start = -1;
    QString opened;
    for (const QString& step : path) {
        const int found = text.indexOf(step, start + 1);
        if (found < 0) break;
        start = found;
        opened = step;
    }
    if (start < 0) return {-1, -1};
    // The element ends with its end tag; a passed end tag is an anchor only.
    if (opened.startsWith(QLatin1String("</"))) return {start, start + int(opened.size())};
    const QString name = opened.mid(1, opened.indexOf(QRegularExpression(QStringLiteral("[ >]"))) - 1);
    const QString end_tag = QStringLiteral("</") + name + QLatin1Char('>');
    const int end = text.indexOf(end_tag, start);
    return {start, end < 0 ? start + int(opened.size()) : end + int(end_tag.size())};
}

// The length of the text that `a` and `b` share at their start, and then at
// their end (not overlapping the first).
std::pair<int, int> common_ends(const QString& a, const QString& b) {
    const int shorter = int(std::min(a.size(), b.size()));
    int head = 0;
    while (head < shorter && a[head] == b[head]) ++head;
    // Never split a character written as two UTF-16 units.
    if (head > 0 && head < shorter && a[head - 1].isHighSurrogate()) --head;
    int tail = 0;
    while (tail < shorter - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    if (tail > 0 && tail < shorter - head && a[a.size() - tail].isLowSurrogate()) --tail;
    return {head, tail};
}

} // namespace

preview_panel::preview_panel(form_state& model, QWidget* parent)
    : QWidget(parent), model_(model), banner_(new QLabel(this)), view_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("preview_panel"));
    banner_->setObjectName(QStringLiteral("preview_banner"));
    banner_->setWordWrap(true);
    banner_->setTextFormat(Qt::PlainText);
    banner_->setStyleSheet(QStringLiteral("QLabel { color: #7a0000; background: #fff0f0; padding: 4px; }"));
    banner_->hide();
    view_->setObjectName(QStringLiteral("preview_text"));
    view_->setAccessibleName(QCoreApplication::translate("MainWindow", "Preview of the document"));
    view_->setReadOnly(true);
    view_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    view_->setUndoRedoEnabled(false);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The desktop's fixed-width font; where the platform names none, any monospaced one.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!QFontInfo(fixed).fixedPitch()) {
        fixed.setFamily(QStringLiteral("monospace"));
        fixed.setStyleHint(QFont::TypeWriter);
    }
    view_->setFont(fixed);
    // The colours are drawn on white whatever the desktop's palette.
    QPalette colours = view_->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    view_->setPalette(colours);
    new xml_highlighter(view_->document());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(banner_);
    layout->addWidget(view_);
    setFocusProxy(view_);

    connect(&model_, &form_state::updated, this, &preview_panel::show_facts);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow_focus(now); });
}

void preview_panel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_) show_facts();
    // The field focused while the preview was hidden.
    if (value_ != nullptr) mark_value(true);
}

void preview_panel::show_facts() {
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    stale_ = false;
    const std::shared_ptr<const form_facts> facts = model_.facts();

    QString banner;
    if (!facts->document()) {
        banner = tr_mw(no_document_text).arg(QString::fromLatin1(facts->document().description()));
    } else if (!facts->stops.empty()) {
        banner = tr_mw(stops_text).arg(facts->stops.front().description());
        if (facts->stops.size() > 1)
            banner += QLatin1Char(' ') + tr_mw(more_stops_text).arg(facts->stops.size() - 1);
    }
    banner_->setText(banner);
    banner_->setVisible(!banner.isEmpty());

    QString next = QString::fromStdString(facts->document().document);
    if (next == shown_) return;
    // Only the part that changed is replaced, so the rest keeps its colouring
    // and the view its place.
    const auto [head, tail] = common_ends(shown_, next);
    QScrollBar* vertical = view_->verticalScrollBar();
    QScrollBar* horizontal = view_->horizontalScrollBar();
    const int top = vertical->value();
    const int left = horizontal->value();
    QTextCursor edit(view_->document());
    edit.beginEditBlock();
    edit.setPosition(head);
    edit.setPosition(int(shown_.size()) - tail, QTextCursor::KeepAnchor);
    edit.insertText(next.mid(head, next.size() - head - tail));
    edit.endEditBlock();
    shown_ = std::move(next);
    vertical->setValue(top);
    horizontal->setValue(left);
    mark_value(false);
}

void preview_panel::follow_focus(QWidget* now) {
    if (now == nullptr || now == view_) return;
    const record_value value = model_.binding().value_at(now);
    if (value == nullptr) return;
    value_ = value;
    if (isVisible()) mark_value(true);
}

void preview_panel::show_value(record_value value) {
    value_ = value;
    mark_value(true);
}

void preview_panel::mark_value(bool scroll) {
    const auto [start, end] = value_ == nullptr ? std::pair<int, int>{-1, -1} : element_in(shown_, path_to(value_));
    highlight_start_ = start;
    highlight_end_ = end;
    QList<QTextEdit::ExtraSelection> marks;
    if (start >= 0) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(view_->document());
        mark.cursor.setPosition(start);
        mark.cursor.setPosition(end, QTextCursor::KeepAnchor);
        mark.format.setBackground(QColor(190, 225, 255));
        marks << mark;
        if (scroll) {
            // The element's first line in the middle of the view, its start in sight.
            QTextCursor at(view_->document());
            at.setPosition(start);
            view_->setTextCursor(at);
            view_->centerCursor();
        }
    }
    view_->setExtraSelections(marks);
}
