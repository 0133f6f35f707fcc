// SPDX-License-Identifier: MIT
#include "instrument_GUI/preview_panel.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "instrument_GUI/form_access.h"
#include "instrument_GUI/form_state.h"
#include "instrument_core/byte_scan.h"
#include "instrument_core/document_places.h"
#include "instrument_core/filler.h"

namespace {

using tavimor::InstrumentRecord;
using tavimor::record_value;

constexpr const char* stops_text = QT_TRANSLATE_NOOP("MainWindow", "Generate stops: %1");
constexpr const char* more_stops_text = QT_TRANSLATE_NOOP("MainWindow", "(and %1 more in the checks list)");
constexpr const char* no_document_text = QT_TRANSLATE_NOOP("MainWindow", "No document: %1");
constexpr const char* cut_text =
    QT_TRANSLATE_NOOP("MainWindow", "[\u2026 %1 more bytes not shown here; Generate writes the whole value]");
constexpr const char* cut_banner_text =
    QT_TRANSLATE_NOOP("MainWindow", "Values longer than %1 KiB are shown in part, each cut where a bracketed "
                                    "note says so; Generate writes them whole.");

// The two highlights, which the legend below the text names.
const QColor identifier_background(255, 236, 150);
const QColor focused_background(190, 225, 255);
constexpr const char* identifier_legend = QT_TRANSLATE_NOOP("MainWindow", "identifier to verify");
constexpr const char* focused_legend = QT_TRANSLATE_NOOP("MainWindow", "element of the field you are in");
// The amber wavy underline of an element holding a value the database may refuse.
const QColor refused_underline(200, 110, 0);
constexpr const char* refused_legend = QT_TRANSLATE_NOOP("MainWindow", "the database may refuse this");

// Room the text view takes beyond its longest line: frame, margins, scroll bar.
constexpr int view_allowance = 40;

QTextCharFormat look_of(const QColor& colour, bool bold = false, const QColor& background = QColor()) {
    QTextCharFormat chosen;
    chosen.setForeground(colour);
    if (bold) chosen.setFontWeight(QFont::Bold);
    if (background.isValid()) chosen.setBackground(background);
    return chosen;
}

// XML colouring, line by line: tags, attributes and their values, comments
// and CDATA sections (which may span lines), and, marked for review, every
// identifier the filler built with its " %%% TO VERIFY " comment. A line is
// coloured from the state the line before it ends in; without `formats` only
// that state is worked out.
class xml_colouring {
public:
    enum block_state { plain = 0, in_comment = 1, in_cdata = 2 };

    // The state `text` ends in after a line ending in `previous`; its colours
    // into `formats` when given, as runs of one look each.
    int colour(const QString& text, int previous, QVector<QTextLayout::FormatRange>* formats) {
        looks_.clear();
        if (formats != nullptr) looks_.resize(std::size_t(text.size()), none);
        state_ = plain;
        int from = 0;
        if (previous == in_comment) from = close(text, 0, QStringLiteral("-->"), in_comment, comment);
        else if (previous == in_cdata) from = close(text, 0, QStringLiteral("]]>"), in_cdata, cdata);
        while (from >= 0 && from < text.size()) {
            const int open = text.indexOf(QLatin1Char('<'), from);
            if (open < 0) break;
            if (text.midRef(open, 4) == QLatin1String("<!--")) {
                from = close(text, open, QStringLiteral("-->"), in_comment, comment);
                if (from >= 0 && text.midRef(open, from - open).contains(review_)) mark_identifier(text, open);
            } else if (text.midRef(open, 9) == QLatin1String("<![CDATA[")) {
                from = close(text, open, QStringLiteral("]]>"), in_cdata, cdata);
            } else {
                from = tag(text, open);
            }
        }
        if (formats != nullptr) runs(*formats);
        return state_;
    }

private:
    // The looks, as indexes into looks_of_; `none` leaves the view's own.
    enum look : std::uint8_t { none, tag_look, attribute, value, comment, cdata, identifier, review_comment };

    void set(int start, int count, look chosen) {
        if (looks_.empty()) return;
        std::fill_n(looks_.begin() + start, count, chosen);
    }

