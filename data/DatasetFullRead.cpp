// The list's full read: a complete read without filter, kept so that a filter told as a row test (the
// search, a letter) and going back to the whole list are answered from the rows held, once the
// table is proven unchanged since they were read.
#include "Dataset.h"

#include "Database.h"
#include "DbError.h"
#include "FbClient.h"
#include "RowCursor.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

// At most this many changes are laid into a full read not ordered by the key, each found by a pass
// over the rows.
constexpr int kMaxScannedChanges = 50;

qint32 integerAt(const PackedRow& row, int column) {
    qint32 v = 0;
    std::memcpy(&v, row.data(column), 4);
    return v;
}

bool sameValue(const PackedRow& a, const PackedRow& b, int column) {
    if (a.isNull(column) || b.isNull(column))
        return a.isNull(column) == b.isNull(column);
    return a.length(column) == b.length(column) && std::memcmp(a.data(column), b.data(column), a.length(column)) == 0;
}

} // namespace

void Dataset::setKeepsFullRead(bool on) {
    keepsFullRead_ = on;
    if (!on)
        dropFullRead();
}

void Dataset::dropFullRead() {
    fullRead_.reset();
    heldRows_.reset();
    rowsAreFullRead_ = false;
    readUnderWay_.reset();
}

void Dataset::rowsChangedHere(bool written) {
    // A saved or deleted row is caught up with the other changes; a new row in the buffer is not a
    // row of the table.
    if (!written && rowsAreFullRead_)
        dropFullRead();
}

void Dataset::beginFullRead(RowCursor& cursor, std::optional<qint64> watermark) {
    readUnderWay_.reset();
    if (!watermark)
        return;
    try {
        std::optional<TableVersion> version =
            TableVersion::take(db_.attachment(), cursor.snapshot(), table_, keyField().column(), *watermark);
        if (version)
            readUnderWay_ = FullRead{sort_, std::move(*version)};
    } catch (const DbError&) {
        // A table without its log of deletes is read as ever, only not kept.
    }
}

bool Dataset::fullReadCurrent() {
    if (!keepsFullRead_ || !fullRead_ || fullRead_->sort != sort_ || (!rowsAreFullRead_ && !heldRows_))
        return false;
    bool current = false;
    try {
        current = fullRead_->version.unchanged(db_.attachment(), db_.transaction()) || catchUpFullRead();
    } catch (const DbError&) {
        current = false;
    }
    if (!current)
        dropFullRead();
    return current;
}

bool Dataset::catchUpFullRead() {
    const Field& key = keyField();
    if (key.isLookup() || key.type() != FieldType::Integer)
        return false;
    const int keyColumn = key.storedIndex();
    const Field& order = orderField();
    const bool byKey = &order == &key;
    const int orderColumn = order.storedIndex();
    const qint64 watermark = fullRead_->version.watermarkRead();

    // The rows stamped since the watermark and the table's version, from one snapshot: every row it
    // sees stamped below the watermark is as the full read saw it.
    RowCursor changed(db_.attachment(), QStringLiteral("select %1, RDB$DB_KEY from %2 where CHANGE_TX >= %3")
                                            .arg(quotedColumns().join(QStringLiteral(", ")), u'"' + table_ + u'"',
                                                 QString::number(watermark)));
    std::optional<TableVersion> version =
        TableVersion::take(db_.attachment(), changed.snapshot(), table_, key.column(), watermark);
    if (!version)
        return false;

    const RowStore& held = rowsAreFullRead_ ? rows_ : *heldRows_;
    RowStore caught = held.subset([](const PackedRow&) { return true; });
    // The place of a key: by halving in a list ordered by the key, else by a pass.
    auto find = [&](qint32 k) -> std::pair<int, bool> {
        if (byKey) {
            int lo = 0;
            int hi = caught.size();
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (integerAt(caught.at(mid), keyColumn) < k)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            return {lo, lo < caught.size() && integerAt(caught.at(lo), keyColumn) == k};
        }
        for (int r = 0; r < caught.size(); ++r) {
            if (integerAt(caught.at(r), keyColumn) == k)
                return {r, true};
        }
        return {caught.size(), false};
    };

    int changes = 0;
    std::unordered_set<qint32> present;
    while (changed.fetch()) {
        const std::string_view packed = packFetched(changed.row());
        const PackedRow row(packed.data(), static_cast<int>(storedFields_.size()));
        if (row.isNull(keyColumn))
            return false;
        const qint32 k = integerAt(row, keyColumn);
        present.insert(k);
        if (!byKey && ++changes > kMaxScannedChanges)
            return false;
        const auto [at, found] = find(k);
        if (found && (byKey || sameValue(caught.at(at), row, orderColumn)))
            caught.replace(at, packed);
        else if (!found && byKey)
            caught.insert(at, packed);
        else
            return false; // its place in this order is the server's to say
    }
    for (const qint64 gone : version->goneKeys()) {
        const auto k = static_cast<qint32>(gone);
        if (present.count(k))
            continue; // deleted and written again under the same key
        if (!byKey && ++changes > kMaxScannedChanges)
            return false;
        const auto [at, found] = find(k);
        if (found)
            caught.erase(at);
    }
    // The list shown keeps its rows until it is read again; the caught-up copy is the full read now.
    heldRows_ = std::move(caught);
    rowsAreFullRead_ = false;
    fullRead_->version = std::move(*version);
    return true;
}

bool Dataset::readFromFullRead() {
    const bool unfiltered = unfilteredRead();
    if (!unfiltered && rowTest_.empty())
        return false;
    std::vector<RowMatcher::Column> terms;
    for (const RowTest::Term& t : rowTest_.terms) {
        const Field* f = findField(t.field);
        const FieldType wanted = t.equals ? FieldType::Integer : FieldType::Text;
        if (!f || f->isLookup() || f->type() != wanted)
            return false;
        terms.push_back({f->storedIndex(), t.pattern, t.equals});
    }
    if (!fullReadCurrent())
        return false;
    if (rowsAreFullRead_) {
        heldRows_ = std::move(rows_);
        rows_ = RowStore(static_cast<int>(storedFields_.size()));
        rowsAreFullRead_ = false;
    }
    if (unfiltered) {
        rows_ = std::move(*heldRows_);
        heldRows_.reset();
        rowsAreFullRead_ = true;
    } else {
        rows_ = heldRows_->subset(RowMatcher(terms));
    }
    unannounced_ = 0;
    announceClock_.invalidate();
    invalidateLookupCache();
    wantedKey_.clear();
    return true;
}
