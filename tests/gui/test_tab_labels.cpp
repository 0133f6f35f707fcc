// SPDX-License-Identifier: MIT
// Every tab label of the form is shown whole, under each style a desktop
// may give the form (its own platform style, Fusion, qt5ct with its default
// and its dark colour scheme) and at 100 % and 200 %. Scale and platform
// theme are read once, when the application starts, so each row runs the
// form in a child process of this test with that row's environment; the
// child checks each label's text against its tab's rectangle with the tab
// bar's own font metrics and, when asked, saves a picture of the tab bar.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <cstring>

#include "instrument_GUI/main_window.h"
#include "own_home.h"

namespace {

constexpr const char* child_option = "--labels-fit";

// The colour scheme qt5ct is set to in the child; empty for its default.
constexpr const char* scheme_variable = "TAVIMOR_TEST_QT5CT_SCHEME";
// Where the child saves its picture of the tab bar; none when unset.
constexpr const char* picture_variable = "TAVIMOR_TEST_TAB_PICTURE";

bool qt5ct_installed() {
    return QFileInfo::exists(QLibraryInfo::location(QLibraryInfo::PluginsPath) +
                             QStringLiteral("/platformthemes/libqt5ct.so"));
}

// Writes qt5ct's settings into the child's own home, as qt5ct's own dialog
// writes them: its default style and fonts, and the given colour scheme.
void write_qt5ct_settings(const QByteArray& scheme) {
    const QString folder = QDir::homePath() + QStringLiteral("/.config/qt5ct");
    QDir().mkpath(folder);
    QFile settings(folder + QStringLiteral("/qt5ct.conf"));
    if (!settings.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(settings.fileName()));
    QByteArray text = "[Appearance]\nstyle=Fusion\nstandard_dialogs=default\nicon_theme=\n";
    if (scheme.isEmpty()) {
        text += "custom_palette=false\n";
    } else {
        text += "custom_palette=true\ncolor_scheme_path=/usr/share/qt5ct/colors/" + scheme + ".conf\n";
    }
    settings.write(text);
}

// In the child: each label against its tab, by the bar's font metrics. An
// empty result means every label fits.
QStringList labels_not_fitting(QTabBar* bar) {
    QStringList cut;
    for (int index = 0; index < bar->count(); ++index) {
        QStyleOptionTab option;
        option.initFrom(bar);
        option.text = bar->tabText(index);
        option.icon = bar->tabIcon(index);
        option.iconSize = bar->iconSize();
        option.rect = bar->tabRect(index);
        option.shape = bar->shape();
        option.documentMode = bar->documentMode();
        option.position = QStyleOptionTab::Middle;
        const int needed = bar->fontMetrics().horizontalAdvance(option.text);
        const QRect text_rect = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
        if (needed > text_rect.width())
            cut << QStringLiteral("\"%1\" needs %2 px, has %3 of tab %4")
                       .arg(option.text)
                       .arg(needed)
                       .arg(text_rect.width())
                       .arg(bar->tabRect(index).width());
    }
    return cut;
}

int run_child(int argc, char** argv) {
    const own_home home("test_tab_labels_child");
    if (qEnvironmentVariableIsSet(scheme_variable)) write_qt5ct_settings(qgetenv(scheme_variable));
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    TavimorMainW window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 3;
    auto* bar = window.findChild<QTabWidget*>(QStringLiteral("tabWidget"))->tabBar();
    const QStringList cut = labels_not_fitting(bar);
    std::printf("style %s, font %s, window %s\n", qPrintable(QApplication::style()->objectName()), qPrintable(bar->font().toString()), qPrintable(bar->palette().window().color().name()));
    for (const QString& line : cut) std::printf("%s\n", qPrintable(line));
    if (const QString picture = qEnvironmentVariable(picture_variable); !picture.isEmpty())
        bar->grab().save(picture);
    return cut.isEmpty() ? 0 : 1;
}

}  // namespace

class test_tab_labels : public QObject {
    Q_OBJECT

private slots:
    void labels_fit_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("scale");
        // No theme and no style: the platform's own; qt5ct's default scheme
        // is its own palette, "darker" one of the dark schemes it ships.
        const struct {
            const char* name;
            const char* theme;
            const char* style;
            const char* scheme;
        } looks[] = {
            {"platform style", "", "", ""},
            {"Fusion", "", "Fusion", ""},
            {"qt5ct default", "qt5ct", "", ""},
            {"qt5ct dark", "qt5ct", "", "darker"},
        };
        for (const auto& look : looks)
            for (const char* scale : {"1", "2"})
                QTest::newRow(qPrintable(QStringLiteral("%1 at %2x").arg(QLatin1String(look.name), QLatin1String(scale))))
                    << QString::fromLatin1(look.theme) << QString::fromLatin1(look.style)
                    << QString::fromLatin1(look.scheme) << QString::fromLatin1(scale);
    }
    void labels_fit() {
        QFETCH(QString, theme);
        QFETCH(QString, style);
        QFETCH(QString, scheme);
        QFETCH(QString, scale);
        if (theme == QLatin1String("qt5ct") && !qt5ct_installed()) QSKIP("qt5ct is not installed");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        environment.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
        environment.remove(QStringLiteral("QT_STYLE_OVERRIDE"));
        environment.remove(QLatin1String(scheme_variable));
        if (!theme.isEmpty()) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), theme);
            environment.insert(QLatin1String(scheme_variable), scheme);
        }
        if (!style.isEmpty()) environment.insert(QStringLiteral("QT_STYLE_OVERRIDE"), style);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(child_option)});
        QVERIFY(child.waitForFinished(60000));
        const QString said = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(said));
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], child_option) == 0) return run_child(1, argv);
    const own_home home("test_tab_labels");
    QApplication app(argc, argv);
    test_tab_labels test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_tab_labels.moc"
