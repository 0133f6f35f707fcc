// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
//
// File names whose bytes are no UTF-8 survive QString and back once
// keep_file_name_bytes() has set the locale's codec: byte by byte, in a
// stream cut anywhere, in Qt's folder listings, and from a dropped URL.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QUrl>

#include <memory>

#include "instrument_GUI/file_names.h"

class test_file_names : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        keep_file_name_bytes();
        QCOMPARE(QTextCodec::codecForLocale(), byte_keeping_utf8());
    }

    // Names as bytes: each comes back as it went, UTF-8 reads as UTF-8 does,
    // and no byte is lost to U+FFFD.
    void names_round_trip_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("ASCII") << QByteArray("draft 1.json") << true;
        QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80.json") << true;
        QTest::newRow("Latin-1 bytes") << QByteArray("\xFF\xFE.json") << false;
        QTest::newRow("sequence cut at the end") << QByteArray("a\xE2\x82") << false;
        QTest::newRow("sequence cut inside") << QByteArray("a\xF0\x9F\x98.json") << false;
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF.xml") << false;
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80\xED\xB3\xBF") << false;
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("stray continuation") << QByteArray("\x80x\xBF") << false;
        QTest::newRow("mixed") << QByteArray("\xC3\xA9\xFF\xC3\xA9\xE9t\xE9") << false;
        // Qt's UTF-8 drops a leading byte-order mark, and with it the name.
        QTest::newRow("byte-order mark kept") << QByteArray("\xEF\xBB\xBFname") << false;
    }
    void names_round_trip() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        const QString name = QFile::decodeName(bytes);
        QCOMPARE(QFile::encodeName(name), bytes);
        QVERIFY(!name.contains(QChar::ReplacementCharacter));
        if (utf8) QCOMPARE(name, QString::fromUtf8(bytes));

        // Read and written a piece at a time, cut at every byte and character;
        // the '/' after the name ends a sequence cut by the name's end.
        QTextDecoder decoder(byte_keeping_utf8());
        QString pieces;
        for (const char byte : bytes + '/') pieces += decoder.toUnicode(&byte, 1);
        QCOMPARE(pieces, name + '/');
        QTextEncoder encoder(byte_keeping_utf8());
        QByteArray written;
        for (const QChar unit : name) written += encoder.fromUnicode(&unit, 1);
        QCOMPARE(written, bytes);
    }

    // A lone surrogate that stands for no byte is written as '?', never dropped silently.
    void other_lone_surrogates_are_invalid() {
        QTextCodec::ConverterState state;
        const QString text = QString(QChar(0xD800)) + "a" + QChar(0xDC7F);
        QCOMPARE(byte_keeping_utf8()->fromUnicode(text.constData(), text.size(), &state), QByteArray("?a?"));
        QCOMPARE(state.invalidChars, 2);
    }

    // Qt's own listing (the file dialog's) shows such a file, and the name it gives opens it.
    void folders_list_them() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray bytes = QFile::encodeName(dir.path()) + "/\xFF\xFE.json";
        QFile made(QFile::decodeName(bytes));
        QVERIFY(made.open(QIODevice::WriteOnly) && made.write("{}") == 2);
        made.close();
        const QStringList listed = QDir(dir.path()).entryList(QDir::Files);
        QCOMPARE(listed, QStringList{QFile::decodeName("\xFF\xFE.json")});
        QFile listed_file(QDir(dir.path()).filePath(listed.first()));
        QVERIFY(listed_file.open(QIODevice::ReadOnly));
        QCOMPARE(listed_file.readAll(), QByteArray("{}"));
    }

    void dropped_urls_data() {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("file");
        QTest::newRow("bytes") << QUrl::fromEncoded("file:///tmp/%FF%FE.json") << QFile::decodeName("/tmp/\xFF\xFE.json");
        QTest::newRow("UTF-8") << QUrl::fromEncoded("file:///tmp/caf%C3%A9.json") << QString::fromUtf8("/tmp/caf\xC3\xA9.json");
        QTest::newRow("a blank") << QUrl::fromEncoded("file:///tmp/a%20b.json") << QString("/tmp/a b.json");
        QTest::newRow("on a server") << QUrl::fromEncoded("file://server/share/a.json") << QString("//server/share/a.json");
        QTest::newRow("not local") << QUrl("https://example.org/a.json") << QString();
    }
    void dropped_urls() {
        QFETCH(QUrl, url);
        QFETCH(QString, file);
        QCOMPARE(local_file_of(url), file);
    }
};

QTEST_GUILESS_MAIN(test_file_names)
#include "test_file_names.moc"