    // Formats from `start` up to and including `end_mark`; returns the index
    // after it, or -1 when the construct goes on in the next line.
    int close(const QString& text, int start, const QString& end_mark, block_state state, look chosen) {
        const int end = text.indexOf(end_mark, start);
        if (end < 0) {
            set(start, text.size() - start, chosen);
            state_ = state;
            return -1;
        }
        const int after = end + end_mark.size();
        set(start, after - start, chosen);
        return after;
    }

    // A start or end tag with its attributes; returns the index after it.
    int tag(const QString& text, int open) {
        int end = text.indexOf(QLatin1Char('>'), open);
        end = end < 0 ? text.size() : end + 1;
        set(open, end - open, tag_look);
        // Most tags have no attribute, and a state needs none: no pattern to run then.
        if (looks_.empty() || !text.midRef(open, end - open).contains(QLatin1Char('='))) return end;
        auto attributes = attribute_pattern().globalMatch(text.mid(open, end - open));
        while (attributes.hasNext()) {
            const QRegularExpressionMatch found = attributes.next();
            set(open + found.capturedStart(1), found.capturedLength(1), attribute);
            set(open + found.capturedStart(2), found.capturedLength(2), value);
        }
        return end;
    }

    // The identifier in front of a review comment at `comment`, back to the
    // tag that opens its element, and the comment itself.
    void mark_identifier(const QString& text, int at) {
        const int start = text.lastIndexOf(QLatin1Char('>'), at) + 1;
        if (start > 0) set(start, at - start, identifier);
        const int end = text.indexOf(QStringLiteral("-->"), at);
        set(at, (end < 0 ? text.size() : end + 3) - at, review_comment);
    }

    // The looks as ranges of characters, each run of one look one range.
    void runs(QVector<QTextLayout::FormatRange>& formats) const {
        formats.clear();
        for (std::size_t at = 0; at < looks_.size();) {
            const look chosen = looks_[at];
            const std::size_t start = at;
            while (at < looks_.size() && looks_[at] == chosen) ++at;
            if (chosen != none) formats.push_back({int(start), int(at - start), looks_of_[chosen]});
        }
    }

