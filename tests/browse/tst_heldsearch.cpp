// The contact list keeps its last read of every contact and answers a search or a letter from the
// rows it holds while the table is proven unchanged: the rows and their order are those the server
// gives for the same condition, and a change saved by another copy or by this one since the list
// was read is seen.
#include "LikePattern.h"
#include "SearchFixture.h"

#include <QTest>

using namespace searchfixture;

namespace {

// The whole list read again, as when a filter is taken off, to its last row.
void readWholeList(Dataset& m) {
    m.setFilterState(QString(), false);
    m.refresh();
    m.fetchAll();
}

// The search as the search window asks it of the list.
QList<int> windowSearch(Dataset& m, const QString& text, bool* fromHeldRows = nullptr) {
    const indexedsearch::Search search = indexedsearch::prepare(m, text);
    indexedsearch::apply(m, search);
    if (fromHeldRows)
        *fromHeldRows = m.listsFromFullRead();
    return listedKeys(m);
}

RowTest letterTest(const QString& letter) {
    RowTest t;
    t.terms = {{u"FAM"_s, cp1251::encode(cp1251::toUpper(letter)) + '%'},
               {u"FAM"_s, cp1251::encode(cp1251::toLower(letter)) + '%'}};
    return t;
}

} // namespace

class TstHeldSearch : public QObject {
    Q_OBJECT