    static const QRegularExpression& attribute_pattern() {
        static const QRegularExpression pattern(QStringLiteral("([\\w:.-]+)\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
        return pattern;
    }

    const QString review_ = QString::fromUtf8(tavimor::review_comment.data(), int(tavimor::review_comment.size()));
    const QTextCharFormat looks_of_[8] = {
        QTextCharFormat(),
        look_of(QColor(20, 60, 160)),
        look_of(QColor(140, 40, 130)),
        look_of(QColor(160, 70, 0)),
        look_of(QColor(95, 105, 95)),
        look_of(QColor(0, 110, 110)),
        look_of(QColor(120, 0, 0), true, identifier_background),
        look_of(QColor(150, 60, 0), true, identifier_background),
    };
    std::vector<look> looks_;
    int state_ = plain;
};

// The element that holds the bytes a fill wrote for a value, in the
// document's bytes: from the start tag right before them to the end tag
// after them (an identifier's review comment stands between). Bytes not
// right after a start tag (a template's element kept whole, or the empty
// place where a left-out element would go) are the range itself.
std::pair<std::size_t, std::size_t> element_of(std::string_view document, tavimor::value_range range) {
    if (range.begin == 0 || document[range.begin - 1] != '>') return {range.begin, range.end};
    const std::size_t open = document.rfind('<', range.begin - 1);
    if (open == std::string_view::npos || document[open + 1] == '/' || document[open + 1] == '!')
        return {range.begin, range.end};
    const std::size_t close = document.find("</", range.end);
    const std::size_t close_end = close == std::string_view::npos ? close : document.find('>', close);
    return {open, close_end == std::string_view::npos ? range.end : close_end + 1};
}

// Where the element a warning of the database's rules is about stands in the
// document: the element the fill wrote the warning's value into, or, for the
// instrument's identifier (made of three values written elsewhere), the
// first uid element below `instrument`.
std::pair<std::size_t, std::size_t> warning_element(std::string_view document, const tavimor::value_ranges& places,
                                                    const tavimor::rule_warning& warning) {
    constexpr std::size_t none = std::string_view::npos;
    if (warning.value != nullptr && tavimor::element_of(warning.value) == warning.element) {
        const tavimor::value_range range = places[tavimor::value_index(warning.value)];
        return range.known() ? element_of(document, range) : std::make_pair(none, none);
    }
    const std::size_t instrument = document.find("<instrument>");
    const std::size_t open = instrument == none ? none : document.find("<uid>", instrument);
    const std::size_t close = open == none ? none : document.find("</uid>", open);
    return close == none ? std::make_pair(none, none) : std::make_pair(open, close + 6);
}

// The length of the bytes that UTF-8 texts `a` and `b` share at their start,
// and then at their end (not overlapping the first), whole characters only.
// Runs of 64 bytes are compared at once: the texts are mostly the same.
std::pair<std::size_t, std::size_t> common_ends(std::string_view a, std::string_view b) {
    constexpr std::size_t run = 64;
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t head = 0;
    while (head + run <= shorter && std::memcmp(a.data() + head, b.data() + head, run) == 0) head += run;
    while (head < shorter && a[head] == b[head]) ++head;
    const auto continues = [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; };
    if (head < shorter)
        while (head > 0 && continues(a[head])) --head;
    std::size_t tail = 0;
    while (tail + run <= shorter - head &&
           std::memcmp(a.data() + a.size() - tail - run, b.data() + b.size() - tail - run, run) == 0)
        tail += run;
    while (tail < shorter - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    while (tail > 0 && tail < shorter - head && continues(a[a.size() - tail])) --tail;
    return {head, tail};
}

// The length of UTF-8 text in UTF-16 units, the view's positions.
int utf16_length(std::string_view text) { return int(tavimor::byte_scan::utf16_units(text)); }

// Replace `length` UTF-16 units of the old text at `start` by `text`.
struct text_change {
    int start;
    int length;
    QString text;
};

// The changes that turn UTF-8 text `a` into `b`, in the order of the text,
// with places in UTF-16 units. A keystroke changes a value and the
// identifiers built from it, lines apart: when the changed span has as many
// lines in both, each changed line is one change, so the view colours and
// lays out those lines only; else the whole span is one.
std::vector<text_change> changes_between(std::string_view a, std::string_view b) {
    const auto [head, tail] = common_ends(a, b);
    if (head == a.size() && head == b.size()) return {};
    const auto change = [](std::string_view before, std::string_view old_text, std::string_view new_text) {
        return text_change{utf16_length(before), utf16_length(old_text),
                           QString::fromUtf8(new_text.data(), int(new_text.size()))};
    };
    // The changed span, widened to whole lines; the same start in both.
    const std::size_t start = head == 0 ? 0 : a.rfind('\n', head - 1) + 1;
    const std::size_t a_end = std::min(a.find('\n', a.size() - tail), a.size());
    const std::size_t b_end = a_end + b.size() - a.size();
    const std::string_view span_a = a.substr(start, a_end - start);
    const std::string_view span_b = b.substr(start, b_end - start);
    // Line by line while both spans have lines; one that ends first has
    // fewer, and the whole span is one change.
    std::vector<text_change> changes;
    int units = utf16_length(a.substr(0, start));
    for (std::size_t at_a = 0, at_b = 0;;) {
        const std::size_t end_a = span_a.find('\n', at_a);
        const std::size_t end_b = span_b.find('\n', at_b);
        if ((end_a == std::string_view::npos) != (end_b == std::string_view::npos))
            return {change(a.substr(0, head), a.substr(head, a.size() - tail - head),
                           b.substr(head, b.size() - tail - head))};
        const std::string_view line_a = span_a.substr(at_a, end_a - at_a);
        const std::string_view line_b = span_b.substr(at_b, end_b - at_b);
        if (line_a != line_b) {
            const auto [same_head, same_tail] = common_ends(line_a, line_b);
            text_change line = change(line_a.substr(0, same_head), line_a.substr(same_head, line_a.size() - same_head - same_tail),
                                      line_b.substr(same_head, line_b.size() - same_head - same_tail));
            line.start += units;
            changes.push_back(std::move(line));
        }
        if (end_a == std::string_view::npos) break;
        units += utf16_length(line_a) + 1;
        at_a = end_a + 1;
        at_b = end_b + 1;
    }
    return changes;
}

// A text cut for the preview: the document's bytes [at, resume) are not
// shown; the note stands at [shown_at, shown_resume) of the text shown.
struct shown_cut {
    std::size_t at;
    std::size_t resume;
    std::size_t shown_at;
    std::size_t shown_resume;
};

// The document as the preview shows it: each text between markup (an
// element's value, a CDATA section's content) longer than
// preview_panel::shown_value_limit bytes is cut after that many, at a
// character's start, and followed by the note `cut_text`. Laying out a line
// costs the view tens of bytes per character; a document with no such text
// is shown as it is. `cuts` tells where the texts were cut.
std::string shown_part(std::string_view document, std::vector<shown_cut>& cuts) {
    constexpr std::size_t limit = preview_panel::shown_value_limit;
    constexpr std::string_view cdata_open = "<![CDATA[";
    constexpr std::string_view cdata_close = "]]>";
    constexpr std::string_view comment_open = "<!--";
    constexpr std::string_view comment_close = "-->";
    cuts.clear();
    // The usual document: no text in it can be that long.
    if (document.size() <= limit) return std::string(document);
    std::string shown;
    shown.reserve(std::min(document.size(), std::size_t(64) << 10));
    const auto text = [&](std::string_view run) {
        if (run.size() <= limit) {
            shown += run;
            return;
        }
        std::size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(run[cut]) & 0xC0) == 0x80) --cut;
        shown += run.substr(0, cut);
        const auto at = static_cast<std::size_t>(run.data() - document.data());
        const std::size_t shown_at = shown.size();
        shown += tr_mw(cut_text).arg(QLocale().toString(qulonglong(run.size() - cut))).toStdString();
        cuts.push_back({at + cut, at + run.size(), shown_at, shown.size()});
    };
    // From `at` to the end of `close` after `open_size` bytes of markup; the
    // rest of the document when it is not closed.
    const auto markup_end = [&](std::size_t at, std::size_t open_size, std::string_view close) {
        const std::size_t end = document.find(close, at + open_size);
        return end == std::string_view::npos ? document.size() : end + close.size();
    };
    for (std::size_t at = 0; at < document.size();) {
        const std::size_t open = std::min(document.find('<', at), document.size());
        text(document.substr(at, open - at));
        if (open == document.size()) break;
        const std::string_view rest = document.substr(open);
        if (rest.substr(0, cdata_open.size()) == cdata_open) {
            const std::size_t end = markup_end(open, cdata_open.size(), cdata_close);
            const std::size_t content = open + cdata_open.size();
            const std::size_t content_end = std::max(content, end - (end == document.size() ? 0 : cdata_close.size()));
            shown += cdata_open;
            text(document.substr(content, content_end - content));
            shown += document.substr(content_end, end - content_end);
            at = end;
        } else {
            const bool comment = rest.substr(0, comment_open.size()) == comment_open;
            const std::size_t end = comment ? markup_end(open, comment_open.size(), comment_close)
                                            : markup_end(open, 1, ">");
            shown += document.substr(open, end - open);
            at = end;
        }
    }
    return shown;
}

// Where byte `at` of the document is in the text shown, in bytes: a place
// in a part cut away is the end of its note.
std::size_t shown_offset(const std::vector<shown_cut>& cuts, std::size_t at) {
    const auto after = std::upper_bound(cuts.begin(), cuts.end(), at,
                                        [](std::size_t at, const shown_cut& cut) { return at <= cut.at; });
    if (after == cuts.begin()) return at;
    const shown_cut& cut = *std::prev(after);
    return at < cut.resume ? cut.shown_resume : cut.shown_resume + (at - cut.resume);
}

// True when the font draws the characters of a document at one width, which
// is what a reader of aligned XML needs. Asked of the drawn widths, since
// some monospaced fonts (Noto Sans Mono) do not say they are fixed-pitch.
bool draws_one_width(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QLatin1Char('M'));
    for (const QChar c : QStringLiteral("il1.:<>/=\"_W0 "))
        if (metrics.horizontalAdvance(c) != width) return false;
    return width > 0;
}

} // namespace

// The XML colours of the lines on screen and of a margin around them. Lines
// are coloured just before the view paints them; lines that leave the margin
// lose their colours again. Colouring the whole document would lay out every
// line of it, tens of bytes per character, where the view lays out only what
// it shows.
class preview_colours : public QObject {
public:
    explicit preview_colours(QPlainTextEdit* view) : QObject(view), view_(view) {
        view_->viewport()->installEventFilter(this);
        connect(view_->document(), &QTextDocument::contentsChange, this, &preview_colours::changed);
    }

    // Lines [block, block + removed] of the text are to be replaced by
    // [block, block + added]: the states from there on are to be worked out
    // again, and the coloured lines after them move.
    void edited(int block, int removed, int added) {
        // One line changed within itself: the lines after it keep their
        // states unless its own comes out different (colour(QTextBlock)).
        const bool one_line = removed == 0 && added == 0;
        edited_line_ = one_line && block < states_known_ ? block : -1;
        known_beyond_ = states_known_;
        states_known_ = std::min(states_known_, block);
        if (!one_line) recolour_ = true;
        // As many lines as before: the coloured ones keep their numbers.
        if (removed == added) return;
        std::vector<int> moved;
        for (const int at : coloured_)
            if (at <= block) moved.push_back(at);
            else if (at > block + removed) moved.push_back(at + added - removed);
        coloured_ = std::move(moved);
    }