    std::unique_ptr<Folder> folder_;
    RecordedUi ui_;
    std::unique_ptr<TDM> dm_;

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<Folder>();
        {
            OtherCopy other(folder_->databasePath());
            for (const auto& [key, values] : fixture())
                other.insert(key, values);
        }
        dm_ = folder_->openDM(ui_);
    }
    void cleanup() {
        dm_.reset();
        folder_.reset();
    }

    // The matcher of held rows against the server's own Like, value by pattern.
    void likeIsTheServersLike() {
        const QStringList values = {u""_s,      u"a"_s,       u"abc"_s,     u"a%c"_s,    u"a_c"_s,    u"abcabc"_s,
                                    u"aXbYc"_s, u"Иванов"_s,  u"иванова"_s, u"ИВАНОВ"_s, u"ёЁеЕ"_s,   u"ab "_s,
                                    u" ab"_s,   u"O'Brien"_s, u"100% да"_s, u"a\\b"_s,   u"ababab"_s, u"№«»"_s};
        const QStringList patterns = {u"%"_s,      u""_s,     u"_"_s,       u"%%"_s,    u"a%"_s,     u"%c"_s,
                                      u"%b%"_s,    u"a%c"_s,  u"a_c"_s,     u"%a%c%"_s, u"%c%a%"_s,  u"%ов%"_s,
                                      u"%ОВ%"_s,   u"И%"_s,   u"и%"_s,      u"%ё%"_s,   u"%Ё%"_s,    u"ab"_s,
                                      u"ab%"_s,    u"%ab"_s,  u"%b_%"_s,    u"___"_s,   u"%\\%"_s,   u"%'%"_s,
                                      u"%abab%"_s, u"%bab"_s, u"a%b%b%c"_s, u"%%c%%"_s, u"%100%%"_s, u"%№%"_s};
        fb::Attachment db;
        db.attach(folder_->databasePath(), u"SYSDBA"_s, u"masterkey"_s);
        fb::Transaction tr;
        tr.start(db);
        fb::Statement st(db, tr,
                         u"select 1 from RDB$DATABASE where cast(? as varchar(40) character set win1251) like "
                         "cast(? as varchar(40) character set win1251)"_s);
        for (const QString& pattern : patterns) {
            const LikePattern like(cp1251::encode(pattern));
            for (const QString& value : values) {
                st.setParam(0, value);
                st.setParam(1, pattern);
                st.execute();
                const bool server = st.fetch();
                st.close();
                const QByteArray bytes = cp1251::encode(value);
                QVERIFY2(like.matches({bytes.constData(), static_cast<size_t>(bytes.size())}) == server,
                         qPrintable(u"'%1' like '%2'"_s.arg(value, pattern)));
            }
        }
    }

    // Every kind of text gives from the held rows what the plain condition gives on the server,
    // including candidates whose bytes hold the text across two fields.
    void sameRowsAsThePlainCondition_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("two letters") << u"ов"_s;
        QTest::newRow("capitalised word") << u"Иван"_s;
        QTest::newRow("small ё") << u"ё"_s;
        QTest::newRow("Е is not Ё") << u"ЕЛКИН"_s;
        QTest::newRow("percent between letters") << u"a%b"_s;
        QTest::newRow("text across two fields") << u"hab"_s;
        QTest::newRow("underscore before a letter") << u"_в"_s;
        QTest::newRow("underscore alone") << u"_"_s;
        QTest::newRow("percent after digits") << u"100%"_s;
        QTest::newRow("name with a quote") << u"O'Brien"_s;
        QTest::newRow("a text nowhere") << u"zzz"_s;
        QTest::newRow("part of a phone") << u"(916) 123"_s;
    }
    void sameRowsAsThePlainCondition() {
        QFETCH(QString, text);
        Dataset& m = *dm_->TabMain;
        const QList<int> plain = plainSearch(m, text);
        readWholeList(m);
        bool fromHeldRows = false;
        QCOMPARE(windowSearch(m, text, &fromHeldRows), plain);
        QVERIFY(fromHeldRows);
    }

    // Every character of cp1251, alone and between letters, as the server's Like finds it.
    void everyCp1251Character() {
        Dataset& m = *dm_->TabMain;
        for (const QChar c : cp1251Characters()) {
            for (const QString& text : {QString(c), u"Ж"_s + c, QString(c) + c + c}) {
                const QList<int> plain = plainSearch(m, text);
                readWholeList(m);
                bool fromHeldRows = false;
                QVERIFY2(windowSearch(m, text, &fromHeldRows) == plain, qPrintable(text));
                QVERIFY(fromHeldRows);
            }
        }
    }

    // One search after another and back to the whole list, with no read of the table between.
    void searchesAndTheWholeListComeFromTheRowsHeld() {
        Dataset& m = *dm_->TabMain;
        readWholeList(m);
        const QList<int> all = listedKeys(m);
        QCOMPARE(all.size(), fixture().size());
        bool held = false;
        QCOMPARE(windowSearch(m, u"ов"_s, &held), (QList<int>{1, 2, 10}));
        QVERIFY(held);
        QCOMPARE(windowSearch(m, u"Иванов"_s, &held), QList<int>{1});
        QVERIFY(held);
        m.setFilterState(QString(), false);
        QVERIFY(m.listsFromFullRead());
        QCOMPARE(listedKeys(m), all);
        QCOMPARE(m.currentRow(), 0);
    }

    // A change that another copy saves after the list was read, of every kind, is seen by the next
    // search: laid into the rows held where its place is known (always in the order of the key; in
    // the order of surnames unless a surname changed or a contact is new), else read from the server.
    void anotherCopysChangeIsSeen_data() {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<bool>("held");
        const QString toMatch = u"update \"MAIN\" set JOB_ST = 'переулок уникум' where NUM_MAIN = 6"_s;
        const QString renamed = u"update \"MAIN\" set FAM = 'Петров' where NUM_MAIN = 1"_s;
        const QString deleted = u"delete from \"MAIN\" where NUM_MAIN = 3"_s;
        const QString otherDeleted = u"delete from \"MAIN\" where NUM_MAIN = 11"_s;
        const QString added = u"insert into \"MAIN\" (NUM_MAIN, NOTES) values (500, 'ООО Ромашка')"_s;
        const QString addedAgain = u"insert into \"MAIN\" (NUM_MAIN, FAM) values (3, 'Ромашкин')"_s;
        for (const QString& sort : {QString(), u"FAM"_s}) {
            const bool byKey = sort.isEmpty();
            const QString order = byKey ? u"key: "_s : u"surname: "_s;
            QTest::newRow(qPrintable(order + u"a contact comes to match"_s))
                << sort << u"уникум"_s << QList<int>{} << toMatch << QList<int>{6} << true;
            QTest::newRow(qPrintable(order + u"a contact stops matching"_s))
                << sort << u"Иванов"_s << QList<int>{1} << renamed << QList<int>{} << byKey;
            QTest::newRow(qPrintable(order + u"a contact is deleted"_s))
                << sort << u"ЁЛКИН"_s << QList<int>{3} << deleted << QList<int>{} << true;
            QTest::newRow(qPrintable(order + u"a contact not searched for is deleted"_s))
                << sort << u"Иванов"_s << QList<int>{1} << otherDeleted << QList<int>{1} << true;
            QTest::newRow(qPrintable(order + u"a new contact matches"_s))
                << sort << u"Ромашка"_s << QList<int>{3} << added << QList<int>{3, 500} << byKey;
            QTest::newRow(qPrintable(order + u"a deleted key is used again"_s))
                << sort << u"Ромашк"_s << QList<int>{3} << deleted + u";"_s + addedAgain << QList<int>{3} << byKey;
        }
    }
    void anotherCopysChangeIsSeen() {
        QFETCH(QString, sort);
        QFETCH(QString, text);
        QFETCH(QList<int>, before);
        QFETCH(QString, change);
        QFETCH(QList<int>, after);
        QFETCH(bool, held);
        Dataset& m = *dm_->TabMain;
        m.setSortField(sort);
        // Keys in the list's order, or as a set where the order leaves ties to the server.
        auto keys = [&] {
            QList<int> k = listedKeys(m);
            if (!sort.isEmpty())
                std::sort(k.begin(), k.end());
            return k;
        };
        const int fam = m.fieldByName(u"FAM"_s).index();
        auto surnames = [&] {
            QStringList out;
            for (int r = 0; r < m.rowCount(); ++r)
                out << m.value(r, fam).toString();
            return out;
        };
        readWholeList(m);
        bool fromHeldRows = false;
        windowSearch(m, text, &fromHeldRows);
        QCOMPARE(keys(), before);
        QVERIFY(fromHeldRows);
        OtherCopy other(folder_->databasePath());
        for (const QString& statement : change.split(u';'))
            other.run(statement);
        windowSearch(m, text, &fromHeldRows);
        QCOMPARE(keys(), after);
        QCOMPARE(fromHeldRows, held);
        // Taking the search off gives the whole list as it is now, in the server's order.
        readWholeList(m);
        const QList<int> whole = keys();
        const QStringList wholeSurnames = surnames();
        m.setKeepsFullRead(false);
        m.refresh();
        m.fetchAll();
        QCOMPARE(whole, keys());
        QCOMPARE(wholeSurnames, surnames());
    }

    // A writer that began before the list was read and saves after it: its change is not in the
    // rows read, and the next search sees it.
    void changeCommittedAfterTheReadIsSeen() {
        Dataset& m = *dm_->TabMain;
        OtherCopy other(folder_->databasePath());
        fb::Transaction writer;
        writer.start(other.db);
        fb::executeImmediate(other.db, writer, u"update \"MAIN\" set NOTES = 'поздний' where NUM_MAIN = 5"_s);
        plainSearch(m, u"x"_s); // the next read of the whole list is a new one
        readWholeList(m);
        QVERIFY(m.listsFromFullRead());
        writer.commit();
        QCOMPARE(windowSearch(m, u"поздний"_s), QList<int>{5});
    }

    // This copy's own saves, in the whole list and in a search, and a delete are seen by the next
    // search without reading the table again.
    void ownSavesAreSeen() {
        Dataset& m = *dm_->TabMain;
        readWholeList(m);
        QCOMPARE(windowSearch(m, u"Бравый"_s), QList<int>{});
        readWholeList(m);
        QVERIFY(m.locate(u"NUM_MAIN"_s, 8));
        m.setValue(u"FAM"_s, u"Бравый"_s);
        m.post();
        bool held = false;
        QCOMPARE(windowSearch(m, u"Бравый"_s, &held), QList<int>{8});
        QVERIFY(held);
        m.setValue(u"NOTES"_s, u"Бравый и ов"_s);
        m.post();
        QCOMPARE(windowSearch(m, u"ов"_s, &held), (QList<int>{1, 2, 8, 10}));
        QVERIFY(held);
        QVERIFY(m.locate(u"NUM_MAIN"_s, 2));
        m.deleteCurrent();
        QCOMPARE(windowSearch(m, u"ов"_s, &held), (QList<int>{1, 8, 10}));
        QVERIFY(held);
        readWholeList(m);
        QVERIFY(m.listsFromFullRead());
        QCOMPARE(listedKeys(m), (QList<int>{1, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        QCOMPARE(m.value(m.rowCount() - 4, m.fieldByName(u"FAM"_s).index()).toString(), u"Бравый"_s);
    }

    // A new contact saved here: the list it was added to is not the table's order, so the next
    // search reads the server, which lists it.
    void ownNewContactIsSeen() {
        OtherCopy(folder_->databasePath()).run(u"alter sequence GEN_MAIN restart with 1000"_s);
        Dataset& m = *dm_->TabMain;
        readWholeList(m);
        m.append();
        m.setValue(u"FAM"_s, u"Новиков"_s);
        m.post();
        const int key = m.value(u"NUM_MAIN"_s).toInt();
        QCOMPARE(windowSearch(m, u"Новиков"_s), QList<int>{key});
    }

    // A group of the tree from the held rows: the contacts of that group, as the server lists them.
    void groupFromTheRowsHeld() {
        OtherCopy other(folder_->databasePath());
        other.run(u"update \"MAIN\" set GR_NUM = 2 where NUM_MAIN in (1, 3, 5)"_s);
        other.run(u"update \"MAIN\" set GR_NUM = 3 where NUM_MAIN = 4"_s);
        Dataset& m = *dm_->TabMain;
        for (const int group : {2, 3, 1}) {
            const QString condition = u"GR_NUM=%1"_s.arg(group);
            m.setFilterState(condition, true);
            const QList<int> server = listedKeys(m);
            readWholeList(m);
            m.setFilterState(condition, true, QString(), RowTest::equal(u"GR_NUM"_s, group));
            QVERIFY(m.listsFromFullRead());
            QCOMPARE(listedKeys(m), server);
        }
        QCOMPARE(listedKeys(m), QList<int>{});
    }

    // A list whose rows are still coming holds only part of the table: the search asks the server.
    void partOfTheListIsNotAnswer() {
        Dataset& m = *dm_->TabMain;
        m.setFetchStep(2, 2);
        plainSearch(m, u"x"_s);
        m.setFilterState(QString(), false);
        QVERIFY(m.fetching());
        bool held = true;
        QCOMPARE(windowSearch(m, u"ов"_s, &held), (QList<int>{1, 2, 10}));
        QVERIFY(!held);
    }

    // The letter bar's filter from the held rows, in the list's sort by surname, in the server's order.
    void letterInTheSortBySurname() {
        Dataset& m = *dm_->TabMain;
        m.setSortField(u"FAM"_s);
        const int fam = m.fieldByName(u"FAM"_s).index();
        auto surnames = [&] {
            m.fetchAll();
            QStringList out;
            for (int r = 0; r < m.rowCount(); ++r)
                out << m.value(r, fam).toString();
            return out;
        };
        for (const QString& letter : {u"И"_s, u"ё"_s, u"O"_s, u"Щ"_s, u"Ф"_s}) {
            m.setFilterState(FilterConditions::letterCondition(letter), true);
            const QStringList server = surnames();
            QVERIFY(!m.listsFromFullRead());
            readWholeList(m);
            m.setFilterState(FilterConditions::letterCondition(letter), true, QString(), letterTest(letter));
            QVERIFY(m.listsFromFullRead());
            QCOMPARE(surnames(), server);
        }
    }
};

QTEST_MAIN(TstHeldSearch)
#include "tst_heldsearch.moc"