    // Colours the lines on screen and the margin, and takes the colours off
    // those outside it.
    void colour() {
        QTextDocument* document = view_->document();
        // Nothing moved and no line's colours depend on an edit beyond the
        // lines it changed, which are coloured as they change: the lines
        // coloured are still those wanted, as they are. Finding the lines on
        // screen alone lays out lines, and colouring them all again cost a
        // keystroke five times the fill of its document.
        const view_place place{view_->verticalScrollBar()->value(), view_->viewport()->size(), document->blockCount(),
                               view_->lineWrapMode()};
        if (!recolour_ && place == coloured_for_) return flush();
        recolour_ = false;
        coloured_for_ = place;
        const int first = std::max(0, view_->cursorForPosition(QPoint(0, 0)).blockNumber() - margin);
        const int last = std::min(document->blockCount() - 1,
                                  view_->cursorForPosition(QPoint(0, view_->viewport()->height())).blockNumber() + margin);
        std::vector<int> kept;
        for (const int at : coloured_) {
            if (at >= first && at <= last) continue;
            const QTextBlock gone = document->findBlockByNumber(at);
            if (!gone.isValid() || gone.layout()->formats().isEmpty()) continue;
            gone.layout()->setFormats({});
            dirty(gone);
        }
        for (QTextBlock block = document->findBlockByNumber(first); block.isValid() && block.blockNumber() <= last;
             block = block.next()) {
            colour(block);
            kept.push_back(block.blockNumber());
        }
        coloured_ = std::move(kept);
        flush();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == view_->viewport()) colour();
        return QObject::eventFilter(watched, event);
    }

private:
    // Lines coloured beyond those on screen, each way: a page or two of scrolling.
    static constexpr int margin = 100;

    // Lines that changed among those coloured are coloured again before the
    // view lays them out, so that an edit lays out its lines once.
    void changed(int from, int, int added) {
        QTextDocument* document = view_->document();
        const QTextBlock end = document->findBlock(from + added);
        // Lines made or joined (the whole text set anew): colour() looks at all.
        if (document->findBlock(from) != end) recolour_ = true;
        for (QTextBlock block = document->findBlock(from); block.isValid(); block = block.next()) {
            // Lines new to the text are coloured when they come on screen.
            if (std::binary_search(coloured_.begin(), coloured_.end(), block.blockNumber())) colour(block);
            if (block == end) break;
        }
        flush();
    }

    // The state the line before `block` ends in, worked out from the last known.
    int state_before(const QTextBlock& block) {
        const int number = block.blockNumber();
        if (states_known_ < number) {
            QTextBlock at = view_->document()->findBlockByNumber(states_known_);
            int state = at.previous().isValid() ? at.previous().userState() : xml_colouring::plain;
            for (; at.isValid() && at.blockNumber() < number; at = at.next()) {
                state = colouring_.colour(at.text(), state, nullptr);
                at.setUserState(state);
            }
            states_known_ = number;
        }
        return block.previous().isValid() ? block.previous().userState() : xml_colouring::plain;
    }

    void colour(QTextBlock block) {
        const int number = block.blockNumber();
        const int state = colouring_.colour(block.text(), state_before(block), &formats_);
        if (block.userState() != state) {
            block.setUserState(state);
            // The lines after this one start in another state now.
            states_known_ = std::min(states_known_, number + 1);
            recolour_ = true;
        } else if (number == edited_line_) {
            states_known_ = std::max(states_known_, known_beyond_);
        }
        if (number == edited_line_) edited_line_ = -1;
        if (states_known_ == number) states_known_ = number + 1;
        if (formats_ == block.layout()->formats()) return;
        block.layout()->setFormats(formats_);
        dirty(block);
    }

    void dirty(const QTextBlock& block) {
        dirty_from_ = dirty_from_ < 0 ? block.position() : std::min(dirty_from_, block.position());
        dirty_to_ = std::max(dirty_to_, block.position() + block.length());
    }

    // One span for all the lines that changed colours: a span of several
    // lines is laid out again as the view paints them.
    void flush() {
        if (dirty_from_ >= 0) view_->document()->markContentsDirty(dirty_from_, dirty_to_ - dirty_from_);
        dirty_from_ = dirty_to_ = -1;
    }

    // What decides which lines are coloured: the first line on screen, the
    // room to show them, how many there are and whether they wrap.
    struct view_place {
        int top = -1;
        QSize size;
        int lines = 0;
        QPlainTextEdit::LineWrapMode wrap = QPlainTextEdit::NoWrap;
        bool operator==(const view_place& other) const {
            return top == other.top && size == other.size && lines == other.lines && wrap == other.wrap;
        }
    };

    QPlainTextEdit* view_;
    xml_colouring colouring_;
    view_place coloured_for_;
    // A line's colours may have changed beyond the lines just coloured.
    bool recolour_ = true;
    QVector<QTextLayout::FormatRange> formats_;
    // The numbers of the lines that have colours, in order.
    std::vector<int> coloured_;
    // The lines before this one hold, as their user state, the state they end in.
    int states_known_ = 0;
    // The line edited last, while it is not coloured again, and how far the
    // states were known before.
    int edited_line_ = -1;
    int known_beyond_ = 0;
    int dirty_from_ = -1;
    int dirty_to_ = -1;
};

preview_panel::preview_panel(form_state& model, QWidget* parent)
    : QWidget(parent), model_(model), banner_(new QLabel(this)), view_(new QPlainTextEdit(this)),
      legend_(new QLabel(this)) {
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
    // The desktop's fixed-width font; where it draws characters at several
    // widths, the font the system names monospace.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!draws_one_width(fixed)) {
        fixed.setFamily(QStringLiteral("monospace"));
        fixed.setStyleHint(QFont::TypeWriter);
    }
    view_->setFont(fixed);
    // The colours are drawn on white whatever the desktop's palette.
    QPalette colours = view_->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    view_->setPalette(colours);
    colours_ = new preview_colours(view_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(banner_);
    layout->addWidget(view_);
    // What the highlights mean, each beside a sample of its colour.
    legend_->setObjectName(QStringLiteral("preview_legend"));
    legend_->setWordWrap(true);
    legend_->setTextFormat(Qt::RichText);
    const auto sample = [](const QColor& colour, const char* meaning) {
        return QStringLiteral("<span style=\"background-color:%1; color:#000000\">&nbsp;&nbsp;&nbsp;&nbsp;</span> %2")
            .arg(colour.name(), tr_mw(meaning).toHtmlEscaped());
    };
    legend_->setText(sample(identifier_background, identifier_legend) + QStringLiteral(" &nbsp; ") +
                     sample(focused_background, focused_legend) + QStringLiteral(" &nbsp; ") +
                     QStringLiteral("<span style=\"color:%1\">~~~~</span> %2")
                         .arg(refused_underline.name(), tr_mw(refused_legend).toHtmlEscaped()));
    layout->addWidget(legend_);
    setFocusProxy(view_);

    catch_up_.setSingleShot(true);
    catch_up_.setInterval(large_form_delay_ms);
    connect(&catch_up_, &QTimer::timeout, this, &preview_panel::show_facts);
    connect(&model_, &form_state::updated, this, &preview_panel::follow_facts);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow_focus(now); });
}

void preview_panel::set_wrap_lines(bool wrap) {
    view_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool preview_panel::wrap_lines() const { return view_->lineWrapMode() != QPlainTextEdit::NoWrap; }

int preview_panel::wanted_width() {
    if (stale_ && isVisible()) show_facts();
    // The longest line that holds, or lies in, a comment.
    int longest = 0;
    bool in_comment = false;
    const QFontMetrics metrics = view_->fontMetrics();
    for (const QStringRef& line : shown_.splitRef(QLatin1Char('\n'))) {
        const int open = line.lastIndexOf(QLatin1String("<!--"));
        const int close = line.lastIndexOf(QLatin1String("-->"));
        if (in_comment || open >= 0) longest = std::max(longest, metrics.horizontalAdvance(line.toString()));
        if (open >= 0 || close >= 0) in_comment = open > close;
    }
    return longest + view_allowance;
}

void preview_panel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_) show_facts();
    // The field focused while the preview was hidden.
    if (value_ != nullptr) mark_value(true);
}

void preview_panel::follow_facts() {
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    // A large form waits for a pause in the typing: its fill alone takes
    // longer than a keystroke may.
    std::size_t size = 0;
    for (const tavimor::record_field& field : tavimor::record_fields) size += (model_.facts()->form.record.*field.member).size();
    if (size > large_form_bytes) {
        stale_ = true;
        catch_up_.start();
        return;
    }
    show_facts();
}

void preview_panel::show_facts() {
    catch_up_.stop();
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    stale_ = false;
    const std::shared_ptr<const form_facts> facts = model_.facts();
    std::vector<shown_cut> cuts;
    std::string next = facts->document() ? shown_part(facts->document().document, cuts) : std::string();
    // Where each value's element is in the text shown, in bytes.
    for (std::size_t i = 0; i < places_.size(); ++i) {
        const tavimor::value_range range = facts->value_places()[i];
        if (!range.known()) {
            places_[i] = {};
            continue;
        }
        const auto [begin, end] = element_of(facts->document().document, range);
        places_[i] = {shown_offset(cuts, begin), shown_offset(cuts, end)};
    }
    warning_places_.clear();
    if (facts->document())
        for (const tavimor::rule_warning& warning : facts->warnings) {
            const auto [begin, end] = warning_element(facts->document().document, facts->value_places(), warning);
            if (begin != std::string_view::npos)
                warning_places_.push_back({shown_offset(cuts, begin), shown_offset(cuts, end)});
        }

    QString banner;
    if (!facts->document()) {
        banner = tr_mw(no_document_text).arg(QString::fromStdString(facts->document().description()));
    } else if (!facts->stops.empty()) {
        banner = tr_mw(stops_text).arg(facts->stops.front().description());
        if (facts->stops.size() > 1)
            banner += QLatin1Char(' ') + tr_mw(more_stops_text).arg(facts->stops.size() - 1);
    }
    if (!cuts.empty()) {
        if (!banner.isEmpty()) banner += QLatin1Char('\n');
        banner += tr_mw(cut_banner_text).arg(shown_value_limit >> 10);
    }
    banner_->setText(banner);
    banner_->setVisible(!banner.isEmpty());

    // The document is compared with the one shown as bytes: only the lines
    // that changed are turned into text for the view.
    const std::vector<text_change> changes = changes_between(shown_document_, next);
    if (changes.empty()) return mark_value(false);
    // Only the lines that changed are replaced, so the rest keeps its
    // colouring and layout, and the view its place. Each change is an edit
    // of its own (one edit block for all would colour every line between
    // them again); the last comes first, so that the places of the others
    // stay true.
    QScrollBar* vertical = view_->verticalScrollBar();
    QScrollBar* horizontal = view_->horizontalScrollBar();
    const int top = vertical->value();
    const int left = horizontal->value();
    QTextCursor edit(view_->document());
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        // In an edit block of its own, the cursor does not lay out the line
        // to remember its column: the view lays out what it paints.
        colours_->edited(view_->document()->findBlock(change->start).blockNumber(),
                         int(shown_.midRef(change->start, change->length).count(QLatin1Char('\n'))),
                         int(change->text.count(QLatin1Char('\n'))));
        edit.beginEditBlock();
        edit.setPosition(change->start);
        edit.setPosition(change->start + change->length, QTextCursor::KeepAnchor);
        edit.insertText(change->text);
        edit.endEditBlock();
        shown_.replace(change->start, change->length, change->text);
    }
    shown_document_ = std::move(next);
    vertical->setValue(top);
    horizontal->setValue(left);
    mark_value(false);
}

void preview_panel::follow_focus(QWidget* now) {
    if (now == nullptr || now == view_) return;
    const record_value value = model_.binding().value_at(now);
    if (value == nullptr) return;
    follow_value(value);
    if (isVisible()) mark_value(true);
}

void preview_panel::show_value(record_value value) {
    follow_value(value);
    mark_value(true);
}

void preview_panel::follow_value(record_value value) { value_ = value; }

void preview_panel::mark_value(bool scroll) {
    const std::size_t index = value_ == nullptr ? places_.size() : tavimor::value_index(value_);
    const tavimor::value_range place = index < places_.size() ? places_[index] : tavimor::value_range{};
    const std::string_view shown_bytes = shown_document_;
    // In characters of the text shown; -1 for a place not in it.
    const auto shown_range = [&](tavimor::value_range range) -> std::pair<int, int> {
        if (!range.known() || range.end > shown_bytes.size()) return {-1, -1};
        const int begin = utf16_length(shown_bytes.substr(0, range.begin));
        return {begin, begin + utf16_length(shown_bytes.substr(range.begin, range.end - range.begin))};
    };
    const auto [start, end] = shown_range(place);
    highlight_start_ = start;
    highlight_end_ = end;
    std::vector<std::pair<int, int>> refused;
    for (const tavimor::value_range range : warning_places_)
        if (const auto shown = shown_range(range); shown.first >= 0) refused.push_back(shown);
    // The marks follow the edits of the text by themselves: an edit inside
    // an element leaves them right, and setting them again would lay out
    // their lines before they are painted.
    const QList<QTextEdit::ExtraSelection> shown = view_->extraSelections();
    bool same = shown.size() == int(refused.size()) + (start >= 0 ? 1 : 0);
    for (int i = 0; same && i < shown.size(); ++i) {
        const std::pair<int, int> wanted = std::size_t(i) < refused.size() ? refused[std::size_t(i)] : std::make_pair(start, end);
        same = shown[i].cursor.selectionStart() == wanted.first && shown[i].cursor.selectionEnd() == wanted.second;
    }
    // The lines on screen are coloured now, not only when painted: a change
    // of the text or of the place is seen in the colours at once.
    if (same && !scroll) return colours_->colour();
    // The elements the database may refuse, underlined as a spelling
    // checker marks a word; then the focused field's element.
    QList<QTextEdit::ExtraSelection> marks;
    for (const auto& [begin, finish] : refused) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(view_->document());
        mark.cursor.setPosition(begin);
        mark.cursor.setPosition(finish, QTextCursor::KeepAnchor);
        mark.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        mark.format.setUnderlineColor(refused_underline);
        mark.format.setToolTip(tr_mw(refused_legend));
        marks << mark;
    }
    if (start >= 0) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(view_->document());
        mark.cursor.setPosition(start);
        mark.cursor.setPosition(end, QTextCursor::KeepAnchor);
        mark.format.setBackground(focused_background);
        // An empty place (an element not written) is marked as its line.
        if (start == end) mark.format.setProperty(QTextFormat::FullWidthSelection, true);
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
    colours_->colour();
}

std::vector<std::pair<int, int>> preview_panel::refused_marks() const {
    std::vector<std::pair<int, int>> found;
    for (const QTextEdit::ExtraSelection& mark : view_->extraSelections())
        if (mark.format.underlineStyle() == QTextCharFormat::WaveUnderline)
            found.push_back({mark.cursor.selectionStart(), mark.cursor.selectionEnd()});
    return found;
}
